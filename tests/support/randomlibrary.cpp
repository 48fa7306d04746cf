/*
 * Replaces the menu lines and some system lines of a settings text with generated ones.
 * RandomMenus walks each root recursively and gathers its lines in three lists; withRandomMenus
 * then passes once through the text, drops the old lines and inserts the new ones below their
 * section headers. All draws come from one generator, so their order is part of the result: adding
 * or moving a draw changes the library a seed gives.
 */
#include "support/randomlibrary.h"

#include <QByteArrayList>
#include <QRandomGenerator>

namespace ivr::test {

namespace {

class RandomMenus
{
public:
    explicit RandomMenus(quint32 seed) : m_random(seed) {}

    void addRoot(const QByteArray& root, const QByteArray& codes, int depth)
    {
        m_codes = codes.split(',');
        addNode(root, depth);
    }

    QByteArrayList lists;
    QByteArrayList values;
    QByteArrayList noDialValues;

    QByteArrayList systemLines()
    {
        // number(13) gives 0 to 12, an index into the thirteen modes. A braced list is evaluated
        // left to right, which keeps the draws in a fixed order.
        return {"RingDealModeStr=4126,4127,4128,4126,4127,4128,4126,4127,4128,4126,4127,4128,4126",
                "RingDealMode=" + number(13),
                "FollowMe=" + number(4),
                "CuiGua=" + number(2),
                "WaitDialTime=" + number(9),
                "operErrCnt=" + number(9)};
    }

private:
    QByteArray number(int below) { return QByteArray::number(m_random.bounded(below)); }

    QByteArray pick(const QByteArrayList& items)
    {
        return items[m_random.bounded(int(items.size()))];
    }

    // A stored position: mostly inside the lists, sometimes past their end or of two digits.
    QByteArray position(const QByteArrayList& outside)
    {
        // Of six equally likely cases one stores nothing, one takes a value from outside, and four
        // give 0 to 3.
        switch (m_random.bounded(6)) {
        case 0:
            return QByteArray();
        case 1:
            return pick(outside);
        default:
            return number(4);
        }
    }

    // The choices form a chain: _c1 is written only after a _c0, and _c2 only after a _c1.
    void addChoices(const QByteArray& key, QByteArrayList& into, const QByteArrayList& codes)
    {
        // A code no list holds now and then; the exchange's codes are one letter.
        const QByteArray first = m_random.bounded(8) == 0 ? pick({"Z", "H", "G", "K"})
                                                          : pick(codes + QByteArrayList{""});
        // The empty item added to the codes stands for no choice; with the eleven codes of root 1
        // it is one of twelve.
        if (first.isEmpty())
            return;
        into << key + "_c0=" + first;
        const QByteArray second = position({"12", "7", "10", "3"});
        if (second.isEmpty())
            return;
        into << key + "_c1=" + second;
        // Third choices stay within a byte: a letter pair cannot hold more.
        const QByteArray third = position({"69", "200", "31", "12", "255"});
        if (!third.isEmpty())
            into << key + "_c2=" + third;
    }

    void addNode(const QByteArray& key, int depth)
    {
        if (const QByteArray prompt = pick({"", "welcome.mp3", "sales.mp3", "support.mp3"});
            !prompt.isEmpty())
            values << key + "=" + prompt;
        addChoices(key, values, m_codes);
        // No-dial handling stops at three digits. Root "1" with depth 3 reaches keys such as
        // "1234", which never get it.
        if (key.size() <= 3 && m_random.bounded(3) == 0) {
            values << key + "_NoDial=1";
            addChoices(key, noDialValues, {"O", "E", "F", "V", "R", "Q"});
            if (m_random.bounded(2) == 0)
                noDialValues << key + "=night.mp3";
        }
        if (depth == 0)
            return;
        QByteArrayList digits;
        // Each digit is in with a chance of one in three, and 0 comes last: drawing 2, 5 and 0 for
        // key "1" gives "1=2,5,0". Drawing none ends the branch early.
        for (const char digit : QByteArray("1234567890")) {
            if (m_random.bounded(3) == 0)
                digits << QByteArray(1, digit);
        }
        if (digits.isEmpty())
            return;
        lists << key + "=" + digits.join(',');
        for (const QByteArray& digit : std::as_const(digits))
            addNode(key + digit, depth - 1);
    }

    QRandomGenerator m_random;
    QByteArrayList m_codes;
};

bool isRandomMenuKey(const QByteArray& line)
{
    // "12_c0=G" belongs to the generated roots and is dropped, while "3=4,5" is kept.
    return line.startsWith('1') || line.startsWith('2');
}

} // namespace

QByteArray withRandomMenus(const QByteArray& settings, quint32 seed)
{
    RandomMenus menus(seed);
    menus.addRoot("1", "G,N,E,F,O,V,M,H,R,B,Q", 3);
    menus.addRoot("2", "G,N,E,F,O,V,M,R,B,Q", 2);
    const QByteArrayList system = menus.systemLines();
    const QByteArray newline = settings.contains("\r\n") ? "\r\n" : "\n";
    QByteArrayList lines;
    QByteArray section;
    for (const QByteArray& line : settings.split('\n')) {
        // Splitting at '\n' leaves the '\r' on the line; with it the section names below would not
        // match. The join at the end puts the line ending back.
        const QByteArray text = line.endsWith('\r') ? line.chopped(1) : line;
        if (text.startsWith('['))
            section = text;
        const bool replaced =
            ((section == "[ListView]" || section == "[FileName]" || section == "[NoDial]") &&
             isRandomMenuKey(text)) ||
            (section == "[SYS]" &&
             std::any_of(system.cbegin(), system.cend(), [&text](const QByteArray& value) {
                 // The prefix includes the '=', so "RingDealMode=" does not also match
                 // "RingDealModeStr=".
                 return text.startsWith(value.left(value.indexOf('=') + 1));
             }));
        if (replaced)
            continue;
        // The header goes out before its generated lines. A section that the settings lack is not
        // added, and its generated lines are dropped.
        lines << text;
        if (text == "[ListView]")
            lines << menus.lists;
        else if (text == "[FileName]")
            lines << menus.values;
        else if (text == "[NoDial]")
            lines << menus.noDialValues;
        else if (text == "[SYS]")
            lines << system;
    }
    return lines.join(newline);
}

} // namespace ivr::test
