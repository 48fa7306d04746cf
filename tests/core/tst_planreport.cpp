// The preview's rows against the plan and against what Make really writes, on the delivered
// libraries and on libraries broken in each way that stops Make.
#include "catalogue/catalogue.h"
#include "settings/error.h"
#include "settings/profilestore.h"
#include "settings/settings.h"
#include "support/brokenlibrary.h"
#include "support/programfolder.h"
#include "voiceset/librarypreview.h"
#include "voiceset/menumake.h"
#include "voiceset/openedlibraryplan.h"
#include "voiceset/segmentmake.h"
#include "voiceset/segmentplan.h"
#include "voiceset/voicesetwriter.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace ivr;
using namespace ivr::test;

namespace {

// Keeps the order of the rows, so comparing two such lists checks the sequence of the files as
// well as their names.
QStringList fileNames(const QList<PlanReportRow>& rows)
{
    QStringList names;
    for (const PlanReportRow& row : rows)
        names << row.fileName;
    return names;
}

QStringList fileNames(const VoiceSetPlan& plan)
{
    QStringList names;
    for (const VoiceSetEntry& entry : plan.entries)
        names << entry.fileName;
    return names;
}

// The result points into the report's own rows, so the report must outlive it and stay unchanged.
// It is null when no row has the name, which is why callers verify it before reading a field.
const PlanReportRow* rowOf(const PlanReport& report, const QString& fileName)
{
    for (const PlanReportRow& row : report.rows) {
        if (row.fileName == fileName)
            return &row;
    }
    return nullptr;
}

// Runs the editor's Make on the library as opened; the names in the order they were written.
QStringList makeInWritingOrder(const Settings& settings, int libraryType)
{
    QStringList written;
    if (libraryType == LibraryType::MultiSegment) {
        const VoiceSetPlan plan = storedSegmentPlan(settings);
        writeVoiceSet(plan);
        // The segment Make reports no progress: its order is the plan's, which the folder
        // must hold exactly.
        written = fileNames(plan);
        QStringList inFolder = QDir(plan.outputFolder).entryList(QDir::Files);
        QStringList planned = written;
        // A folder listing says nothing about the order of writing, so sorted copies are compared
        // and the plan's order stays untouched in the list that is returned.
        inFolder.sort();
        planned.sort();
        // On a mismatch the real folder content goes back, so the caller's comparison with the
        // preview fails and shows what was found.
        if (inFolder != planned)
            return inFolder;
        return written;
    }
    MenuTree tree;
    tree.BuildMenuTree(settings);
    const MenuMakeInputs inputs{tree.collectionOrder(), LoadSystemSettings(settings)};
    // Here the order is observed, not assumed: the progress callback adds each name as Make
    // reports it, and the two counts it also receives are ignored.
    MenuMake(settings, inputs,
             [&](qsizetype, qsizetype, const VoiceSetEntry& entry) { written << entry.fileName; });
    return written;
}

} // namespace

// Each library test builds its own program folder, applies its changes through Settings or
// breakLibrary, and only then asks for the preview. The rows are checked against fixed texts,
// against the plan and against a real run of Make.
class TestPlanReport : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and each data row, so what the shared store
    // holds from one temporary folder does not reach the next.
    void init() { ProfileStore::shared().clear(); }

    void deliveredLibraries_data();
    void deliveredLibraries();
    void problemsAreReportedWhereMakeStops_data();
    void problemsAreReportedWhereMakeStops();
    void menuRowsTellWhatTheExchangeDoes();
    void extensionRowsListTheMembers();
    void segmentKeyRowsTellTypeAndValue();
    void chineseTexts();
    void byteSizes_data();
    void byteSizes();
};

void TestPlanReport::deliveredLibraries_data()
{
    QTest::addColumn<QString>("library");
    QTest::addColumn<int>("type");
    // The cast matters: Qt Test expects the type of the streamed value to match the column's,
    // which is int.
    QTest::newRow("default") << u"Default"_s << int(LibraryType::Default);
    QTest::newRow("multi-segment") << u"MultiSegment"_s << int(LibraryType::MultiSegment);
}

void TestPlanReport::deliveredLibraries()
{
    QFETCH(QString, library);
    QFETCH(int, type);
    const TemporaryProgramFolder folder(ProgramData::Installed);
    const Installation installation = folder.installation(library);
    const Settings settings(installation);

    const LibraryPreview preview = previewOpenedLibrary(settings, type);
    QVERIFY2(!preview.report.hasProblems(), qPrintable(planProblems(preview.plan).join(u'\n')));
    QVERIFY(planProblems(preview.plan).isEmpty());
    QCOMPARE(preview.report.rows.size(), preview.plan.entries.size());
    // Guards the comparisons below, which two empty lists would also pass.
    QVERIFY(preview.report.rows.size() > 5);

    const QStringList previewed = fileNames(preview.report.rows);
    QCOMPARE(previewed, fileNames(openedLibraryPlan(settings, type)));
    // This really writes the voice set, so the previewed names are held against both a separately
    // built plan and the outcome of Make.
    QCOMPARE(makeInWritingOrder(settings, type), previewed);
    for (const PlanReportRow& row : preview.report.rows) {
        QVERIFY2(!row.kind.isEmpty() && !row.content.isEmpty(), qPrintable(row.fileName));
        QVERIFY(row.problem.isEmpty());
    }
}

void TestPlanReport::problemsAreReportedWhereMakeStops_data()
{
    QTest::addColumn<QString>("library");
    QTest::addColumn<int>("type");
    QTest::addColumn<Breakage>("breakage");
    QTest::addColumn<QString>("fileName"); // the row that carries the problem; "" = none
    QTest::addColumn<QString>("fragment"); // a word the problem must contain

    const QString menu = u"Default"_s;
    const int menuType = LibraryType::Default;
    const QString segments = u"MultiSegment"_s;
    const int segmentType = LibraryType::MultiSegment;
    QTest::newRow("missing prompt")
        << menu << menuType << Breakage::MissingPrompt << u"11%%%E@@.mp3"_s << u"sales.mp3"_s;
    // The empty name does not mean that no row is marked. The test still looks for the first row
    // with a problem and expects its file name to be empty, since the key does not fit into one.
    QTest::newRow("key too long for a name")
        << menu << menuType << Breakage::KeyTooLong << QString() << u"121111"_s;
    QTest::newRow("value out of range")
        << menu << menuType << Breakage::HoldTimeOutOfRange << QString() << u"System file"_s;
    QTest::newRow("model index no number")
        << menu << menuType << Breakage::ModelIndexNoNumber << QString() << u"jx"_s;
    // For the two output folder cases the file name is not compared at all; the problem is
    // expected in the report's outputFolderProblem.
    QTest::newRow("refused output folder")
        << menu << menuType << Breakage::RefusedOutputFolder << QString() << u"source"_s;
    QTest::newRow("output folder is a link")
        << menu << menuType << Breakage::OutputFolderLink << QString() << u"link"_s;
    QTest::newRow("missing tone") << menu << menuType << Breakage::MissingTone << u"SFTONE.wav"_s
                                  << u"SFTONE.wav"_s;
    QTest::newRow("missing segment prompt")
        << segments << segmentType << Breakage::MissingSegmentPrompt << u"W03%%0%%.mp3"_s
        << u"gone.mp3"_s;
    // The fragment is the stored pair of type and value. Type 2 is an extension, as in the 2,7
    // that stands for extension 8 in the segment key test, and 300 lies beyond that list.
    QTest::newRow("key value beyond its list")
        << segments << segmentType << Breakage::KeyValueBeyondList << u"3A%%%%%%.mp3"_s
        << u"2,300"_s;
}

void TestPlanReport::problemsAreReportedWhereMakeStops()
{
    QFETCH(QString, library);
    QFETCH(int, type);
    QFETCH(Breakage, breakage);
    QFETCH(QString, fileName);
    QFETCH(QString, fragment);
    const TemporaryProgramFolder folder(ProgramData::Installed);
    const Installation installation = folder.installation(library);
    const Settings settings(installation);
    // The damage has to be in place before the preview is taken, because the preview, the plan and
    // Make below must all meet the same broken library.
    breakLibrary(folder, settings, breakage);

    const LibraryPreview preview = previewOpenedLibrary(settings, type);
    const QStringList problems = planProblems(preview.plan);
    QVERIFY(preview.report.hasProblems());
    QVERIFY(!problems.isEmpty());
    QVERIFY2(problems.join(u'\n').contains(fragment), qPrintable(problems.join(u'\n')));
    // Every file is still listed, in Make's order, so the user sees the whole set at once.
    QCOMPARE(fileNames(preview.report.rows), fileNames(preview.plan));
    QCOMPARE(fileNames(preview.report.rows), fileNames(openedLibraryPlan(settings, type)));

    // A problem of the output folder concerns the whole set, so it is reported beside the rows and
    // comes first in the list of problems.
    if (breakage == Breakage::RefusedOutputFolder || breakage == Breakage::OutputFolderLink) {
        QCOMPARE(preview.report.outputFolderProblem, problems.first());
    } else {
        // Finding the first marked row is enough: its text must equal the first entry of
        // planProblems, which ties the order of the problems to the order of the rows.
        const auto marked =
            std::find_if(preview.report.rows.cbegin(), preview.report.rows.cend(),
                         [](const PlanReportRow& row) { return !row.problem.isEmpty(); });
        QVERIFY(marked != preview.report.rows.cend());
        QCOMPARE(marked->fileName, fileName);
        QCOMPARE(marked->problem, problems.first());
    }

    // Make stops on the first problem the preview marked, with the same words.
    try {
        // Make is expected to throw here. If it returns, QFAIL records the failure and leaves the
        // test.
        makeInWritingOrder(settings, type);
        QFAIL("Make ran although the preview marked a problem");
    } catch (const Error& error) {
        // The whole text is compared, not just the fragment, so a change to the wording of a
        // problem has to reach the preview and Make alike.
        QCOMPARE(error.description(), problems.first());
    }
}

void TestPlanReport::menuRowsTellWhatTheExchangeDoes()
{
    const TemporaryProgramFolder folder(ProgramData::Installed);
    const Installation installation = folder.installation(u"Default"_s);
    const Settings settings(installation);
    // The report is copied out of the temporary preview, so the row pointers taken below stay
    // valid until the test ends.
    const PlanReport report = previewOpenedLibrary(settings, LibraryType::Default).report;

    const PlanReportRow* sales = rowOf(report, u"11%%%E@@.mp3"_s);
    QVERIFY(sales);
    QCOMPARE(sales->kind, u"Menu"_s);
    QCOMPARE(sales->subject, u"Day menu\\Key #1"_s);
    QCOMPARE(sales->meaning,
             u"Transfer to extension \u203A Extension number \u203A Extension #1"_s);
    QCOMPARE(sales->sourcePath, installation.libraryFolder(u"Default"_s) + u"/src/sales.mp3"_s);
    // The expected text breaks off inside the duration, so the size is fixed to 3.8 KB but the
    // playing time only to its whole seconds.
    QVERIFY2(sales->content.startsWith(u"Copy of sales.mp3 (3.8 KB, 1."_s),
             qPrintable(sales->content));

    const PlanReportRow* noDial = rowOf(report, u"21U%%R1%.mp3"_s);
    QVERIFY(noDial);
    QCOMPARE(noDial->kind, u"No-dial"_s);
    QCOMPARE(noDial->subject, u"Day menu\\Key #2"_s);
    // A no-dial file copies no prompt: its name carries the meaning, and the content column says
    // that the file is empty.
    QCOMPARE(noDial->content, u"Empty marker file"_s);
    QVERIFY2(noDial->meaning.startsWith(u"Replay this menu \u203A "_s),
             qPrintable(noDial->meaning));

    const PlanReportRow* builtIn = rowOf(report, u"L1%%%R0%.mp3"_s);
    QVERIFY(builtIn);
    QVERIFY2(builtIn->content.startsWith(u"Built-in prompt L1.mp3 ("_s),
             qPrintable(builtIn->content));

    const PlanReportRow& system = report.rows.last();
    QCOMPARE(system.kind, u"System"_s);
    // The meaning joins its settings with "; ", so seven parts stand for seven settings. A
    // separator inside one of the texts would upset this count.
    QCOMPARE(system.meaning.split(u"; "_s).size(), 7);
    QVERIFY2(system.meaning.startsWith(u"Wrong entries allowed: 4; While ringing: "_s),
             qPrintable(system.meaning));
}

void TestPlanReport::extensionRowsListTheMembers()
{
    const TemporaryProgramFolder folder(ProgramData::Installed);
    const Installation installation = folder.installation(u"Default"_s);
    const Settings settings(installation);
    settings.WritePbxModel(u"2"_s);
    // Bit n stands for extension n + 1: 85 is binary 10000101, so bits 0, 2 and 7 give extensions
    // 1, 3 and 8.
    settings.WriteSysValue(u"extGroup0"_s, u"85"_s); // 1, 3 and 8
    settings.WriteSysValue(u"extGroup1"_s, u"00"_s);
    settings.WriteSysValue(u"coRingExt01"_s, u"81"_s); // line 2 by day: 1 and 8
    const PlanReport report = previewOpenedLibrary(settings, LibraryType::Default).report;

    const qsizetype groupRow = report.rows.size() - 5;
    QCOMPARE(report.rows.at(groupRow).kind, u"Extension groups"_s);
    QCOMPARE(report.rows.at(groupRow).meaning,
             u"Group 1: extensions 1, 3, 8; Group 2: extensions none"_s);
    QCOMPARE(report.rows.at(groupRow + 2).kind, u"Ring extensions"_s);
    // The day half is the 81 written above. The night half is not set by this test; 1, 2 is how
    // the value 03 reads.
    QCOMPARE(report.rows.at(groupRow + 2).meaning, u"Outside line 2: Day 1, 8; Night 1, 2"_s);
}

void TestPlanReport::segmentKeyRowsTellTypeAndValue()
{
    const TemporaryProgramFolder folder(ProgramData::Installed);
    const Installation installation = folder.installation(u"MultiSegment"_s);
    const Settings settings(installation);
    const PlanReport report = previewOpenedLibrary(settings, LibraryType::MultiSegment).report;

    const PlanReportRow* greeting = rowOf(report, u"A%%%%G%%.mp3"_s);
    QVERIFY(greeting);
    QCOMPARE(greeting->subject, u"Greeting (menu A)"_s);
    QVERIFY(greeting->content.startsWith(u"Copy of greeting.mp3 ("_s));

    const PlanReportRow* busyCopy = rowOf(report, u"W04%%0%%.mp3"_s);
    QVERIFY(busyCopy);
    QCOMPARE(busyCopy->subject, u"Busy prompt"_s);

    // ogm0_9 = 2,7: key 9 of the greeting's section rings extension 8.
    const auto key9 =
        std::find_if(report.rows.cbegin(), report.rows.cend(),
                     [](const PlanReportRow& row) { return row.fileName.startsWith(u"9A"_s); });
    QVERIFY(key9 != report.rows.cend());
    QCOMPARE(key9->kind, u"Key"_s);
    QCOMPARE(key9->subject, u"Key 9 \u00B7 Greeting (menu A)"_s);
    // The stored value counts from zero, so the 7 in 2,7 is shown as extension 8.
    QCOMPARE(key9->meaning, u"Extension: 8"_s);
}

void TestPlanReport::chineseTexts()
{
    const TemporaryProgramFolder folder(ProgramData::Installed);
    // The second argument picks the interface language, here Simplified Chinese. It changes the
    // texts of the rows but not the file names, so the sales row is found under the same name as
    // in English.
    const Installation installation = folder.installation(u"Default"_s, 1);
    const Settings settings(installation);
    const PlanReport report = previewOpenedLibrary(settings, LibraryType::Default).report;
    QCOMPARE(report.rows.first().kind, u"提示音"_s);
    const PlanReportRow* sales = rowOf(report, u"11%%%E@@.mp3"_s);
    QVERIFY(sales);
    QCOMPARE(sales->kind, u"菜单"_s);
    QVERIFY2(sales->content.startsWith(u"复制自 sales.mp3"_s), qPrintable(sales->content));
}

void TestPlanReport::byteSizes_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    // The largest size still shown in bytes; one more byte switches to KB, as the next row shows.
    QTest::newRow("bytes") << qint64(1023) << u"1023 B"_s;
    QTest::newRow("one KB") << qint64(1024) << u"1.0 KB"_s;
    // 13032 / 1024 is 12.727, shown with one decimal. MB gets two: 1572864 / 1048576 is exactly
    // 1.50.
    QTest::newRow("KB") << qint64(13032) << u"12.7 KB"_s;
    QTest::newRow("MB") << qint64(1572864) << u"1.50 MB"_s;
}

void TestPlanReport::byteSizes()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(byteSizeText(bytes), text);
}

QTEST_GUILESS_MAIN(TestPlanReport)
#include "tst_planreport.moc"
