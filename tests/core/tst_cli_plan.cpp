// plan and make of ivrdesk-cli on copies of the delivered program folder: the real executable
// against the same core calls in this process.

#include "catalogue/catalogue.h"
#include "settings/installation.h"
#include "settings/profilestore.h"
#include "settings/settings.h"
#include "support/clirun.h"
#include "support/programfolder.h"
#include "support/treedigest.h"
#include "voiceset/menumake.h"
#include "voiceset/openedlibraryplan.h"
#include "voiceset/segmentmake.h"
#include "voiceset/voicesetwriter.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace ivr;
using ivr::test::CliResult;
using ivr::test::ProgramData;
using ivr::test::runCliAt;
using ivr::test::TemporaryProgramFolder;
using ivr::test::treeDigest;

namespace {

// The lines plan prints for the entries before the first problem.
QString planLines(const VoiceSetPlan& plan)
{
    // An output folder problem outranks the entries: the result is empty even where the entries
    // themselves have no problem, which matches the empty output that
    // refusedOutputFolderTouchesNothing expects of plan.
    QString lines;
    if (!plan.outputFolderProblem.isEmpty())
        return lines;
    for (const VoiceSetEntry& entry : plan.entries) {
        // The loop ends here and does not skip: with entries A, B and C and a problem in B, A
        // alone has its line, though C could be made.
        if (!entry.problem.isEmpty())
            break;
        // Three fields with tabs between them. An entry without a source keeps its third field as
        // "-", so each line splits into the same number of columns.
        lines += entry.fileName + u'\t' + (entry.isCopy() ? u"copy"_s : u"empty"_s) + u'\t' +
                 (entry.isCopy() ? entry.sourcePath : u"-"_s) + u'\n';
    }
    return lines;
}

// Sorted because the plan has its own order while folderNames lists by name. A file name planned
// twice stays twice in this list, and the comparison with the folder then fails.
QStringList sortedNames(const VoiceSetPlan& plan)
{
    QStringList names;
    for (const VoiceSetEntry& entry : plan.entries)
        names.append(entry.fileName);
    names.sort();
    return names;
}

// Hidden files count too, so a leftover whose name starts with a dot makes the comparison fail.
// Subfolders are left out, and a folder that does not exist gives an empty list.
QStringList folderNames(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// A library without a type in the catalogue becomes -1, which the caller must check for before it
// plans with the value.
int libraryType(const Installation& installation, const QString& name)
{
    return Catalogue(installation.cataloguePath()).GetLibraryType(name).value_or(-1);
}

} // namespace

// Each test works on a temporary program folder of its own and changes it freely. The plan made in
// this process is the expected value, and the executable run on the same folder has to agree with
// it in output, errors and exit code.
class TestCliPlan : public QObject
{
    Q_OBJECT

private slots:
    void planAndMakeAgreeOnDeliveredLibraries_data()
    {
        QTest::addColumn<QStringList>("libraryArguments");
        QTest::addColumn<QString>("library");
        // Without --library the run has to pick Default by itself, so this row also depends on
        // which library the delivered folder has as its current one.
        QTest::newRow("current library") << QStringList() << u"Default"_s;
        QTest::newRow("menu library named after the verb")
            << QStringList{u"--library"_s, u"Default"_s} << u"Default"_s;
        QTest::newRow("multi-segment library")
            << QStringList{u"--library"_s, u"MultiSegment"_s} << u"MultiSegment"_s;
    }
    // The order matters: the expected plan comes first, then plan runs while the old file is
    // there, then make replaces the folder's content, and last the set is written again from this
    // process to compare the sizes.
    void planAndMakeAgreeOnDeliveredLibraries()
    {
        QFETCH(QStringList, libraryArguments);
        QFETCH(QString, library);
        TemporaryProgramFolder folder(ProgramData::Installed);
        const Installation installation = folder.installation(library);
        const Settings settings(installation);
        const int type = libraryType(installation, library);
        QVERIFY(type >= 0);
        const VoiceSetPlan plan = openedLibraryPlan(settings, type);
        QCOMPARE(plan.firstProblem(), QString());
        // With more than one copy the expected lines cannot be empty or a single line, so the
        // comparison with the output of plan has something to tell apart.
        QVERIFY(plan.copyCount() > 1);

        // A file of an earlier run: plan leaves it, make removes it.
        QVERIFY(QDir().mkpath(plan.outputFolder));
        // The helper is given a path relative to the program folder, while the plan's output
        // folder has to be converted to one first.
        folder.writeFile(
            QDir(folder.path()).relativeFilePath(plan.outputFolder) + u"/9A%%%E%%.mp3"_s, "old");

        const CliResult planned =
            runCliAt(folder.path(), QStringList{u"plan"_s} + libraryArguments);
        QCOMPARE(planned.err, QString());
        QCOMPARE(planned.exitCode, 0);
        QCOMPARE(planned.out, planLines(plan));
        QCOMPARE(folderNames(plan.outputFolder), QStringList{u"9A%%%E%%.mp3"_s});

        const CliResult made = runCliAt(folder.path(), QStringList{u"make"_s} + libraryArguments);
        QCOMPARE(made.err, QString());
        QCOMPARE(made.exitCode, 0);
        // Equal lists prove two things at once: the old file is gone and each planned entry has
        // its file, the empty ones included.
        QCOMPARE(folderNames(plan.outputFolder), sortedNames(plan));

        // The same Make in this process writes the same files and reports the same size.
        QVERIFY(QDir(plan.outputFolder).removeRecursively());
        // The folder was removed just before, so the files found at the end come from this call
        // and not from the run of make. The returned size is what the executable must have
        // printed.
        const qint32 bytes = writeVoiceSet(plan);
        const QString summary = type == LibraryType::MultiSegment
                                    ? segmentMakeSummary(installation, bytes)
                                    : menuMakeSummary(installation, bytes);
        // The editor's summary, then where the set went, how many files and bytes, how long.
        QVERIFY2(made.out.startsWith(summary + u'\n'), qPrintable(made.out));
        QVERIFY(made.out.contains(u"MB"_s));
        // The check of the summary above keeps this slice in range. Four lines that each end in a
        // newline split into five parts, the last one empty, hence the size of 5 and the empty
        // facts[4].
        const QStringList facts = made.out.sliced(summary.size() + 1).split(u'\n');
        QCOMPARE(facts.size(), 5);
        QCOMPARE(facts[0], u"Output folder: "_s + plan.outputFolder);
        QCOMPARE(facts[1], u"Files: %1"_s.arg(plan.entries.size()));
        QCOMPARE(facts[2], u"Bytes: %1"_s.arg(bytes));
        // The time differs from run to run, so its form is checked and not its value.
        QVERIFY2(QRegularExpression(u"^Time: \\d+ ms$"_s).match(facts[3]).hasMatch(),
                 qPrintable(facts[3]));
        QCOMPARE(facts[4], QString());
        QCOMPARE(folderNames(plan.outputFolder), sortedNames(plan));
    }

    // One entry names a file that is not there. plan still prints the lines before it and make
    // prints none, but both end with the same error and exit code 1.
    void stopsWhereMakeWouldStop()
    {
        TemporaryProgramFolder folder(ProgramData::Installed);
        const Installation installation = folder.installation(u"Default"_s);
        const Settings settings(installation);
        settings.WriteFileNameValue(u"12"_s, u"vanished.mp3"_s);
        // The store is shared by the whole process, so it is emptied between the write and the
        // plan. The executable is a process of its own and can know the new value only from the
        // files of the folder.
        ProfileStore::shared().clear();
        const VoiceSetPlan plan = openedLibraryPlan(settings, LibraryType::Default);
        QVERIFY(plan.firstProblem().contains(u"vanished.mp3"_s));
        const QString linesBefore = planLines(plan);
        // At least two lines must come before the problem, or the partial output of plan would not
        // really be tested.
        QVERIFY(linesBefore.count(u'\n') > 1);
        // Taken after the setting is written and before either run, so that a difference at the
        // end can come only from the executable.
        const QStringList before = treeDigest(folder.path());

        const CliResult planned = runCliAt(folder.path(), {u"plan"_s});
        QCOMPARE(planned.exitCode, 1);
        QCOMPARE(planned.out, linesBefore);
        QCOMPARE(planned.err, u"ivrdesk-cli: "_s + plan.firstProblem() + u'\n');

        const CliResult made = runCliAt(folder.path(), {u"make"_s});
        QCOMPARE(made.exitCode, 1);
        QCOMPARE(made.out, QString());
        QCOMPARE(made.err, planned.err);
        // Make checks its whole plan first: it writes nothing.
        QCOMPARE(treeDigest(folder.path()), before);
    }

    // The output folder is set to the program folder itself. Since make removes old files from its
    // output folder, it has to refuse this one before it clears anything.
    void refusedOutputFolderTouchesNothing()
    {
        TemporaryProgramFolder folder(ProgramData::Installed);
        const Installation installation = folder.installation(u"Default"_s);
        const Settings settings(installation);
        settings.WriteFilePath(1, folder.path());
        ProfileStore::shared().clear();

        for (const QString& verb : {u"plan"_s, u"make"_s}) {
            const CliResult run = runCliAt(folder.path(), {verb});
            QCOMPARE(run.exitCode, 1);
            QCOMPARE(run.out, QString());
            QVERIFY2(run.err.contains(u"program folder"_s), qPrintable(run.err));
        }
        // A file of the program's own data must still be there after both verbs have run.
        QVERIFY(QFileInfo::exists(folder.filePath(u"config/kvt.mdb"_s)));
    }

    // Exit code 1 stands for a well-formed command whose library does not exist, 2 for a command
    // line that cannot be understood.
    void refusesUnknownLibrariesAndArguments_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("errorMentions");
        QTest::newRow("unknown library to plan")
            << QStringList{u"plan"_s, u"--library"_s, u"Nowhere"_s} << 1 << u"\"Nowhere\""_s;
        QTest::newRow("unknown library to make")
            << QStringList{u"make"_s, u"--library"_s, u"Nowhere"_s} << 1 << u"\"Nowhere\""_s;
        QTest::newRow("unknown library before the verb")
            << QStringList{u"--library"_s, u"Nowhere"_s, u"plan"_s} << 1 << u"\"Nowhere\""_s;
        QTest::newRow("library name missing")
            << QStringList{u"plan"_s, u"--library"_s} << 2 << u"--library"_s;
        QTest::newRow("stray argument") << QStringList{u"make"_s, u"now"_s} << 2 << u"now"_s;
    }
    void refusesUnknownLibrariesAndArguments()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, errorMentions);
        TemporaryProgramFolder folder(ProgramData::Installed);
        // Put there before the run: a refused command may neither remove this file nor add another
        // beside it.
        folder.writeFile(u"Default/RAZUDUZU/old.mp3"_s, "old");
        const CliResult run = runCliAt(folder.path(), arguments);
        QCOMPARE(run.exitCode, exitCode);
        QCOMPARE(run.out, QString());
        QVERIFY2(run.err.contains(errorMentions), qPrintable(run.err));
        QCOMPARE(folderNames(folder.filePath(u"Default/RAZUDUZU"_s)), QStringList{u"old.mp3"_s});
    }
};

QTEST_GUILESS_MAIN(TestCliPlan)
#include "tst_cli_plan.moc"
