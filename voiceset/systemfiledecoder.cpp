/*
 * Turns a system file name back into the seven settings that SystemFileName writes into it. The
 * fields have no separators, so SystemFieldCutter tries the possible cuts by recursion, and
 * roundTrips drops each cut that does not build the same name again. decodeSystemFileName then
 * takes the cut whose three list positions fit the offered lists best, with the list sizes that
 * systemListSizes counts. The caller gets the values of that cut and notes on what the name leaves
 * open.
 */
#include "voiceset/systemfiledecoder.h"

#include "editor/operationlists.h"
#include "settings/error.h"
#include "voiceset/systemfilename.h"

#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace ivr {

namespace {

// 0 to 9 stand for themselves and A to V for 10 to 31, so P gives 25. Anything else, small letters
// and the percent sign included, gives nothing, and cutTiming goes on to the forms it knows.
std::optional<int> codeDigitValue(QChar c)
{
    if (c >= u'0' && c <= u'9')
        return c.unicode() - u'0';
    if (c >= u'A' && c <= u'V')
        return c.unicode() - u'A' + 10;
    return std::nullopt;
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// One way of cutting the name into its seven fields.
struct SystemReading
{
    SystemSettingsState system;
    bool holdAbove = false;
    bool noAnsAbove = false;
};

// Cuts fields[pos..] into fields field to 7, each way the name builder could have written it,
// and keeps every cut that ends exactly at the end. The list positions (fields 2 to 4) are
// decimal of any width, so "1200" cuts as 12|0|0 and as 1|20|0; a timing is one code digit, "%"
// (above 31) or a negative number.
class SystemFieldCutter
{
public:
    // The cutter keeps only a view, so the string behind it must live until cuts() has returned.
    explicit SystemFieldCutter(QStringView fields) : m_fields(fields) {}

    QList<SystemReading> cuts()
    {
        cut(0, 1);
        return m_cuts;
    }

private:
    // Works on the one shared m_reading without undoing anything: a cut is stored only after
    // fields 1 to 7 have each been written on the way to it, so values left by a given-up branch
    // never reach m_cuts.
    void cut(qsizetype pos, int field)
    {
        // Text left over after field 7 means the cut was wrong. For 412006AP the cut 4|1|2|0|0|6|A
        // leaves the P and is dropped, while 4|1|20|0|6|A|P and 4|12|0|0|6|A|P come out even.
        if (field > 7) {
            if (pos == m_fields.size())
                m_cuts << m_reading;
            return;
        }
        if (pos >= m_fields.size())
            return;
        switch (field) {
        case 1:
        case 5:
            // The count shown, 1 to 9, or 0 when the list has no selection.
            if (isDigit(m_fields[pos])) {
                (field == 1 ? m_reading.system.operErrCnt : m_reading.system.waitDialTime) =
                    m_fields[pos].digitValue() - 1;
                cut(pos + 1, field + 1);
            }
            return;
        case 2:
        case 3:
        case 4:
            cutListPosition(pos, field);
            return;
        default:
            cutTiming(pos, field);
            return;
        }
    }

    void cutListPosition(qsizetype pos, int field)
    {
        int& position = field == 2   ? m_reading.system.ringDealMode
                        : field == 3 ? m_reading.system.followMe
                                     : m_reading.system.cuiGua;
        // A list without a selection is the only negative position.
        if (m_fields.mid(pos).startsWith(u"-1"_s)) {
            position = -1;
            cut(pos + 2, field + 1);
            return;
        }
        // A position has no leading zero; nine digits keep it within an int.
        for (qsizetype end = pos + 1; end <= m_fields.size() && end - pos <= 9; ++end) {
            if (!isDigit(m_fields[end - 1]) || (end - pos > 1 && m_fields[pos] == u'0'))
                return;
            position = m_fields.mid(pos, end - pos).toInt();
            // Each length is tried, the shortest first, which puts 1|20|0 ahead of 12|0|0 in
            // m_cuts. decodeSystemFileName relies on this order when readings fit equally well.
            cut(end, field + 1);
        }
    }

    void cutTiming(qsizetype pos, int field)
    {
        QString& timing = field == 6 ? m_reading.system.holdTime : m_reading.system.noAnsTime;
        bool& above = field == 6 ? m_reading.holdAbove : m_reading.noAnsAbove;
        // m_reading still holds what an earlier branch left, so the flag is cleared before this
        // branch decides.
        above = false;
        if (m_fields[pos] == u'%') {
            timing = u"32"_s;
            above = true;
            cut(pos + 1, field + 1);
            return;
        }
        // A code digit is one character wide, so unlike a position or a negative number it can be
        // cut in one way only.
        if (const std::optional<int> value = codeDigitValue(m_fields[pos])) {
            timing = QString::number(*value);
            cut(pos + 1, field + 1);
            return;
        }
        if (m_fields[pos] != u'-')
            return;
        // -32768 is the lowest a timing's whole number reaches.
        for (qsizetype end = pos + 2; end <= m_fields.size() && end - pos <= 6; ++end) {
            if (!isDigit(m_fields[end - 1]))
                return;
            timing = m_fields.mid(pos, end - pos).toString();
            // Several lengths can be tried here too: -153 at field 6 gives -1, -15 and -153, but
            // only -15 leaves exactly one character for field 7.
            cut(end, field + 1);
        }
    }

    QStringView m_fields;
    SystemReading m_reading;
    QList<SystemReading> m_cuts;
};

// Building the name again is the final test of a cut, as the cutter takes more than the builder
// accepts: -99999 has the six characters allowed there but does not fit 16 bits. An Error while
// building counts as no match.
bool roundTrips(const SystemSettingsState& system, const QString& fileName)
{
    try {
        return SystemFileName(system) == fileName;
    } catch (const Error&) {
        return false;
    }
}

bool inList(int position, qsizetype size)
{
    // -1, a list without a selection, fits a list of any size.
    return position >= -1 && position < size;
}

// Gives 0 to 3, so that readings can be ranked even when none fits all three lists.
int positionsInLists(const SystemSettingsState& system, const SystemListSizes& sizes)
{
    return int(inList(system.ringDealMode, sizes.ringDealMode)) +
           int(inList(system.followMe, sizes.followMe)) + int(inList(system.cuiGua, sizes.cuiGua));
}

QString positionsText(const SystemSettingsState& system)
{
    return u"%1, %2, %3"_s.arg(system.ringDealMode).arg(system.followMe).arg(system.cuiGua);
}

} // namespace

// An absent entry counts its default list, which gives 3, 4 and 2, the same sizes a default
// SystemListSizes has.
SystemListSizes systemListSizes(const TemplateValues& values)
{
    const auto size = [&values](const QString& key, const QString& defaultList) {
        return splitCommaList(values.value(u"SYS"_s, key, defaultList)).size();
    };
    return {size(u"RingDealModeStr"_s, u"4126,4127,4128"_s),
            size(u"FollowMeStr"_s, u"4129,4130,4131,4132"_s), size(u"CuiGuaStr"_s, u"4129,4133"_s)};
}

// On failure only reason is set; on success the seven values are written and notes may grow, while
// reason stays as it was.
bool decodeSystemFileName(const QString& fileName, const SystemListSizes& sizes,
                          SystemSettingsState& system, NoteText& reason, QList<NoteText>& notes)
{
    QList<SystemReading> readings;
    if (fileName.startsWith(u'Y') && fileName.endsWith(u".mp3"_s)) {
        const QString stem = fileName.chopped(4);
        for (const SystemReading& reading : SystemFieldCutter(QStringView(stem).mid(1)).cuts()) {
            if (roundTrips(reading.system, fileName))
                readings << reading;
        }
    }
    if (readings.isEmpty()) {
        reason = {u"1003"_s, u"Not a system file: Y, the seven system values and .mp3."_s};
        return false;
    }
    // The cuts come shortest positions first; the lists decide, else the first is taken.
    qsizetype chosen = 0;
    QList<qsizetype> fitting;
    for (qsizetype i = 0; i < readings.size(); ++i) {
        // Only a strictly better fit replaces the choice, so a tie keeps the earlier reading. For
        // 412006AP and 13 ring modes, 12|0|0 scores 3 against 2 for 1|20|0 with four followMe
        // entries; with the default sizes both score 2 and 1|20|0 stays.
        if (positionsInLists(readings[i].system, sizes) >
            positionsInLists(readings[chosen].system, sizes))
            chosen = i;
        if (positionsInLists(readings[i].system, sizes) == 3)
            fitting << i;
    }
    const SystemReading& reading = readings[chosen];
    system.operErrCnt = reading.system.operErrCnt;
    system.ringDealMode = reading.system.ringDealMode;
    system.followMe = reading.system.followMe;
    system.cuiGua = reading.system.cuiGua;
    system.waitDialTime = reading.system.waitDialTime;
    system.holdTime = reading.system.holdTime;
    system.noAnsTime = reading.system.noAnsTime;
    // When a reading fits all three lists, chosen is the first of them, so leaving it out below
    // lists exactly the alternatives.
    if (fitting.size() > 1) {
        QStringList others;
        for (qsizetype i : std::as_const(fitting)) {
            if (i != chosen)
                others << u"(%1)"_s.arg(positionsText(readings[i].system));
        }
        notes << NoteText{u"1014"_s,
                          u"The list positions in the name read several ways that the lists offer, "
                          u"which the name does not tell apart: (%1) was taken, the shortest "
                          u"positions from the left; it also reads as %2."_s,
                          {positionsText(system), others.join(u", "_s)}};
    }
    if (reading.holdAbove && reading.noAnsAbove)
        notes << NoteText{u"1006"_s, u"The busy hold time and the no-answer time are above 31, "
                                     u"which the name does not tell; 32 was taken for both."_s};
    else if (reading.holdAbove)
        notes << NoteText{u"1004"_s, u"The busy hold time is above 31, which the name does not "
                                     u"tell; 32 was taken."_s};
    else if (reading.noAnsAbove)
        notes << NoteText{u"1005"_s, u"The no-answer time is above 31, which the name does not "
                                     u"tell; 32 was taken."_s};
    return true;
}

} // namespace ivr
