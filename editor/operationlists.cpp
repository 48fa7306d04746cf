/*
 * Expands a comma list of text keys into the options of one operation list, and turns options and
 * stored positions back into captions. expandOptionList splits the text, asks seriesRange for the
 * range of each series and adds one option per number. optionPastTheEnd carries the last series on
 * beyond that result. No state is kept between calls, so list and limits must be the same ones
 * whenever positions are compared.
 */
#include "editor/operationlists.h"

#include <array>

using namespace Qt::Literals::StringLiterals;

namespace ivr {

namespace {

constexpr int textKeyLength = 4;
const QString seriesPrefix = u"%%%"_s;

// Marks a cell whose upper end is known only at run time, from the SeriesLimits passed in, and so
// cannot stand in the constexpr table.
enum class Limit
{
    None,
    ExtMax,
    GroupMax
};

struct RangeCell
{
    Limit limit = Limit::None;
    std::optional<NumberRange> fixed;
};

std::optional<NumberRange> resolve(const RangeCell& cell, SeriesLimits limits)
{
    switch (cell.limit) {
    case Limit::ExtMax:
        return NumberRange{1, limits.extMaxNum};
    case Limit::GroupMax:
        return NumberRange{1, limits.groupMaxNum};
    case Limit::None:
        break;
    }
    return cell.fixed;
}

constexpr RangeCell other{};
constexpr RangeCell ext{Limit::ExtMax, {}};
constexpr RangeCell group{Limit::GroupMax, {}};
constexpr RangeCell zeroToNine{Limit::None, NumberRange{0, 9}};
constexpr RangeCell oneToNine{Limit::None, NumberRange{1, 9}};
constexpr RangeCell oneToThree{Limit::None, NumberRange{1, 3}};

struct SeriesKey
{
    const char16_t* textKey;
    // Columns: first (class 2, 3), second key, third key, second no-dial, third no-dial.
    std::array<RangeCell, 5> cells;
};

// The columns follow the order of the OperationList enumerators, because seriesRange uses the
// enumerator's value as the index. Reordering either one alone shifts the ranges.
constexpr std::array<SeriesKey, 12> seriesTable{{
    {u"4108", {other, ext, ext, ext, ext}},
    {u"4113", {group, group, group, group, group}},
    {u"4114", {zeroToNine, zeroToNine, zeroToNine, zeroToNine, zeroToNine}},
    {u"4115", {other, zeroToNine, other, zeroToNine, other}},
    {u"4116", {oneToThree, other, other, other, other}},
    {u"4117", {other, oneToNine, other, oneToNine, other}},
    {u"4118", {other, other, oneToNine, other, oneToNine}},
    {u"4124", {zeroToNine, other, other, other, other}},
    {u"4125", {other, zeroToNine, other, zeroToNine, other}},
    {u"4136", {other, other, oneToNine, other, other}},
    {u"4137", {other, other, zeroToNine, other, other}},
    {u"4138", {other, oneToNine, other, other, other}},
}};

} // namespace

QStringList splitCommaList(const QString& list)
{
    // Splitting an empty text would give one empty item, which would become an option without a
    // key.
    if (list.isEmpty())
        return {};
    return list.split(u',');
}

std::optional<NumberRange> seriesRange(QStringView textKey, OperationList list, SeriesLimits limits)
{
    for (const SeriesKey& row : seriesTable) {
        if (textKey == QStringView(row.textKey))
            return resolve(row.cells[static_cast<std::size_t>(list)], limits);
    }
    return std::nullopt;
}

QList<OperationOption> expandOptionList(const QString& optionList, OperationList list,
                                        SeriesLimits limits)
{
    QList<OperationOption> options;
    // A series without a range of its own at the head of the list therefore gives one option,
    // numbered 0.
    NumberRange previous{0, 0};
    for (const QString& entry : splitCommaList(optionList)) {
        if (!entry.startsWith(seriesPrefix)) {
            options.append({entry.left(textKeyLength), std::nullopt});
            continue;
        }
        const QString textKey = entry.mid(seriesPrefix.size()).left(textKeyLength);
        // For FirstKey, "%%%4114,%%%4115" numbers both series 0 to 9, as 4115 has no range there.
        // Plain keys in between leave the remembered range alone.
        const NumberRange range = seriesRange(textKey, list, limits).value_or(previous);
        for (int n = range.first; n <= range.last; ++n)
            options.append({textKey, n});
        previous = range;
    }
    return options;
}

std::optional<OperationOption> optionPastTheEnd(const QList<OperationOption>& options,
                                                int position)
{
    if (options.isEmpty() || position < options.size() || !options.last().number)
        return std::nullopt;
    const OperationOption& last = options.last();
    // For SecondKey with extMaxNum 256, "4101,%%%4108" has 257 options, the last numbered 256.
    // Position 257 gives 256 + (257 - 257 + 1) = 257.
    return OperationOption{last.textKey,
                           *last.number + (position - static_cast<int>(options.size()) + 1)};
}

QString optionCaption(const OperationOption& option, const QString& keyText)
{
    if (!option.number)
        return keyText;
    return keyText + QString::number(*option.number);
}

} // namespace ivr
