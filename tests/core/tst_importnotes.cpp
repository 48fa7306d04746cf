// Every note and refusal that reading a voice file set back can give, in each interface language.

#include "settings/language.h"
#include "support/programfolder.h"
#include "voiceset/segmentplan.h"
#include "voiceset/segmentsetdecoder.h"
#include "voiceset/voicesetimport.h"

#include <QDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace ivr;
using ivr::test::ProgramData;
using ivr::test::TemporaryProgramFolder;

namespace {

// The path comes from the build as a macro. The language checks read their texts from this folder,
// while the import rows work in a temporary one.
const QString programFolder = QStringLiteral(IVR_PROGRAM_FOLDER);

// A row's choice of decoder and of template in one value: the two segment entries go to
// decodeSegmentSet, Import to importVoiceSet, and the others through menuTemplate to
// decodeMenuSet. A new entry for a menu set needs no case of its own in notesOf, whose default
// branch takes it.
enum class Source
{
    Menu,         // root A of class 0
    MenuClass1,   // root A of class 1 with the nodes A1 and A12
    TwoRoots,     // A of class 0 and 1 of class 1 with the node 1A: "1A%%%" names both
    FixedNodeAU,  // A of class 1 with the node AU: "AU%%%" names it and A's no-dial file
    AlikeChoices, // as Menu, with two choices of A1 that give one code
    Model2,       // as Menu, for the model that writes group and ring files
    LongLists,    // as Menu, with 13 entries in each list of the system page
    Segments,     // multi-segment, model 2 given
    SegmentsAnyModel,
    Import // a whole import, the model not given
};

// Builds the common template first and then adds what one source needs, so two menu sources differ
// only in the lines guarded by their names. B and E are the codes offered in each of them, which
// is why rows can use Q as a code outside the lists.
TemplateValues menuTemplate(Source source)
{
    TemplateValues values;
    // The class of root A decides how a node is spelled in a file name. Under class 0 the root
    // comes after the digits, so 12A%% is node A12; under class 1 it comes first, so AU%%% is node
    // AU.
    const bool class0 = source != Source::MenuClass1 && source != Source::FixedNodeAU;
    values.set(u"ListView"_s, u"root"_s, source == Source::TwoRoots ? u"A,1"_s : u"A"_s);
    values.set(u"ListView"_s, u"classA"_s, class0 ? u"0"_s : u"1"_s);
    values.set(u"ListView"_s, u"codeA"_s, u"B,E"_s);
    values.set(u"ListView"_s, u"codeNoDial"_s, u"B,E"_s);
    if (source == Source::MenuClass1) {
        values.set(u"ListView"_s, u"A"_s, u"1"_s);
        values.set(u"ListView"_s, u"A1"_s, u"2"_s);
    } else if (source == Source::FixedNodeAU) {
        values.set(u"ListView"_s, u"A"_s, u"U"_s);
    } else if (source == Source::TwoRoots) {
        // The second root needs a class and a code list of its own; only A's were set above.
        values.set(u"ListView"_s, u"class1"_s, u"1"_s);
        values.set(u"ListView"_s, u"code1"_s, u"B,E"_s);
        values.set(u"ListView"_s, u"1"_s, u"A"_s);
    }
    values.set(u"Oper"_s, u"B1"_s, u"%%%4114"_s);
    values.set(u"Oper"_s, u"B1%"_s, u"%%%4108"_s);
    if (source == Source::AlikeChoices)
        values.set(u"Oper"_s, u"B1_2"_s, u"7"_s);
    if (source == Source::Model2)
        values.set(u"PbxType"_s, u"jx"_s, u"2"_s);
    values.set(u"SYS"_s, u"extMaxNum"_s, u"256"_s);
    if (source == Source::LongLists) {
        // Thirteen entries make the positions 10 to 12 valid, so a position may take one digit or
        // two and a run of digits can be split in more than one way.
        const QString thirteen = u"1,2,3,4,5,6,7,8,9,10,11,12,13"_s;
        for (const QString& key : {u"RingDealModeStr"_s, u"FollowMeStr"_s, u"CuiGuaStr"_s})
            values.set(u"SYS"_s, key, thirteen);
    }
    return values;
}

QString segmentKeyFile(int k, int type, int value)
{
    return segmentKeyFileName(k, segmentKeyCode(type, value));
}

// What reading the folder of these names gives, notes and refusals alike. A name ending in "/"
// is a subfolder.
QList<DecodeNote> notesOf(Source source, const QStringList& names)
{
    // Refusals and ambiguities are joined into one list, because a row only asks whether its note
    // is given and not in which of the two lists it arrives.
    switch (source) {
    case Source::Segments:
    case Source::SegmentsAnyModel: {
        const SegmentSetDecoding decoding = decodeSegmentSet(
            names, source == Source::Segments ? std::optional<int>(2) : std::nullopt, 4);
        return decoding.notDecoded + decoding.ambiguous;
    }
    case Source::Import: {
        // The import works on real folders, so the names become empty files below "set" in a
        // temporary program folder. The rows depend on the names, not on sound data.
        const TemporaryProgramFolder program(ProgramData::Installed);
        for (const QString& name : names) {
            if (name.endsWith(u'/'))
                program.makeFolder(u"set/"_s + name);
            else
                program.writeFile(u"set/"_s + name, QByteArray());
        }
        const ImportReport report =
            importVoiceSet(program.installation(), program.filePath(u"set"_s), u"Read"_s, {});
        return report.notImported + report.notes;
    }
    default: {
        const MenuSetDecoding decoding = decodeMenuSet(names, menuTemplate(source));
        return decoding.notDecoded + decoding.ambiguous;
    }
    }
}

// Index 0 is English, the language whose text must equal the reason made in the code; 1 and 2 are
// the translated ones.
Installation languageInstallation(int languageIndex)
{
    Installation installation;
    installation.programFolder = programFolder;
    installation.languageIndex = languageIndex;
    return installation;
}

} // namespace

class TestImportNotes : public QObject
{
    Q_OBJECT

private slots:
    void everyNoteReadsInEveryLanguage_data();
    void everyNoteReadsInEveryLanguage();
    void aMissingTextReadsInEnglish();
    void valuesAreFilledInOnce();
};

// A row gives the names in the folder and the key of one note that must be among the results;
// other notes may come with it. Leaving out the arguments means that their values are not
// compared, but the wording must then hold no placeholder.
void TestImportNotes::everyNoteReadsInEveryLanguage_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("textKey");
    QTest::addColumn<QStringList>("arguments");

    // A name that reads as a system file without complaint. Rows about another file add it, so
    // that the note on a set without a system file does not come into play.
    const QString system = u"Y30105AP.mp3"_s;
    // The source travels as an int, matching the column's type, and is cast back in the test. The
    // order of the values must follow the order of the columns.
    auto row = [](const char* name, Source source, const QStringList& names, const QString& key,
                  const QStringList& arguments = {}) {
        QTest::newRow(name) << int(source) << names << key << arguments;
    };
    row("no system file", Source::Menu, {u"A%%%%B%%.mp3"_s}, u"1000"_s);
    row("foreign file", Source::Menu, {system, u"notes.txt"_s}, u"1001"_s);
    row("second system file", Source::Menu, {system, u"Y30205AP.mp3"_s}, u"1002"_s, {system});
    row("no system file's shape", Source::Menu, {u"Y3x.mp3"_s}, u"1003"_s);
    row("hold time above 31", Source::Menu, {u"Y30105%P.mp3"_s}, u"1004"_s);
    row("no-answer time above 31", Source::Menu, {u"Y30105A%.mp3"_s}, u"1005"_s);
    row("both times above 31", Source::Menu, {u"Y30105%%.mp3"_s}, u"1006"_s);
    // Positions count from 0, so position 3 needs a list of four entries, hence the arguments 3
    // and 4. In the same way the next two rows have position 4 needing five entries and position 2
    // needing three.
    row("ring list too short", Source::Menu, {u"Y33105AP.mp3"_s}, u"1007"_s, {u"3"_s, u"4"_s});
    row("follow-me list too short", Source::Menu, {u"Y30405AP.mp3"_s}, u"1008"_s, {u"4"_s, u"5"_s});
    row("call-back list too short", Source::Menu, {u"Y30125AP.mp3"_s}, u"1009"_s, {u"2"_s, u"3"_s});
    row("group file of another model", Source::Menu, {system, u"U0ACEO%%.mp3"_s}, u"1010"_s,
        {u"0"_s});
    // The first file of a kind is read and the note names the second. The same U0ACEO%% that the
    // row before refuses is accepted here, since this template sets jx to 2.
    row("second group file", Source::Model2, {system, u"U0ACEO%%.mp3"_s, u"U0@C@C%%.mp3"_s},
        u"1011"_s, {u"U0@C@C%%.mp3"_s});
    row("second ring file", Source::Model2, {system, u"U1HAAO%%.mp3"_s, u"U1@C@C%%.mp3"_s},
        u"1012"_s, {u"1"_s, u"U1@C@C%%.mp3"_s});
    row("ring file missing", Source::Model2, {system, u"U0@C@C%%.mp3"_s}, u"1013"_s, {u"1"_s});
    row("unknown root", Source::Menu, {system, u"Z1%%%B%%.mp3"_s}, u"1020"_s, {u"Z"_s});
    row("root of a fixed menu", Source::MenuClass1, {system, u"A%%%%B%%.mp3"_s}, u"1021"_s,
        {u"1"_s});
    // Root A is of class 1 here, so its letter has to come first: 1A%%% holds the characters of A1
    // but is not its name.
    row("prefix of another node", Source::MenuClass1, {system, u"1A%%%B%%.mp3"_s}, u"1023"_s,
        {u"1A%%%"_s, u"A1"_s});
    row("no digits after the root", Source::Menu, {system, u"BA%%%B%%.mp3"_s}, u"1024"_s,
        {u"AB"_s});
    row("node of another model", Source::MenuClass1, {system, u"A19%%B%%.mp3"_s}, u"1025"_s,
        {u"A19"_s});
    // The first five characters are the node and the last three the code: 12A%% is A12 and BXY its
    // code. In the next row the U after the root makes 1AU%% the no-dial file of A1, which has a
    // note of its own.
    row("unknown code", Source::Menu, {system, u"12A%%BXY.mp3"_s}, u"1026"_s, {u"A12"_s, u"BXY"_s});
    row("unknown no-dial code", Source::Menu, {system, u"1AU%%BXY.mp3"_s}, u"1027"_s,
        {u"A1"_s, u"BXY"_s});
    // Two ways to miss the lists share one note. Q is not among the codes B and E; in the next row
    // B is, but nothing stands at 12 in its lists.
    row("code outside the lists", Source::Menu, {system, u"12A%%Q%%.mp3"_s}, u"1037"_s,
        {u"A12"_s, u"Q%%"_s, u"Q"_s});
    row("position outside the lists", Source::Menu, {system, u"12A%%B12%.mp3"_s}, u"1037"_s,
        {u"A12"_s, u"B12%"_s, u"B, 12"_s});
    row("too short", Source::Menu, {system, u"A%%.mp3"_s}, u"1028"_s);
    row("no node", Source::Menu, {system, u"%%%%%B%%.mp3"_s}, u"1029"_s, {u"%%%%%"_s});
    // One name gives three notes, each with its row: the file is read for node 1A, it also fits
    // node A1, and the reading as 1A was preferred as the model's own node.
    row("read as a menu file", Source::TwoRoots, {system, u"1A%%%E%%.mp3"_s}, u"1030"_s, {u"1A"_s});
    row("also read as a menu file", Source::TwoRoots, {system, u"1A%%%E%%.mp3"_s}, u"1032"_s,
        {u"A1"_s});
    row("the model's own node taken", Source::TwoRoots, {system, u"1A%%%E%%.mp3"_s}, u"1039"_s,
        {u"1A"_s});
    // Again one name with three notes: AU%%% is taken as the no-dial file of A, could also be the
    // menu file of AU, and nothing in the set decides between them.
    row("read as a no-dial file", Source::FixedNodeAU, {system, u"AU%%%E%%.mp3"_s}, u"1031"_s,
        {u"A"_s});
    row("no-dial file also read as a menu file", Source::FixedNodeAU, {system, u"AU%%%E%%.mp3"_s},
        u"1032"_s, {u"AU"_s});
    row("nothing tells the readings apart", Source::FixedNodeAU, {system, u"AU%%%E%%.mp3"_s},
        u"1046"_s);
    // The digits 1110 before the 5 hold three positions. They split as 1, 1, 10 or 1, 11, 0 or 11,
    // 1, 0, and each split fits lists of 13 entries. The note gives the reading taken first and
    // then the other two.
    row("list positions read several ways", Source::LongLists, {u"Y311105AP.mp3"_s}, u"1014"_s,
        {u"1, 1, 10"_s, u"(1, 11, 0), (11, 1, 0)"_s});
    row("choices giving one code", Source::AlikeChoices, {system, u"1A%%%B70.mp3"_s}, u"1033"_s,
        {u"A1"_s, u"1"_s});
    // The note belongs to the later file, 12A%%B4%, and names the one already read for A12.
    row("second menu file", Source::Menu, {system, u"12A%%B3%.mp3"_s, u"12A%%B4%.mp3"_s}, u"1034"_s,
        {u"A12"_s, u"12A%%B3%.mp3"_s});
    row("second no-dial file", Source::Menu, {system, u"AU%%%B%%.mp3"_s, u"AU%%%E%%.mp3"_s},
        u"1035"_s, {u"A"_s, u"AU%%%B%%.mp3"_s});
    // A12 has a file but A1, the node it hangs from, has none, so A1 is added to keep the tree
    // connected.
    row("node added above", Source::Menu, {system, u"12A%%B3%.mp3"_s}, u"1036"_s,
        {u"A1"_s, u"A12"_s});
    row("foreign file among segments", Source::Segments, {u"A%%%%G%%.mp3"_s, u"notes.txt"_s},
        u"1040"_s);
    row("one of a prompt's two names", Source::Segments, {u"A%%%%G%%.mp3"_s, u"W03%%0%%.mp3"_s},
        u"1041"_s, {u"W03%%0%%.mp3, W04%%0%%.mp3"_s});
    // The missing name in the argument is the one that the other segment rows supply, which keeps
    // this note out of their way.
    row("no first segment", Source::Segments, {u"W03%%0%%.mp3"_s}, u"1042"_s, {u"A%%%%G%%.mp3"_s});
    row("segment model taken", Source::SegmentsAnyModel,
        {u"A%%%%G%%.mp3"_s, segmentKeyFile(13, 2, 8)}, u"1043"_s, {u"0"_s});
    row("key value no model offers", Source::SegmentsAnyModel,
        {u"A%%%%G%%.mp3"_s, segmentKeyFile(13, 2, 255)}, u"1044"_s,
        {u"2"_s, u"256"_s, u"3"_s, u"B"_s});
    row("menu model taken", Source::Import, {system}, u"1050"_s, {u"0"_s, u"M408J-TQ"_s});
    row("subfolder", Source::Import, {system, u"more/"_s}, u"1051"_s);
}

// The window shows each note in its language: the language file's sentence, filled with the
// note's values; English is the command line's and must say what the code says.
void TestImportNotes::everyNoteReadsInEveryLanguage()
{
    QFETCH(int, source);
    QFETCH(QStringList, names);
    QFETCH(QString, textKey);
    QFETCH(QStringList, arguments);

    const QList<DecodeNote> notes = notesOf(Source(source), names);
    // Points into notes, which therefore must stay unchanged until the end of the test. If several
    // notes match, the last one is used.
    const DecodeNote* found = nullptr;
    for (const DecodeNote& note : notes) {
        for (const NoteText& text : note.texts) {
            if (text.textKey == textKey && (arguments.isEmpty() || text.arguments == arguments))
                found = &note;
        }
    }
    // Collected before the check so that a failure prints the notes that did come.
    QStringList all;
    for (const DecodeNote& note : notes)
        all << note.fileName + u": "_s + note.reason;
    QVERIFY2(found, qPrintable(all.join(u'\n')));

    QStringList texts;
    for (int language = 0; language <= 2; ++language) {
        const Installation installation = languageInstallation(language);
        // The wording is read straight from the language file, because noteText falls back to
        // English and would hide a sentence missing from a translation.
        const QString wording = LoadText(installation, u"frmImport", textKey);
        QVERIFY2(!wording.isEmpty(), qPrintable(u"language %1"_s.arg(language)));
        // In "%%1" the first percent sign stays and arg replaces the rest, so n = 2 gives "%2".
        // With two arguments the wording must hold %1 and %2 but not %3, which nothing would fill.
        for (int n = 1; n <= arguments.size(); ++n)
            QVERIFY2(wording.contains(u"%%1"_s.arg(n)), qPrintable(wording));
        QVERIFY2(!wording.contains(u"%%1"_s.arg(arguments.size() + 1)), qPrintable(wording));

        const QString text = noteText(installation, *found);
        QVERIFY(!text.isEmpty());
        QVERIFY(!text.contains(textKey));
        for (const QString& argument : std::as_const(arguments))
            QVERIFY2(text.contains(argument), qPrintable(text));
        // A translated text has to end in a character from U+3000 upwards, such as the ideographic
        // full stop. An English fallback ends in an ASCII one and fails here.
        if (language == 0)
            QCOMPARE(text, found->reason);
        else
            QVERIFY2(text != found->reason && text.back().unicode() >= 0x3000, qPrintable(text));
        texts << text;
    }
    QVERIFY2(texts[1] != texts[2], qPrintable(texts[1]));
}

void TestImportNotes::aMissingTextReadsInEnglish()
{
    const TemporaryProgramFolder program(ProgramData::Installed);
    // Replaces the first translation with a file that holds only the pattern for a whole line, so
    // the text 1028 cannot be found in it.
    program.writeFile(u"config/chinese.lng"_s, "[frmImport]\r\n1900=%1 = %2\r\n");
    const DecodeNote note = decodeNote(
        u"A%.mp3"_s,
        {{u"1028"_s, u"Too short for a node's file: five characters of node and a code."_s}});
    QCOMPARE(noteText(program.installation({}, 1), note), note.reason);
    QCOMPARE(noteLine(program.installation({}, 1), note), u"A%.mp3 = "_s + note.reason);
    // The other translation is untouched and joins name and reason with a full-width colon. The
    // name has six characters, so the colon is the seventh.
    QCOMPARE(noteLine(program.installation({}, 2), note).left(7), u"A%.mp3\uFF1A"_s);
}

// A value that holds a placeholder itself, as a file name may, is shown as it is.
void TestImportNotes::valuesAreFilledInOnce()
{
    // The first value is itself "%2". Filling one placeholder after the other would put the file
    // name there as well; filled in one pass, %1 becomes "%2" and stays so.
    const DecodeNote note = decodeNote(
        u"x"_s, {{u"1034"_s,
                  u"A second menu file of node %1; %2 was read for it."_s,
                  {u"%2"_s, u"1%1.mp3"_s}},
                 {u"1032"_s, u"It also reads as the menu file of node %1."_s, {u"A1"_s}}});
    QCOMPARE(note.reason,
             u"A second menu file of node %2; 1%1.mp3 was read for it. It also reads as the menu "
             u"file of node A1."_s);
    QCOMPARE(
        noteText(languageInstallation(1), note),
        u"这是节点 %2 的第二个菜单文件，已为该节点读入 1%1.mp3。它也可以读作节点 A1 的菜单文件。"_s);
}

QTEST_GUILESS_MAIN(TestImportNotes)
#include "tst_importnotes.moc"
