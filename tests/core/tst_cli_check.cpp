// ivrdesk-cli check and diagram, run as the installer runs them.
#include "catalogue/catalogue.h"
#include "settings/profilestore.h"
#include "settings/settings.h"
#include "support/brokenlibrary.h"
#include "support/clirun.h"
#include "support/programfolder.h"
#include "voiceset/openedlibraryplan.h"
#include "voiceset/planreport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QXmlStreamReader>

using namespace Qt::Literals::StringLiterals;
using namespace ivr;
using namespace ivr::test;

namespace {

// Takes the program folder first. relativeHomeIsTakenFromTheWorkingFolder calls ivr::test::runCli
// by its full name instead, because it has to pass its own --home and working folder.
CliResult runCli(const TemporaryProgramFolder& home, const QStringList& arguments)
{
    return runCliAt(home.path(), arguments);
}

} // namespace

// Each test unpacks a program folder of its own, runs the CLI on it and compares exit code,
// standard output and standard error. The codes expected here are 0 for success, 1 for a request
// that was understood but failed or found problems, and 2 for a command line refused as such.
class TestCliCheck : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init before each test function and again before each data row. The store is
    // shared by the whole test process, so without the clearing a row could see what an earlier
    // row's folder left in it.
    void init() { ProfileStore::shared().clear(); }

    void deliveredLibrariesPassSilently_data();
    void deliveredLibrariesPassSilently();
    void everyProblemOneALine_data();
    void everyProblemOneALine();
    void unknownLibrary();
    void relativeHomeIsTakenFromTheWorkingFolder_data();
    void relativeHomeIsTakenFromTheWorkingFolder();
    void diagramWritesSvg_data();
    void diagramWritesSvg();
    void diagramRefusals_data();
    void diagramRefusals();
    void diagramReplacesOnlyWhenToldAndWritesToStandardOutput();
};

void TestCliCheck::deliveredLibrariesPassSilently_data()
{
    QTest::addColumn<QStringList>("arguments");
    // Names no library, so check has to settle on one itself; the other rows name theirs.
    QTest::newRow("current library") << QStringList{u"check"_s};
    QTest::newRow("default") << QStringList{u"check"_s, u"--library"_s, u"Default"_s};
    QTest::newRow("multi-segment") << QStringList{u"check"_s, u"--library"_s, u"MultiSegment"_s};
    QTest::newRow("library before the verb")
        << QStringList{u"--library"_s, u"MultiSegment"_s, u"check"_s};
}

void TestCliCheck::deliveredLibrariesPassSilently()
{
    QFETCH(QStringList, arguments);
    const TemporaryProgramFolder home(ProgramData::Installed);
    const CliResult result = runCli(home, arguments);
    // The streams are compared before the exit code: QCOMPARE leaves the function at the first
    // mismatch, so a failure shows the message the CLI printed rather than a bare number.
    QCOMPARE(result.err, QString());
    QCOMPARE(result.out, QString());
    QCOMPARE(result.exitCode, 0);
}

void TestCliCheck::everyProblemOneALine_data()
{
    QTest::addColumn<QString>("library");
    QTest::addColumn<Breakage>("breakage");
    // Number of problem lines expected once warnings are taken out. It belongs to the breakage:
    // the missing segment prompt yields 2 lines, "several" yields 3 and the other rows 1.
    QTest::addColumn<int>("lines");
    // Text that has to occur somewhere in the output. For "several" it names just one of the three
    // problems; the comparison with planProblems covers the rest.
    QTest::addColumn<QString>("fragment");

    const QString menu = u"Default"_s;
    QTest::newRow("missing prompt") << menu << Breakage::MissingPrompt << 1 << u"sales.mp3"_s;
    QTest::newRow("key too long") << menu << Breakage::KeyTooLong << 1 << u"121111"_s;
    QTest::newRow("value out of range") << menu << Breakage::HoldTimeOutOfRange << 1 << u"99999"_s;
    QTest::newRow("model index") << menu << Breakage::ModelIndexNoNumber << 1 << u"jx"_s;
    QTest::newRow("refused output folder")
        << menu << Breakage::RefusedOutputFolder << 1 << u"source"_s;
    QTest::newRow("output folder is a link")
        << menu << Breakage::OutputFolderLink << 1 << u"link"_s;
    QTest::newRow("missing tone") << menu << Breakage::MissingTone << 1 << u"SFTONE.wav"_s;
    QTest::newRow("several") << menu << Breakage::Several << 3 << u"night.mp3"_s;
    const QString segments = u"MultiSegment"_s;
    QTest::newRow("missing segment prompt")
        << segments << Breakage::MissingSegmentPrompt << 2 << u"gone.mp3"_s;
    QTest::newRow("key value beyond its list")
        << segments << Breakage::KeyValueBeyondList << 1 << u"2,300"_s;
}

void TestCliCheck::everyProblemOneALine()
{
    QFETCH(QString, library);
    QFETCH(Breakage, breakage);
    QFETCH(int, lines);
    QFETCH(QString, fragment);
    const TemporaryProgramFolder home(ProgramData::Installed);
    const Installation installation = home.installation(library);
    // Made before the breakage because breakLibrary works through it, and used again below to
    // build the plan that the printed lines are compared with.
    const Settings settings(installation);
    breakLibrary(home, settings, breakage);
    // Something an earlier Make left behind: check must not touch it.
    home.writeFile(library == u"Default"_s ? u"Default/RAZUDUZU/9A%%%E%%.mp3"_s
                                           : u"ogm/RAZUDUZU/9A%%%E%%.mp3"_s,
                   "old");

    const CliResult result = runCli(home, {u"check"_s, u"--library"_s, library});
    // Problems are the result check was asked for, so they go to standard output and standard
    // error stays empty; the exit code 1 alone tells a script that something was found.
    QCOMPARE(result.exitCode, 1);
    QCOMPARE(result.err, QString());
    // Has to hold before chopped(1) below, which removes exactly this newline. "a\nb\n" then
    // splits into two entries; with the newline left in, split would add an empty third and the
    // count would be off by one.
    QVERIFY(result.out.endsWith(u'\n'));
    // Warnings about meaning follow the problems (a new menu has no prompt yet); here only the
    // problems count.
    QStringList printed = result.out.chopped(1).split(u'\n');
    printed.removeIf([](const QString& line) { return line.startsWith(u"warning: "_s); });
    QCOMPARE(printed.size(), lines);
    QVERIFY2(result.out.contains(fragment), qPrintable(result.out));

    // The same problems, in the same order, as the preview marks.
    ProfileStore::shared().clear();
    // Any name but Default counts as multi-segment here, which holds as long as the data rows use
    // just these two libraries.
    const int type = library == u"Default"_s ? LibraryType::Default : LibraryType::MultiSegment;
    // Comparing the lists checks wording and order as well as number, so the CLI and the plan
    // built in this process cannot drift apart unnoticed.
    QCOMPARE(printed, planProblems(openedLibraryPlan(settings, type)));
    QVERIFY(
        QFileInfo::exists(home.filePath(library == u"Default"_s ? u"Default/RAZUDUZU/9A%%%E%%.mp3"_s
                                                                : u"ogm/RAZUDUZU/9A%%%E%%.mp3"_s)));
}

// The command line is well formed and just the name is not found, hence exit code 1 and not 2,
// with the name repeated on standard error.
void TestCliCheck::unknownLibrary()
{
    const TemporaryProgramFolder home(ProgramData::Installed);
    const CliResult result = runCli(home, {u"check"_s, u"--library"_s, u"Nowhere"_s});
    QCOMPARE(result.exitCode, 1);
    QCOMPARE(result.out, QString());
    QVERIFY2(result.err.contains(u"Nowhere"_s), qPrintable(result.err));
}

void TestCliCheck::relativeHomeIsTakenFromTheWorkingFolder_data()
{
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("workingFolder"); // below the program folder
    QTest::newRow("inside the unpacked program folder") << u"."_s << QString();
    QTest::newRow("with a trailing separator") << u"./"_s << QString();
    // Default/src lies two levels below the program folder, so "../.." leads back to it.
    QTest::newRow("from a folder below") << u"../.."_s << u"Default/src"_s;
}

// Every folder the library names is then a full path, as the output folder check demands.
void TestCliCheck::relativeHomeIsTakenFromTheWorkingFolder()
{
    QFETCH(QString, home);
    QFETCH(QString, workingFolder);
    const TemporaryProgramFolder folder(ProgramData::Installed);
    const CliResult result = ivr::test::runCli({u"--home"_s, home, u"check"_s}, cliEnvironment(),
                                               folder.filePath(workingFolder));
    QCOMPARE(result.err, QString());
    QCOMPARE(result.out, QString());
    QCOMPARE(result.exitCode, 0);
}

void TestCliCheck::diagramWritesSvg_data()
{
    // The options stand before the verb diagram when the command line is put together, so the code
    // page is also tried in that position.
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("rootCaption");
    QTest::newRow("English") << QStringList{u"--codepage"_s, u"1252"_s} << u"Call flow: Default"_s
                             << u"Day menu"_s;
    QTest::newRow("Chinese") << QStringList{u"--codepage"_s, u"936"_s} << u"呼叫流程： Default"_s
                             << u"白天菜单"_s;
}

void TestCliCheck::diagramWritesSvg()
{
    QFETCH(QStringList, options);
    QFETCH(QString, heading);
    QFETCH(QString, rootCaption);
    const TemporaryProgramFolder home(ProgramData::Installed);
    const QString svgPath = home.filePath(u"flow.svg"_s);
    const CliResult result = runCli(home, options + QStringList{u"diagram"_s, u"--out"_s, svgPath});
    QCOMPARE(result.err, QString());
    QCOMPARE(result.exitCode, 0);

    QFile file(svgPath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Reading the picture to its end proves it well-formed XML and gathers the text elements in
    // document order, which is why the heading can be expected as the first one.
    QXmlStreamReader reader(&file);
    QStringList texts;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == u"text"_s)
            texts << reader.readElementText();
    }
    // atEnd() is also true after a parse error, so the loop alone cannot tell a complete document
    // from a broken one.
    QVERIFY2(!reader.hasError(), qPrintable(reader.errorString()));
    QCOMPARE(texts.first(), heading);
    QVERIFY2(texts.contains(rootCaption), qPrintable(texts.join(u" | "_s)));
}

void TestCliCheck::diagramRefusals_data()
{
    // "@" stands for the program folder, whose path is not known until the test itself has created
    // it.
    QTest::addColumn<QStringList>("arguments");
    // 2 where the command line itself is refused (no --out, a name not ending in .svg), 1 where it
    // is fine but cannot be carried out.
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("fragment");
    QTest::newRow("multi-segment library")
        << QStringList{u"diagram"_s, u"--library"_s, u"MultiSegment"_s, u"--out"_s, u"@/f.svg"_s}
        << 1 << u"multi-segment"_s;
    QTest::newRow("no --out") << QStringList{u"diagram"_s} << 2 << u"--out"_s;
    QTest::newRow("folder missing")
        << QStringList{u"diagram"_s, u"--out"_s, u"@/missing/f.svg"_s} << 1 << u"missing/f.svg"_s;
    QTest::newRow("a name that is no SVG")
        << QStringList{u"diagram"_s, u"--out"_s, u"@/flow.png"_s} << 2 << u".svg"_s;
    QTest::newRow("an existing file without --force")
        << QStringList{u"diagram"_s, u"--out"_s, u"@/taken.svg"_s} << 1 << u"taken.svg"_s;
}

void TestCliCheck::diagramRefusals()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, fragment);
    const TemporaryProgramFolder home(ProgramData::Installed);
    // Put there for each row, not just the one that names it, so the last comparison can show that
    // no refusal touches it.
    home.writeFile(u"taken.svg"_s, "mine");
    for (QString& argument : arguments)
        argument.replace(u"@"_s, home.path());
    const CliResult result = runCli(home, arguments);
    QCOMPARE(result.exitCode, exitCode);
    QVERIFY2(result.err.contains(fragment), qPrintable(result.err));
    // A refused run leaves no picture behind, whether the refusal came from the library, the name
    // or the existing file.
    QVERIFY(!QFileInfo::exists(home.filePath(u"f.svg"_s)));
    QVERIFY(!QFileInfo::exists(home.filePath(u"flow.png"_s)));
    QCOMPARE(home.readFile(u"taken.svg"_s), QByteArray("mine"));
}

// --force replaces an existing picture; "-" writes it to standard output and no file "-".
void TestCliCheck::diagramReplacesOnlyWhenToldAndWritesToStandardOutput()
{
    const TemporaryProgramFolder home(ProgramData::Installed);
    home.writeFile(u"taken.svg"_s, "mine");
    CliResult result =
        runCli(home, {u"diagram"_s, u"--force"_s, u"--out"_s, home.filePath(u"taken.svg"_s)});
    QCOMPARE(result.exitCode, 0);
    // Kept as the reference for the second run: the picture sent to standard output has to equal
    // the one written to the file.
    const QByteArray picture = home.readFile(u"taken.svg"_s);
    QVERIFY(picture.contains("<svg"));
    // No --force here, as there is no file to replace; "--out=-" also tries the spelling with "=".
    result = runCli(home, {u"diagram"_s, u"--out=-"_s});
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.out.toUtf8(), picture);
    QVERIFY(!QFileInfo::exists(home.filePath(u"-"_s)));
}

// Runs on a QCoreApplication, so no display is needed. The moc include below is required because
// the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestCliCheck)
#include "tst_cli_check.moc"
