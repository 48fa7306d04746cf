/*
 * Checks that the names of the files in a voice set are read back into the settings they stand
 * for. Names go through decodeMenuSet, decodeSegmentSet or decodeSystemFileName; what cannot be
 * read comes back as DecodeNote entries, which the tests inspect beside the decoded values. Qt
 * Test calls a _data slot first and then runs the slot of the same name once per row. menuTemplate
 * supplies the lists against which menu names are read, so an expected choice depends on the name
 * and on that template. Some tests also run the name builders and compare both directions.
 */
#include "voiceset/menusetdecoder.h"
#include "voiceset/segmentplan.h"
#include "voiceset/segmentsetdecoder.h"
#include "voiceset/systemfilename.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace ivr;

namespace {

// A template with an editable root A of the given class and a direct-dialling root K of class 3,
// plus "key=value;key=value" [Oper] entries. A under class 1 has the fixed nodes A1 and A12.
TemplateValues menuTemplate(int classOfA, const QString& extraOper = QString())
{
    TemplateValues values;
    values.set(u"ListView"_s, u"root"_s, u"A,K"_s);
    values.set(u"ListView"_s, u"classA"_s, QString::number(classOfA));
    values.set(u"ListView"_s, u"codeA"_s, u"B,E"_s);
    values.set(u"ListView"_s, u"codeNoDial"_s, u"B,E"_s);
    values.set(u"ListView"_s, u"classK"_s, u"3"_s);
    // Under a non-zero class the children come from these entries: A=1 gives A1, and A1=2 gives
    // A12. For class 0 they are absent, and a name such as 12A%% is read without A12 being listed.
    if (classOfA != 0) {
        values.set(u"ListView"_s, u"A"_s, u"1"_s);
        values.set(u"ListView"_s, u"A1"_s, u"2"_s);
    }
    values.set(u"Oper"_s, u"B1"_s, u"%%%4114"_s);  // second list: 0 to 9
    values.set(u"Oper"_s, u"B1%"_s, u"%%%4108"_s); // third list: 1 to extMaxNum
    values.set(u"Oper"_s, u"K_S"_s, u"%%%4116"_s);
    values.set(u"Oper"_s, u"K_S_0"_s, u"%%%4125"_s);
    values.set(u"Oper"_s, u"K_S1%"_s, u"%%%4118"_s);
    values.set(u"SYS"_s, u"extMaxNum"_s, u"256"_s);
    // Each entry is split at its first '=', so a value may hold further ones. Empty parts are
    // dropped, which lets an empty extraOper add nothing. The loop runs after the fixed entries
    // because a row may name one of them again, as B1=%%%4108 does to get second choices above 9.
    for (const QString& entry : extraOper.split(u';', Qt::SkipEmptyParts)) {
        const qsizetype equals = entry.indexOf(u'=');
        values.set(u"Oper"_s, entry.left(equals), entry.mid(equals + 1));
    }
    return values;
}

// Gives one line per note, as the message of a failed check; without notes the result is an empty
// string.
QString reasons(const QList<DecodeNote>& notes)
{
    QStringList lines;
    for (const DecodeNote& note : notes)
        lines << note.fileName + u": "_s + note.reason;
    return lines.join(u'\n');
}

} // namespace

// The class has no fields: each slot builds its own template and set, so slots do not depend on
// one another and can be run singly.
class TestVoiceSetDecode : public QObject
{
    Q_OBJECT

private slots:
    void nodeNames_data();
    void nodeNames();
    void systemNames_data();
    void systemNames();
    void systemListPositions_data();
    void systemListPositions();
    void extensionNames();
    void missingExtensionFilesAreNoted_data();
    void missingExtensionFilesAreNoted();
    void segmentNames_data();
    void segmentNames();
    void segmentKeyValuesAgainstTheModels_data();
    void segmentKeyValuesAgainstTheModels();
    void refusedAndAmbiguousNames();
    void everyChoiceOfTheDeliveredListsReadsBack();
};

// A node name starts with five characters for the node, filled up with %, and the code of its
// three choices follows. The node part has its digits first (12A%% is A12) or, under class 1, the
// key as it is (A12%%). A U behind the root letter marks the no-dial choices.
void TestVoiceSetDecode::nodeNames_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<int>("classOfA");
    QTest::addColumn<QString>("oper");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("noDial");
    // The first, second and third choice, in that order. A field that holds % in the name is
    // expected as an empty string.
    QTest::addColumn<QStringList>("choices");

    QTest::newRow("root, first choice only")
        << u"A%%%%B%%.mp3"_s << 0 << QString() << u"A"_s << false << QStringList{u"B"_s, {}, {}};
    QTest::newRow("root with a code for an empty marker")
        << u"A%%%%E%%.mp3"_s << 0 << QString() << u"A"_s << false << QStringList{u"E"_s, {}, {}};
    QTest::newRow("digits-first node") << u"12A%%B3%.mp3"_s << 0 << QString() << u"A12"_s << false
                                       << QStringList{u"B"_s, u"3"_s, {}};
    QTest::newRow("key-first node under class 1") << u"A12%%B3%.mp3"_s << 1 << QString() << u"A12"_s
                                                  << false << QStringList{u"B"_s, u"3"_s, {}};
    QTest::newRow("nothing chosen")
        << u"1A%%%%%%.mp3"_s << 0 << QString() << u"A1"_s << false << QStringList{{}, {}, {}};
    // Letters of a pair count from @ as 0, so J is 10, K is 11 and the pair is 10 * 16 + 11 = 171.
    // The second choice 3 is not spelled out in the name; it is recovered through the B1_3 entry.
    QTest::newRow("third choice packed as a letter pair")
        << u"12A%%BJK.mp3"_s << 0 << u"B1_3=001"_s << u"A12"_s << false
        << QStringList{u"B"_s, u"3"_s, u"171"_s};
    // Here the third choice is one character, 0 to 9 and then A onwards, so C is 12. The second
    // choice 3 is written out in this form.
    QTest::newRow("third choice as a code digit")
        << u"12A%%B3C.mp3"_s << 0 << u"B1_3=000"_s << u"A12"_s << false
        << QStringList{u"B"_s, u"3"_s, u"12"_s};
    // Each field of a node code at its widest.
    QTest::newRow("second choice of two digits")
        << u"12A%%B12%.mp3"_s << 0 << u"B1=%%%4108"_s << u"A12"_s << false
        << QStringList{u"B"_s, u"12"_s, {}};
    // The code part has no fixed length: B9255 takes five characters where B3% takes three, so the
    // cut cannot rely on counting from the end.
    QTest::newRow("third choice of three digits")
        << u"12A%%B9255.mp3"_s << 0 << QString() << u"A12"_s << false
        << QStringList{u"B"_s, u"9"_s, u"255"_s};
    // O is 15, the highest letter of a pair: 15 * 16 + 15 = 255.
    QTest::newRow("letter pair at its widest")
        << u"12A%%BOO.mp3"_s << 0 << u"B1_3=001"_s << u"A12"_s << false
        << QStringList{u"B"_s, u"3"_s, u"255"_s};
    QTest::newRow("code digit at its widest") << u"12A%%B3V.mp3"_s << 0 << u"B1_3=000"_s << u"A12"_s
                                              << false << QStringList{u"B"_s, u"3"_s, u"31"_s};
    // The last digit, 5, is expected as choice 4, while 0 and 2 are taken as they stand.
    QTest::newRow("class 3 counts its third choice from one")
        << u"K%%%%025.mp3"_s << 0 << QString() << u"K"_s << false
        << QStringList{u"0"_s, u"2"_s, u"4"_s};
    QTest::newRow("no-dial of a root")
        << u"AU%%%E%%.mp3"_s << 0 << QString() << u"A"_s << true << QStringList{u"E"_s, {}, {}};
    QTest::newRow("no-dial of a node") << u"12AU%B3%.mp3"_s << 0 << QString() << u"A12"_s << true
                                       << QStringList{u"B"_s, u"3"_s, {}};
}

// Reads each name in a set together with a well-formed system file, then checks that nothing is
// refused and that the file name and choices landed in the half of the node, ordinary or no-dial,
// that the row asks for.
void TestVoiceSetDecode::nodeNames()
{
    QFETCH(QString, fileName);
    QFETCH(int, classOfA);
    QFETCH(QString, oper);
    QFETCH(QString, key);
    QFETCH(bool, noDial);
    QFETCH(QStringList, choices);

    const MenuSetDecoding decoding =
        decodeMenuSet({fileName, u"Y30105AP.mp3"_s}, menuTemplate(classOfA, oper));
    QVERIFY2(decoding.notDecoded.isEmpty(), qPrintable(reasons(decoding.notDecoded)));
    const DecodedNode* node = decoding.node(key);
    // A missing node ends the test here, because the lines below read through the pointer.
    QVERIFY(node);
    const OperationChoices& decoded = noDial ? node->noDialChoices : node->choices;
    QCOMPARE(noDial ? node->noDialFileName : node->fileName, fileName);
    // The extra parentheses keep the commas of the braced list from being taken as separators of
    // macro arguments.
    QCOMPARE((QStringList{decoded.first, decoded.second, decoded.third}), choices);
}

// Every field at its widest: list positions of two digits (the lists decide how a run of digits
// is cut), "-1" for no selection, negative and above-range timings.
void TestVoiceSetDecode::systemNames_data()
{
    // After the Y come operErrCnt plus one, ringDealMode, followMe, cuiGua, waitDialTime plus one
    // and the two timings. Y30105AP therefore gives 2, 0, 1, 0, 4, with A as 10 and P as 25.
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QList<int>>("sizes"); // entries of the ring, follow-me and hang-up lists
    // Since the first and last of these are written one higher, -1 shows up there as 0, while the
    // three between them are written as -1.
    QTest::addColumn<QList<int>>("positions");
    QTest::addColumn<QString>("holdTime");
    QTest::addColumn<QString>("noAnsTime");
    QTest::addColumn<bool>("noted");

    // With 3, 4 and 2 entries the highest positions are 2, 3 and 1, so each takes one digit and
    // the cut is plain.
    const QList<int> delivered{3, 4, 2};
    QTest::newRow("example") << u"Y30105AP.mp3"_s << delivered << QList<int>{2, 0, 1, 0, 4}
                             << u"10"_s << u"25"_s << false;
    // One character reaches up to V, which is 31; % stands for a time above that. The exact number
    // is not in the name, so 32 is reported together with a note.
    QTest::newRow("hold time above 31") << u"Y30105%P.mp3"_s << delivered
                                        << QList<int>{2, 0, 1, 0, 4} << u"32"_s << u"25"_s << true;
    QTest::newRow("nothing selected")
        << u"Y0-1-1-10AP.mp3"_s << delivered << QList<int>{-1, -1, -1, -1, -1} << u"10"_s << u"25"_s
        << false;
    // The minus sign starts a new field, which is what separates -12 from -3.
    QTest::newRow("negative timings") << u"Y30105-12-3.mp3"_s << delivered
                                      << QList<int>{2, 0, 1, 0, 4} << u"-12"_s << u"-3"_s << false;
    QTest::newRow("thirteen ring modes, the last")
        << u"Y412006AP.mp3"_s << QList<int>{13, 4, 2} << QList<int>{3, 12, 0, 0, 5} << u"10"_s
        << u"25"_s << false;
    // Between the leading 9 and the closing 9 stands 21211. The ring list of three takes 2 and
    // leaves 1211, where 12 and 11 fit lists of thirteen but 1 with 211, or 121 with 1, do not.
    // One reading remains, so no note is expected.
    QTest::newRow("two-digit follow-me and hang-up")
        << u"Y9212119V-32768.mp3"_s << QList<int>{3, 13, 13} << QList<int>{8, 2, 12, 11, 8}
        << u"31"_s << u"-32768"_s << false;
    QTest::newRow("every list at its widest")
        << u"Y94949499V%.mp3"_s << QList<int>{50, 50, 50} << QList<int>{8, 49, 49, 49, 8} << u"31"_s
        << u"32"_s << true;
    QTest::newRow("no selection beside two digits")
        << u"Y1-112-10AP.mp3"_s << QList<int>{3, 13, 2} << QList<int>{0, -1, 12, -1, -1} << u"10"_s
        << u"25"_s << false;
    // Between 3 and 5 stands 1110, which lists of thirteen let be cut as 1, 1, 10, as 1, 11, 0 or
    // as 11, 1, 0. The reading with the shortest leading fields is expected, along with a note.
    QTest::newRow("three readings the lists offer")
        << u"Y311105AP.mp3"_s << QList<int>{13, 13, 13} << QList<int>{2, 1, 1, 10, 4} << u"10"_s
        << u"25"_s << true;
}

void TestVoiceSetDecode::systemNames()
{
    QFETCH(QString, fileName);
    QFETCH(QList<int>, sizes);
    QFETCH(QList<int>, positions);
    QFETCH(QString, holdTime);
    QFETCH(QString, noAnsTime);
    QFETCH(bool, noted);

    SystemSettingsState system;
    NoteText reason;
    QList<NoteText> notes;
    QVERIFY2(decodeSystemFileName(fileName, {sizes[0], sizes[1], sizes[2]}, system, reason, notes),
             qPrintable(reason.english));
    QCOMPARE((QList<int>{system.operErrCnt, system.ringDealMode, system.followMe, system.cuiGua,
                         system.waitDialTime}),
             positions);
    QCOMPARE(system.holdTime, holdTime);
    QCOMPARE(system.noAnsTime, noAnsTime);
    // A note goes with a name that was read although something in it was inexact or had several
    // readings. A refusal is reported through the return value and reason instead.
    QCOMPARE(!notes.isEmpty(), noted);
    // The rebuilt name matches even in the rows with a note: 32 is written as % again, and the
    // three cuts of 1110 all write the same digits.
    QCOMPARE(SystemFileName(system), fileName);
}

// A list position loads only when the model's list has an entry there; positions count from 0.
void TestVoiceSetDecode::systemListPositions_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("ringList");    // [SYS] RingDealModeStr; "" for the default of three
    QTest::addColumn<QString>("refusedList"); // the list's caption; "" when the name is read

    // Behind Y3 stand the ring, follow-me and call-back positions, so this name asks for ring
    // position 2, the third of the default three.
    QTest::newRow("ring mode, last entry") << u"Y32105AP.mp3"_s << QString() << QString();
    QTest::newRow("ring mode, the last of thirteen")
        << u"Y412006AP.mp3"_s << u"1,2,3,4,5,6,7,8,9,10,11,12,13"_s << QString();
    QTest::newRow("ring mode, one past the last")
        << u"Y33105AP.mp3"_s << QString() << u"\"While ringing\""_s;
    // The name of the first row again, but a list of two entries ends at position 1, so position 2
    // is now refused.
    QTest::newRow("ring mode, past the template's own list")
        << u"Y32105AP.mp3"_s << u"4126,4127"_s << u"\"While ringing\""_s;
    QTest::newRow("follow-me, last entry") << u"Y30305AP.mp3"_s << QString() << QString();
    QTest::newRow("follow-me, one past the last")
        << u"Y30405AP.mp3"_s << QString() << u"\"Call forwarding\""_s;
    QTest::newRow("call-back, last entry") << u"Y30115AP.mp3"_s << QString() << QString();
    QTest::newRow("call-back, one past the last")
        << u"Y30125AP.mp3"_s << QString() << u"\"Hang-up reminder\""_s;
}

void TestVoiceSetDecode::systemListPositions()
{
    QFETCH(QString, fileName);
    QFETCH(QString, ringList);
    QFETCH(QString, refusedList);

    TemplateValues values = menuTemplate(0);
    if (!ringList.isEmpty())
        values.set(u"SYS"_s, u"RingDealModeStr"_s, ringList);
    const MenuSetDecoding decoding = decodeMenuSet({fileName}, values);
    QStringList refused;
    // Notes filed under another name are left aside, as they do not concern the list position
    // under test.
    for (const DecodeNote& note : decoding.notDecoded) {
        if (note.fileName == fileName)
            refused << note.reason;
    }
    if (refusedList.isEmpty()) {
        QVERIFY2(refused.isEmpty(), qPrintable(refused.join(u'\n')));
    } else {
        // Checked ahead of front(), which needs a list with at least one entry.
        QCOMPARE(refused.size(), 1);
        QVERIFY2(refused.front().contains(refusedList), qPrintable(refused.front()));
    }
}

void TestVoiceSetDecode::extensionNames()
{
    TemplateValues values = menuTemplate(0);
    // With jx at 2 the U files are read. menuTemplate leaves jx out, which is why the second half
    // of this test expects the same U0 name to be refused.
    values.set(u"PbxType"_s, u"jx"_s, u"2"_s);
    const MenuSetDecoding decoding =
        decodeMenuSet({u"Y30105AP.mp3"_s, u"U0ACEO%%.mp3"_s, u"U1HAAO%%.mp3"_s, u"U2@C@C%%.mp3"_s,
                       u"U3@C@C%%.mp3"_s, u"U4@C@C%%.mp3"_s},
                      values);
    QVERIFY2(decoding.notDecoded.isEmpty(), qPrintable(reasons(decoding.notDecoded)));
    // A U name holds two bytes behind its line digit, each as two letters counted from @ as 0: AC
    // is 13 and EO is 5F. The bytes of U0 come first in the list, but those of U1 are apart, 81 at
    // index 2 and 1F at index 6. Distinct bytes in U0 and U1 make a change of this order show.
    QCOMPARE(decoding.extensionValues, (QStringList{u"13"_s, u"5F"_s, u"81"_s, u"03"_s, u"03"_s,
                                                    u"03"_s, u"1F"_s, u"03"_s, u"03"_s, u"03"_s}));

    // The same files of a model that writes none are names from another model.
    const MenuSetDecoding otherModel =
        decodeMenuSet({u"Y30105AP.mp3"_s, u"U0ACEO%%.mp3"_s}, menuTemplate(0));
    QCOMPARE(otherModel.notDecoded.size(), 1);
    QCOMPARE(otherModel.notDecoded.front().fileName, u"U0ACEO%%.mp3"_s);
    QVERIFY(otherModel.extensionValues.isEmpty());
}

// Each of the five group and ring files left out of a model-2 set is noted: its values stay the
// template's, which the set may not have had.
void TestVoiceSetDecode::missingExtensionFilesAreNoted_data()
{
    QTest::addColumn<int>("missing");
    for (int line = 0; line <= 4; ++line)
        QTest::addRow("without U%d", line) << line;
}

void TestVoiceSetDecode::missingExtensionFilesAreNoted()
{
    QFETCH(int, missing);
    TemplateValues values = menuTemplate(0);
    values.set(u"PbxType"_s, u"jx"_s, u"2"_s);
    QStringList names{u"Y30105AP.mp3"_s};
    for (int line = 0; line <= 4; ++line) {
        if (line != missing)
            names << u"U%1@C@C%%.mp3"_s.arg(line);
    }
    const MenuSetDecoding decoding = decodeMenuSet(names, values);
    // The gap does not spoil the rest: the four files present are still taken, and the missing
    // line adds one note.
    QCOMPARE(decoding.extensionFileNames.size(), 4);
    QCOMPARE(decoding.notDecoded.size(), 1);
    QVERIFY2(decoding.notDecoded.front().reason.contains(u"no U%1 file"_s.arg(missing)),
             qPrintable(reasons(decoding.notDecoded)));
}

void TestVoiceSetDecode::segmentNames_data()
{
    // For a key file, k is the digit plus ten for each letter after A: 3B is 13 and 9C is 29. The
    // value column counts from 0.
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("segment"); // -1 for a key file
    QTest::addColumn<int>("k");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("value");

    const QStringList segmentFiles{u"A%%%%G%%.mp3"_s, u"B%%%%G%%.mp3"_s, u"C%%%%G%%.mp3"_s,
                                   u"W03%%0%%.mp3"_s, u"W04%%0%%.mp3"_s, u"W01%%0%%.mp3"_s,
                                   u"W02%%0%%.mp3"_s, u"W00%%111.mp3"_s, u"X10%%%%%.mp3"_s};
    // Nine names fall on seven segments, because W03 and W04 both belong to segment 3, and W01 and
    // W02 both to segment 4.
    const int segments[] = {0, 1, 2, 3, 3, 4, 4, 5, 6};
    for (int i = 0; i < segmentFiles.size(); ++i)
        QTest::addRow("%s", qPrintable(segmentFiles[i]))
            << segmentFiles[i] << 2 << segments[i] << -1 << 0 << 0;
    QTest::newRow("type 1") << u"3B%%%EZ0.mp3"_s << 2 << -1 << 13 << 1 << 0;
    QTest::newRow("type 2, lowest") << u"3B%%%E@@.mp3"_s << 2 << -1 << 13 << 2 << 0;
    QTest::newRow("type 3") << u"3B%%%F00.mp3"_s << 2 << -1 << 13 << 3 << 0;
    // Types 3 and 4 share the letter F; in these rows the character after it, 0 or 2, tells them
    // apart.
    QTest::newRow("type 4") << u"3B%%%F20.mp3"_s << 2 << -1 << 13 << 4 << 0;
    // O is 15 and N is 14, so the pair gives 15 * 16 + 14 = 254, the index of the 255th value.
    QTest::newRow("type 2, 255 on model 0") << u"0A%%%EON.mp3"_s << 0 << -1 << 0 << 2 << 254;
    QTest::newRow("type 3, 32 on model 0") << u"9C%%%F0V.mp3"_s << 0 << -1 << 29 << 3 << 31;
}

void TestVoiceSetDecode::segmentNames()
{
    QFETCH(QString, fileName);
    QFETCH(int, model);
    QFETCH(int, segment);
    QFETCH(int, k);
    QFETCH(int, type);
    QFETCH(int, value);

    // In the first row fileName equals the name placed before it, so the set lists that name twice
    // and must still be read without a refusal.
    const SegmentSetDecoding decoding = decodeSegmentSet({u"A%%%%G%%.mp3"_s, fileName}, model, 4);
    QVERIFY2(decoding.notDecoded.isEmpty(), qPrintable(reasons(decoding.notDecoded)));
    // Segment rows stop here: their k is -1 and would index outside the key arrays below.
    if (segment >= 0) {
        QVERIFY(!decoding.fileNames[segment].isEmpty());
        return;
    }
    QCOMPARE(decoding.keyTypes[k], type);
    QCOMPARE(decoding.keyValues[k], value);
    QVERIFY(decoding.sectionHasKeys[k / KeysPerSection]);
    // Building the name again from the decoded type and value checks that reader and builder agree
    // on the code.
    QCOMPARE(segmentKeyFileName(k, segmentKeyCode(type, value)), fileName);
}

// A model offers a key's values from 1 to its count: the value index equal to the count is past
// its list. Without a model given, the model is the one whose lists hold every value.
void TestVoiceSetDecode::segmentKeyValuesAgainstTheModels_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("givenModel"); // -1: not given
    QTest::addColumn<int>("model");
    QTest::addColumn<bool>("read");

    // Model 0 has value 7 in its longer list too, yet 2 is expected: a model worked out from the
    // keys is not simply the lowest index that fits.
    QTest::newRow("type 2, last of model 2") << 2 << 7 << -1 << 2 << true;
    QTest::newRow("type 2, one past models 2 and 3") << 2 << 8 << -1 << 0 << true;
    QTest::newRow("type 1, one past model 2") << 1 << 1 << -1 << 0 << true;
    QTest::newRow("type 3, one past model 2") << 3 << 2 << -1 << 0 << true;
    // No list reaches this value, so the key is refused, and the model reported is 2.
    QTest::newRow("type 2, one past every model") << 2 << 255 << -1 << 2 << false;
    QTest::newRow("type 2, last of model 1 given") << 2 << 31 << 1 << 1 << true;
    // A given model is kept even where another would fit: model 0 does hold this value, but the
    // key is refused and the model stays 1.
    QTest::newRow("type 2, one past model 1 given") << 2 << 32 << 1 << 1 << false;
    QTest::newRow("type 4, last of model 2 given") << 4 << 1 << 2 << 2 << true;
    QTest::newRow("type 4, one past model 2 given") << 4 << 2 << 2 << 2 << false;
}

void TestVoiceSetDecode::segmentKeyValuesAgainstTheModels()
{
    QFETCH(int, type);
    QFETCH(int, value);
    QFETCH(int, givenModel);
    QFETCH(int, model);
    QFETCH(bool, read);

    const QString keyFile = segmentKeyFileName(13, segmentKeyCode(type, value));
    // mid(5, 3) skips the five characters of the key part and takes the code. The code decodes
    // whatever the model, so a refusal further down comes from the model's list and not from an
    // unreadable code.
    QCOMPARE(decodeSegmentKeyCode(keyFile.mid(5, 3)), (std::optional{std::pair{type, value}}));
    const SegmentSetDecoding decoding =
        decodeSegmentSet({u"A%%%%G%%.mp3"_s, keyFile},
                         givenModel < 0 ? std::nullopt : std::optional<int>(givenModel), 4);
    QCOMPARE(decoding.modelIndex, model);
    QCOMPARE(decoding.notDecoded.isEmpty(), read);
    // A refused key is left at type 0.
    QCOMPARE(decoding.keyTypes[13], read ? type : 0);
    if (!read) {
        QCOMPARE(decoding.notDecoded.front().fileName, keyFile);
        // The message counts values from 1, so index 32 on model 1 is reported as value 33.
        QVERIFY2(decoding.notDecoded.front().reason.contains(u"value %1"_s.arg(value + 1)),
                 qPrintable(reasons(decoding.notDecoded)));
    }
}

void TestVoiceSetDecode::refusedAndAmbiguousNames()
{
    const MenuSetDecoding decoding =
        decodeMenuSet({u"Y30105AP.mp3"_s, u"notes.txt"_s, u"12A%%B3%.mp3"_s, u"12A%%B4%.mp3"_s,
                       u"Z1%%%B%%.mp3"_s, u"13A%%Q%%.mp3"_s, u"3A%%%B1%.mp3"_s},
                      menuTemplate(0));
    // Keyed by file name, so the size checked below counts refused files rather than notes.
    QHash<QString, QString> refused;
    for (const DecodeNote& note : decoding.notDecoded)
        refused.insert(note.fileName, note.reason);
    // Exactly the foreign file, the second meaning of A12 and the unknown root; the first of the
    // two A12 files (in name order) is read.
    QCOMPARE(refused.size(), 3);
    QVERIFY(refused.contains(u"notes.txt"_s));
    // The refusal has to name the file that already took the node, so that the user can see which
    // two collide.
    QVERIFY2(refused.value(u"12A%%B4%.mp3"_s).contains(u"12A%%B3%.mp3"_s),
             qPrintable(refused.value(u"12A%%B4%.mp3"_s)));
    QVERIFY(refused.contains(u"Z1%%%B%%.mp3"_s));
    QCOMPARE(decoding.node(u"A12"_s)->choices.second, u"3"_s);
    QVERIFY(decoding.node(u"A3"_s));
    // A code no list of the root holds is what was stored, read with a note that says so.
    QCOMPARE(decoding.node(u"A13"_s)->choices.first, u"Q"_s);
    const auto noted =
        std::find_if(decoding.ambiguous.cbegin(), decoding.ambiguous.cend(),
                     [](const DecodeNote& note) { return note.fileName == u"13A%%Q%%.mp3"_s; });
    QVERIFY(noted != decoding.ambiguous.cend());
    QVERIFY2(noted->reason.contains(u"do not offer"_s), qPrintable(noted->reason));

    // A node of the fixed menu of another model.
    const MenuSetDecoding fixed =
        decodeMenuSet({u"Y30105AP.mp3"_s, u"A19%%B%%.mp3"_s}, menuTemplate(1));
    // Class 1 fixes the nodes under A to A1 and A12. A19 is well formed but has no node there, and
    // the reason must name it.
    QCOMPARE(fixed.notDecoded.size(), 1);
    QVERIFY(fixed.notDecoded.front().reason.contains(u"A19"_s));

    // Two choices giving one code: the first in list order, listed as ambiguous.
    const MenuSetDecoding twice =
        decodeMenuSet({u"Y30105AP.mp3"_s, u"1A%%%B70.mp3"_s}, menuTemplate(0, u"B1_2=7"_s));
    // B1_2=7 gives the second choice 2 the code 7, which the choice 7 has by itself. The list runs
    // from 0 to 9, so 2 is met first. The name still counts as read.
    QVERIFY(twice.notDecoded.isEmpty());
    QCOMPARE(twice.node(u"A1"_s)->choices.second, u"2"_s);
    QCOMPARE(twice.ambiguous.size(), 1);
}

// Goes the opposite way to nodeNames: NodeCode builds the code from known choices, and the decoder
// must return the second and third of them.
void TestVoiceSetDecode::everyChoiceOfTheDeliveredListsReadsBack()
{
    // Every code the first table holds is the name builder's output for the choices it gives.
    const TemplateValues values = menuTemplate(0, u"B1_3=001"_s);
    // A root and a node below it, since their name prefixes differ: A%%%% against 12A%%.
    for (const QString& key : {u"A"_s, u"A12"_s}) {
        // Runs through the ten entries of the second list. At 3 the B1_3 entry takes effect and
        // changes how the third choice is written; the other nine have no such entry.
        for (int c1 = 0; c1 < 10; ++c1) {
            const OperationChoices choices{u"B"_s, QString::number(c1), u"5"_s};
            // NodeCode looks up its [Oper] entries through this callback, so builder and decoder
            // work from the same template.
            const QString code = NodeCode(key, 0, choices, [&values](const QString& k) {
                return values.value(u"Oper"_s, k);
            });
            const MenuSetDecoding decoding = decodeMenuSet(
                {(key == u"A"_s ? u"A%%%%"_s : u"12A%%"_s) + code + u".mp3"_s, u"Y30105AP.mp3"_s},
                values);
            QVERIFY2(decoding.notDecoded.isEmpty(), qPrintable(reasons(decoding.notDecoded)));
            const OperationChoices& decoded = decoding.node(key)->choices;
            QCOMPARE(decoded.second, choices.second);
            QCOMPARE(decoded.third, choices.third);
        }
    }
}

// The macro creates a QCoreApplication, so the test runs without a display. The moc output is
// included after it because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_GUILESS_MAIN(TestVoiceSetDecode)
#include "tst_voicesetdecode.moc"
