/*
 * Pins down, character by character, the rules that turn menu nodes and settings into voice file
 * names. A node's name is a prefix made from its key followed by a code made from its three
 * choices, where [Oper] entries can replace parts of the code; the system, group and ring files
 * have builders of their own. The entries reach the code as a lookup function, so the tests run on
 * plain strings without a settings file. At the end, names put together from these builders are
 * given to isVoiceSetFileName(), which has to know them again; a change to a builder's format
 * therefore concerns that check too.
 */
#include "settings/error.h"
#include "voiceset/extensionfilenames.h"
#include "voiceset/nameprefix.h"
#include "voiceset/nodecode.h"
#include "voiceset/systemfilename.h"
#include "voiceset/voicesetfilename.h"

#include <QHash>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace ivr;

namespace {

// "B1_3=001;B13_12=X" as an [Oper] section.
OperLookup operEntries(const QString& entries)
{
    // Entries are parted at ';' and at their first '='. An empty text gives an empty table.
    QHash<QString, QString> values;
    for (const QString& entry : entries.split(u';', Qt::SkipEmptyParts)) {
        const qsizetype equals = entry.indexOf(u'=');
        values.insert(entry.left(equals), entry.mid(equals + 1));
    }
    // The table is captured by value because the returned function outlives this call. A key
    // without an entry yields an empty string, which is how "no entry" looks to the code under
    // test.
    return [values](const QString& key) { return values.value(key); };
}

// Records every [Oper] key asked for, answering nothing.
struct RecordingLookup
{
    QStringList asked;
    // The function keeps a pointer to this object, so the recorder has to live as long as the
    // lookup is used. The empty answers make the caller go on to its fallback keys, which are then
    // recorded as well.
    OperLookup lookup()
    {
        return [this](const QString& key) {
            asked.append(key);
            return QString();
        };
    }
};

// Sets the fields by position; -1 in a number stands for a list with nothing selected. The two
// times are texts, as their digits are still to be read by SystemFileName().
SystemSettingsState shownValues(int operErrCnt, int ringDealMode, int followMe, int cuiGua,
                                int waitDialTime, const QString& holdTime, const QString& noAnsTime)
{
    SystemSettingsState shown;
    shown.operErrCnt = operErrCnt;
    shown.ringDealMode = ringDealMode;
    shown.followMe = followMe;
    shown.cuiGua = cuiGua;
    shown.waitDialTime = waitDialTime;
    shown.holdTime = holdTime;
    shown.noAnsTime = noAnsTime;
    return shown;
}

} // namespace

// Lets the state travel as a column of a test table. The macro has to stand outside any namespace
// and ahead of the first use of the column.
Q_DECLARE_METATYPE(ivr::SystemSettingsState)

class TestNameCodes : public QObject
{
    Q_OBJECT

private slots:
    // Prefixes are filled with '%' to five characters. Digits first moves the key's first
    // character behind the rest, so A12 becomes 12A%%; key first leaves it in front, A12%%; no
    // dial adds a U to the digits-first form, 12AU%.
    void prefixes_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("digitsFirst");
        QTest::addColumn<QString>("keyFirst");
        QTest::addColumn<QString>("noDial");
        QTest::newRow("root") << u"A"_s << u"A%%%%"_s << u"A%%%%"_s << u"AU%%%"_s;
        QTest::newRow("two levels") << u"A12"_s << u"12A%%"_s << u"A12%%"_s << u"12AU%"_s;
        QTest::newRow("four characters") << u"1234"_s << u"2341%"_s << u"1234%"_s << u"2341U"_s;
    }
    void prefixes()
    {
        QFETCH(QString, key);
        QFETCH(QString, digitsFirst);
        QFETCH(QString, keyFirst);
        QFETCH(QString, noDial);
        QCOMPARE(digitsFirstPrefix(key), digitsFirst);
        QCOMPARE(keyFirstPrefix(key), keyFirst);
        QCOMPARE(noDialPrefix(key), noDial);
    }

    // Five characters fill a prefix completely. The two plain forms still work, but the no-dial
    // form has no room left for its U and throws.
    void prefixesOfFiveCharacterKeys()
    {
        QCOMPARE(digitsFirstPrefix(u"12345"_s), u"23451"_s);
        QCOMPARE(keyFirstPrefix(u"12345"_s), u"12345"_s);
        QVERIFY_THROWS_EXCEPTION(Error, noDialPrefix(u"12345"_s));
    }

    void tooLongKeysAreErrors_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("six characters") << u"A12345"_s;
        QTest::newRow("nine characters") << u"A12345678"_s;
    }
    void tooLongKeysAreErrors()
    {
        QFETCH(QString, key);
        QVERIFY_THROWS_EXCEPTION(Error, digitsFirstPrefix(key));
        QVERIFY_THROWS_EXCEPTION(Error, keyFirstPrefix(key));
        QVERIFY_THROWS_EXCEPTION(Error, noDialPrefix(key));
        // The message has to name the key that was too long. That something is thrown at all is
        // already demanded above.
        try {
            digitsFirstPrefix(key);
        } catch (const Error& error) {
            QVERIFY2(error.description().contains(key), qPrintable(error.description()));
        }
    }

    // For class 0 the second field is looked up as the first choice, "1_" and the second choice
    // (B1_3), the third as B13_12. Other classes use the node key: X1_S0_1 for the first field,
    // X1_S1_1_2 for the second. An empty choice leaves '%' in its field.
    void nodeCode_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("rootClass");
        QTest::addColumn<QString>("c0");
        QTest::addColumn<QString>("c1");
        QTest::addColumn<QString>("c2");
        QTest::addColumn<QString>("oper");
        QTest::addColumn<QString>("code");

        // Without a first choice the other two are ignored, even though they are set here.
        QTest::newRow("nothing chosen")
            << u"A1"_s << 0 << u""_s << u"3"_s << u"4"_s << u""_s << u"%%%"_s;
        QTest::newRow("nothing chosen, class 3")
            << u"K"_s << 3 << u""_s << u""_s << u""_s << u""_s << u"%%%"_s;
        QTest::newRow("first choice only")
            << u"A"_s << 0 << u"B"_s << u""_s << u""_s << u""_s << u"B%%"_s;
        QTest::newRow("no entries")
            << u"A12"_s << 0 << u"B"_s << u"3"_s << u""_s << u""_s << u"B3%"_s;
        QTest::newRow("no entries, class 1")
            << u"A12"_s << 1 << u"B"_s << u"3"_s << u""_s << u""_s << u"B3%"_s;
        // 001 drops the second choice and writes the third as two letters, one per hex digit,
        // counted from '@' as 0: 171 is AB in hex, so J and K.
        QTest::newRow("001 packs the third choice")
            << u"A1"_s << 0 << u"B"_s << u"3"_s << u"171"_s << u"B1_3=001"_s << u"BJK"_s;
        // An empty third choice is packed as 0, which gives "@@" and not "%%".
        QTest::newRow("001 with no third choice")
            << u"A1"_s << 0 << u"B"_s << u"3"_s << u""_s << u"B1_3=001"_s << u"B@@"_s;
        // 000 keeps the second choice and writes the third as one digit, with letters following 9:
        // 10 is A, so 12 is C.
        QTest::newRow("000 codes the third choice as a digit")
            << u"A1"_s << 0 << u"B"_s << u"3"_s << u"12"_s << u"B1_3=000"_s << u"B3C"_s;
        // An entry for the third field goes before the digit coding: Q is written where C would
        // stand.
        QTest::newRow("000 with a third-field entry")
            << u"A1"_s << 0 << u"B"_s << u"3"_s << u"12"_s << u"B1_3=000;B13_12=Q"_s << u"B3Q"_s;
        QTest::newRow("other value replaces the second choice")
            << u"A1"_s << 0 << u"B"_s << u"3"_s << u"7"_s << u"B1_3=Z"_s << u"BZ7"_s;
        // Unless 000 asks for coding, the text is copied as it is, so "07" keeps its zero and the
        // code grows to four characters.
        QTest::newRow("third choice as stored without 000")
            << u"A1"_s << 0 << u"B"_s << u"3"_s << u"07"_s << u""_s << u"B307"_s;
        QTest::newRow("third-field entry written as stored")
            << u"A1"_s << 0 << u"B"_s << u"3"_s << u"2"_s << u"B13_2=07"_s << u"B307"_s;
        // The choice is stored as "03" but looked up as its number, 3.
        QTest::newRow("second lookup uses the choice's number")
            << u"A1"_s << 0 << u"B"_s << u"03"_s << u""_s << u"B1_3=X"_s << u"BX%"_s;
        QTest::newRow("class 3 W-less key keeps c2")
            << u"L1"_s << 3 << u"0"_s << u"2"_s << u"4"_s << u""_s << u"024"_s;
        // The key K adds one to the third choice, 4 becoming 5; the L1 row above has the same
        // choices and keeps its 4.
        QTest::newRow("K counts the third choice from one")
            << u"K"_s << 3 << u"0"_s << u"2"_s << u"4"_s << u""_s << u"025"_s;
        // 9 + 1 is written as the decimal 10, not as a letter, so this code has four characters.
        QTest::newRow("W30 counts from one")
            << u"W30"_s << 4 << u"1"_s << u"0"_s << u"9"_s << u""_s << u"1010"_s;
        QTest::newRow("W00 counts from one")
            << u"W00"_s << 1 << u"1"_s << u"0"_s << u"0"_s << u""_s << u"101"_s;
        QTest::newRow("class 2 first field replaced")
            << u"X1"_s << 2 << u"1"_s << u""_s << u""_s << u"X1_S0_1=E"_s << u"E%%"_s;
        // The entry belongs to choice 2 while choice 1 is set, so it does not apply.
        QTest::newRow("class 2 first field kept without entry")
            << u"X1"_s << 2 << u"1"_s << u""_s << u""_s << u"X1_S0_2=E"_s << u"1%%"_s;
        // The entry is the one that class 2 obeys; class 3 has no first-field lookup.
        QTest::newRow("class 3 first field never replaced")
            << u"X1"_s << 3 << u"1"_s << u""_s << u""_s << u"X1_S0_1=E"_s << u"1%%"_s;
        QTest::newRow("class 3 exact second entry 000")
            << u"X1"_s << 3 << u"1"_s << u"2"_s << u"5"_s << u"X1_S1_1_2=000"_s << u"125"_s;
        // 16 is 10 in hex: A for the 1 and '@' for the 0.
        QTest::newRow("class 3 exact second entry 001")
            << u"X1"_s << 3 << u"1"_s << u"2"_s << u"16"_s << u"X1_S1_1_2=001"_s << u"1A@"_s;
        QTest::newRow("class 3 exact second entry other")
            << u"X1"_s << 3 << u"1"_s << u"2"_s << u"5"_s << u"X1_S1_1_2=Q"_s << u"1Q5"_s;
        // When no entry names the first choice, one with '%' in its place is used. Its value is
        // written out even if it is 000, and the third choice follows: 1, 000, 5.
        QTest::newRow("class 3 fallback entry appended unchanged")
            << u"X1"_s << 3 << u"1"_s << u"2"_s << u"5"_s << u"X1_S1_%_2=000"_s << u"10005"_s;
        // Here 001 is both written out and obeyed: 1, then 001, then 3 packed as "@C".
        QTest::newRow("class 3 fallback 001 packs the third choice")
            << u"X1"_s << 3 << u"1"_s << u"2"_s << u"3"_s << u"X1_S1_%_2=001"_s << u"1001@C"_s;
        QTest::newRow("class 3 exact entry wins over fallback")
            << u"X1"_s << 3 << u"1"_s << u"2"_s << u""_s << u"X1_S1_1_2=R;X1_S1_%_2=S"_s
            << u"1R%"_s;
    }
    void nodeCode()
    {
        QFETCH(QString, key);
        QFETCH(int, rootClass);
        QFETCH(QString, c0);
        QFETCH(QString, c1);
        QFETCH(QString, c2);
        QFETCH(QString, oper);
        QFETCH(QString, code);
        QCOMPARE(NodeCode(key, rootClass, {c0, c1, c2}, operEntries(oper)), code);
    }

    // Fixes which keys are asked for and in what order: the exact second-field key before the one
    // with '%', and the first-field key for class 2 but not for class 3.
    void nodeCodeAsksTheseEntries_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("rootClass");
        QTest::addColumn<QStringList>("asked");
        QTest::newRow("class 0") << u"A1"_s << 0 << QStringList{u"B1_2"_s, u"B12_4"_s};
        QTest::newRow("class 2") << u"K"_s << 2
                                 << QStringList{u"K_S0_0"_s, u"K_S1_0_2"_s, u"K_S1_%_2"_s};
        QTest::newRow("class 3") << u"K"_s << 3 << QStringList{u"K_S1_0_2"_s, u"K_S1_%_2"_s};
    }
    void nodeCodeAsksTheseEntries()
    {
        QFETCH(QString, key);
        QFETCH(int, rootClass);
        QFETCH(QStringList, asked);
        RecordingLookup recording;
        const QString first = rootClass == 0 ? u"B"_s : u"0"_s;
        NodeCode(key, rootClass, {first, u"2"_s, u"4"_s}, recording.lookup());
        QCOMPARE(recording.asked, asked);
    }

    // Two hex digits hold 0 to 255, so 256 and -1 cannot be packed; the digit form reads its
    // number as 16 bits, where 32767 is the largest. Each must end in an error instead of a wrong
    // name.
    void nodeCodeOverflows_data()
    {
        QTest::addColumn<QString>("c2");
        QTest::addColumn<QString>("oper");
        QTest::newRow("packed third choice above 255") << u"256"_s << u"B1_3=001"_s;
        QTest::newRow("packed third choice negative") << u"-1"_s << u"B1_3=001"_s;
        QTest::newRow("digit third choice above 32767") << u"40000"_s << u"B1_3=000"_s;
    }
    void nodeCodeOverflows()
    {
        QFETCH(QString, c2);
        QFETCH(QString, oper);
        QVERIFY_THROWS_EXCEPTION(OverflowError,
                                 NodeCode(u"A1"_s, 0, {u"B"_s, u"3"_s, c2}, operEntries(oper)));
    }

    // The lookups have the same keys as those of class 0 in NodeCode(), but neither a node key nor
    // a class is passed.
    void noDialCode_data()
    {
        QTest::addColumn<QString>("u0");
        QTest::addColumn<QString>("u1");
        QTest::addColumn<QString>("u2");
        QTest::addColumn<QString>("oper");
        QTest::addColumn<QString>("code");
        QTest::newRow("nothing chosen") << u""_s << u""_s << u""_s << u""_s << u"%%%"_s;
        QTest::newRow("first only") << u"A"_s << u""_s << u""_s << u""_s << u"A%%"_s;
        QTest::newRow("no entries") << u"B"_s << u"3"_s << u""_s << u""_s << u"B3%"_s;
        QTest::newRow("001") << u"B"_s << u"3"_s << u"171"_s << u"B1_3=001"_s << u"BJK"_s;
        QTest::newRow("000") << u"B"_s << u"3"_s << u"12"_s << u"B1_3=000"_s << u"B3C"_s;
        // This is where the two differ: NodeCode() copies the entry "07" as it is and gives B307,
        // while here it is read as a number, giving B37.
        QTest::newRow("third-field entry written as its number")
            << u"B"_s << u"3"_s << u"2"_s << u"B13_2=07"_s << u"B37"_s;
        QTest::newRow("third choice as stored")
            << u"B"_s << u"3"_s << u"07"_s << u""_s << u"B307"_s;
    }
    void noDialCode()
    {
        QFETCH(QString, u0);
        QFETCH(QString, u1);
        QFETCH(QString, u2);
        QFETCH(QString, oper);
        QFETCH(QString, code);
        QCOMPARE(NoDialCode({u0, u1, u2}, operEntries(oper)), code);
    }

    // After the Y come the seven values in the order of shownValues(). The first and the fifth are
    // written one higher, and the two times become one digit or letter each: 2, 0, 1, 0, 4, 10, 25
    // give 3, 0, 1, 0, 5, A, P.
    void systemFileName_data()
    {
        QTest::addColumn<SystemSettingsState>("shown");
        QTest::addColumn<QString>("name");
        QTest::newRow("example") << shownValues(2, 0, 1, 0, 4, u"10"_s, u"25"_s)
                                 << u"Y30105AP.mp3"_s;
        // 40 has no letter of its own and is written as '%'.
        QTest::newRow("hold time 40")
            << shownValues(2, 0, 1, 0, 4, u"40"_s, u"25"_s) << u"Y30105%P.mp3"_s;
        QTest::newRow("defaults") << shownValues(3, 0, 0, 0, 5, u"10"_s, u"25"_s)
                                  << u"Y40006AP.mp3"_s;
        QTest::newRow("largest") << shownValues(8, 2, 3, 1, 8, u"31"_s, u"31"_s)
                                 << u"Y92319VV.mp3"_s;
        // The first value is raised by one, so an unselected list, -1, shows as 0. A list that is
        // not raised shows as "-1", which makes the name one character longer, as in the next two
        // rows.
        QTest::newRow("first list unselected")
            << shownValues(-1, 0, 1, 0, 4, u"10"_s, u"25"_s) << u"Y00105AP.mp3"_s;
        QTest::newRow("ring list unselected")
            << shownValues(2, -1, 1, 0, 4, u"10"_s, u"25"_s) << u"Y3-1105AP.mp3"_s;
        QTest::newRow("wait list unselected")
            << shownValues(2, 0, 1, -1, -1, u"10"_s, u"25"_s) << u"Y301-10AP.mp3"_s;
        // " 8s" is read as 8 and "abc" as 0, so odd text never stops the name from being built.
        QTest::newRow("texts read by their leading number")
            << shownValues(2, 0, 1, 0, 4, u" 8s"_s, u"abc"_s) << u"Y3010580.mp3"_s;
        // A negative time keeps its sign and takes two characters; "2.5" is read as 2.
        QTest::newRow("negative time")
            << shownValues(2, 0, 1, 0, 4, u"-1"_s, u"2.5"_s) << u"Y30105-12.mp3"_s;
    }
    void systemFileName()
    {
        QFETCH(SystemSettingsState, shown);
        QFETCH(QString, name);
        QCOMPARE(SystemFileName(shown), name);
    }

    // Both times are read as 16-bit numbers: 40000 is above the range, and -32769 is just one
    // below its lowest value.
    void systemFileNameOverflows()
    {
        QVERIFY_THROWS_EXCEPTION(OverflowError,
                                 SystemFileName(shownValues(2, 0, 1, 0, 4, u"40000"_s, u"25"_s)));
        QVERIFY_THROWS_EXCEPTION(OverflowError,
                                 SystemFileName(shownValues(2, 0, 1, 0, 4, u"10"_s, u"-32769"_s)));
    }

    // Each value gives two letters, one per hex digit, with '@' for 0 and O for 15: 13 becomes AC
    // and 5F becomes EO.
    void groupFileName_data()
    {
        QTest::addColumn<QString>("group0");
        QTest::addColumn<QString>("group1");
        QTest::addColumn<QString>("name");
        QTest::newRow("defaults") << u"03"_s << u"03"_s << u"U0@C@C%%.mp3"_s;
        QTest::newRow("13 and 5F") << u"13"_s << u"5F"_s << u"U0ACEO%%.mp3"_s;
        QTest::newRow("lower case") << u"ab"_s << u"ff"_s << u"U0JKOO%%.mp3"_s;
        QTest::newRow("empty values") << u""_s << u""_s << u"U0@@@@%%.mp3"_s;
        // A lone digit serves as both digits, so 7 gives GG. G is no hex digit and counts as 0, so
        // G1 gives "@A".
        QTest::newRow("one digit") << u"7"_s << u"G1"_s << u"U0GG@A%%.mp3"_s;
    }
    void groupFileName()
    {
        QFETCH(QString, group0);
        QFETCH(QString, group1);
        QFETCH(QString, name);
        QCOMPARE(GroupFileName(group0, group1), name);
    }

    void ringFileName_data()
    {
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("day");
        QTest::addColumn<QString>("night");
        QTest::addColumn<QString>("name");
        for (int line = 1; line <= 4; ++line) {
            // arg() replaces only %1; the "%%" further on is no place marker for it and stays in
            // the name.
            QTest::addRow("defaults, line %d", line)
                << line << u"03"_s << u"03"_s << u"U%1@C@C%%.mp3"_s.arg(line);
        }
        QTest::newRow("81 and 1F") << 1 << u"81"_s << u"1F"_s << u"U1HAAO%%.mp3"_s;
        // Day and night are joined before the letters are taken: "8" and "1F" make "81F", so H, A,
        // O, with '@' filling the end. In a group name a short value does not shift the other one.
        QTest::newRow("short day value moves night") << 2 << u"8"_s << u"1F"_s << u"U2HAO@%%.mp3"_s;
        QTest::newRow("both empty") << 3 << u""_s << u""_s << u"U3@@@@%%.mp3"_s;
    }
    void ringFileName()
    {
        QFETCH(int, line);
        QFETCH(QString, day);
        QFETCH(QString, night);
        QFETCH(QString, name);
        QCOMPARE(RingFileName(line, day, night), name);
    }

    // The names the builders make are Make's own; anything else in an output folder is not.
    void voiceSetFileNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("own");
        // An unselected ring list puts "-1" into the name. Such a longer name must be known as
        // well, and so must one with a negative time.
        SystemSettingsState unselected = shownValues(2, -1, 0, 0, 4, u"10"_s, u"25"_s);
        const QStringList built{
            u"SFTONE.wav"_s,
            digitsFirstPrefix(u"A"_s) + u"E%%.mp3"_s,
            digitsFirstPrefix(u"1234"_s) + u"%%%.mp3"_s,
            keyFirstPrefix(u"A12"_s) + u"B3%.mp3"_s,
            keyFirstPrefix(u"W30"_s) + u"B35.mp3"_s,
            noDialPrefix(u"A"_s) + u"O%%.mp3"_s,
            noDialPrefix(u"A123"_s) + u"EAJK.mp3"_s,
            u"K%%%%025.mp3"_s,
            u"1A%%%BJK.mp3"_s,
            SystemFileName(shownValues(2, 0, 1, 0, 4, u"10"_s, u"25"_s)),
            SystemFileName(unselected),
            SystemFileName(shownValues(2, 0, 1, 0, 4, u"40"_s, u"-3"_s)),
            GroupFileName(u"13"_s, u"5F"_s),
            RingFileName(4, u"81"_s, u"1F"_s),
            u"A%%%%G%%.mp3"_s,
            u"W03%%0%%.mp3"_s,
            u"W00%%111.mp3"_s,
            u"X10%%%%%.mp3"_s,
            u"0A%%%E@@.mp3"_s,
            u"9C%%%F0V.mp3"_s,
            u"3B%%%EZ0.mp3"_s,
        };
        // The name goes in as an argument and not as the format, so its '%' characters are printed
        // as they are.
        for (const QString& name : built)
            QTest::addRow("own %s", qPrintable(name)) << name << true;
        // A system file has seven fields after the Y: Yellow1.mp3 is someone's recording.
        const QStringList foreign{
            u"notes.txt"_s,     u"greeting.mp3"_s,   u"sales.mp3"_s,    u"welcome.mp3"_s,
            u"message1.mp3"_s,  u"2024-01-05.mp3"_s, u"sftone.wav"_s,   u"1A%%%E%%.MP3"_s,
            u".1A%%%E%%.mp3"_s, u"1A%%%.mp3"_s,      u"1A%%%E %.mp3"_s, u"U5@C@C%%.mp3"_s,
            u"U0@C@Z%%.mp3"_s,  u"SFTONE.wav.bak"_s, u"desktop.ini"_s,  u"Y.mp3"_s,
            u"Yellow1.mp3"_s,   u"Y30105A.mp3"_s,
        };
        // Several of these miss by one detail: the case of SFTONE or of the extension, a missing
        // code, a blank inside it, a U number past 4, a letter past O in a group name, or one
        // field too few after the Y.
        for (const QString& name : foreign)
            QTest::addRow("foreign %s", qPrintable(name)) << name << false;
    }
    void voiceSetFileNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, own);
        // The decision rests on the name alone; no file of that name exists during the test.
        QCOMPARE(isVoiceSetFileName(name), own);
    }
};

QTEST_GUILESS_MAIN(TestNameCodes)
#include "tst_namecodes.moc"
