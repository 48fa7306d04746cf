#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

namespace ivr {

// The lists an option list is expanded into. Each numbers the series of a text key its own way.
enum class OperationList
{
    FirstKey, // first key-operation list of a class-2 or class-3 node
    SecondKey,
    ThirdKey,
    SecondNoDial,
    ThirdNoDial
};

// The library's largest extension number and largest extension group number.
struct SeriesLimits
{
    int extMaxNum = 256;
    int groupMaxNum = 32;
};

// The numbers a series runs through, both ends included; empty when last is below first.
struct NumberRange
{
    int first = 0;
    int last = 0;
    bool operator==(const NumberRange&) const = default;
};

// One option of an expanded list: the text key of its caption and, for a member of a numbered
// series, the number shown right after that caption.
struct OperationOption
{
    QString textKey;
    std::optional<int> number;
    bool operator==(const OperationOption&) const = default;
};

// The items of a comma list; an empty text is an empty list.
QStringList splitCommaList(const QString& list);

// The range of a numbered series with this text key in this list, or nothing when the key
// has none there and takes the range of the series before it.
std::optional<NumberRange> seriesRange(QStringView textKey, OperationList list,
                                       SeriesLimits limits);

// Every option of an option list in order: a text key gives one option, "%%%" + text key one
// option per number of its series. Only the first four characters of a text key count.
QList<OperationOption> expandOptionList(const QString& optionList, OperationList list,
                                        SeriesLimits limits);

// What a stored position at or past the end of a list stands for when the list ends in a
// numbered series: that series carried on (position 70 of "4101,%%%4108" is extension 70).
// Nothing when the list ends in a plain option or position is inside the list.
std::optional<OperationOption> optionPastTheEnd(const QList<OperationOption>& options,
                                                int position);

// The caption of an option, given the language text of its key.
QString optionCaption(const OperationOption& option, const QString& keyText);

} // namespace ivr
