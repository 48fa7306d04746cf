// new, use, set-output and set-source of ivrdesk-cli: the library flows of the window from the
// command line, with their refusals, and new killed at any moment.

#include "support/clirun.h"
#include "support/programfolder.h"
#include "support/treedigest.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using ivr::test::CliResult;
using ivr::test::killCliAt;
using ivr::test::ProgramData;
using ivr::test::runCliAt;
using ivr::test::TemporaryProgramFolder;
using ivr::test::treeDigest;

// Runs the ivrdesk-cli program against temporary copies of the installed program folder and judges
// it from outside: by exit code, output, error text, the files left behind and what later commands
// report. Each test builds its own folder, so nothing carries over between tests or data rows. The
// refusal tests driven by data rows compare a digest of the whole folder before and after, so a
// refusal that writes anything fails. The kill test is the exception in reusing one folder over
// many rounds, and it has to undo each round itself before the next begins.
class TestCliLibraryVerbs : public QObject
{
    Q_OBJECT

private slots:
    void newMakesAListedLibraryOfTheModel()
    {
        TemporaryProgramFolder folder(ProgramData::Installed);
        const CliResult made = runCliAt(folder.path(), {u"new"_s, u"Shop"_s, u"--model"_s, u"0"_s});
        // A failed comparison ends the test, so comparing the error text first puts the program's
        // own message in the log rather than a bare exit code.
        QCOMPARE(made.err, QString());
        QCOMPARE(made.exitCode, 0);
        QCOMPARE(made.out, u"Shop\n"_s);
        QVERIFY(runCliAt(folder.path(), {u"libraries"_s}).outLines().contains(u"Shop"_s));
        // The template's settings with the code page recorded, and the two folders.
        QVERIFY(folder.readFile(u"Shop/config.ini"_s).contains("CodePage"));
        QVERIFY(QFileInfo(folder.filePath(u"Shop/src"_s)).isDir());
        QVERIFY(QFileInfo(folder.filePath(u"Shop/RAZUDUZU"_s)).isDir());
        QCOMPARE(runCliAt(folder.path(), {u"plan"_s, u"--library"_s, u"Shop"_s}).exitCode, 0);
        // The current library stays.
        QCOMPARE(runCliAt(folder.path(), {u"plan"_s}).out,
                 runCliAt(folder.path(), {u"plan"_s, u"--library=Default"_s}).out);
        QVERIFY(folder.stagingLeftovers().isEmpty());
    }

    void newRefusesWhatTheWindowRefuses_data()
    {
        // The rows below must give their values in this column order, and the fetches must use the
        // same types. The message is only a fragment looked for in the error text.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        // Exit code 1 stands for a complete command that is refused, 2 for a command that lacks a
        // required argument.
        QTest::newRow("name taken by a library")
            << QStringList{u"new"_s, u"Default"_s, u"--model=0"_s} << 1 << u"exists"_s;
        QTest::newRow("name taken by a folder of the program")
            << QStringList{u"new"_s, u"config"_s, u"--model=0"_s} << 1 << u"exists"_s;
        QTest::newRow("name that is no folder name")
            << QStringList{u"new"_s, u"a/b"_s, u"--model=0"_s} << 1 << u"valid"_s;
        QTest::newRow("model that is not offered")
            << QStringList{u"new"_s, u"Shop"_s, u"--model=999"_s} << 1 << u"no PBX model 999"_s;
        QTest::newRow("no model") << QStringList{u"new"_s, u"Shop"_s} << 2 << u"--model"_s;
        QTest::newRow("no name") << QStringList{u"new"_s, u"--model=0"_s} << 2 << u"name"_s;
    }

    void newRefusesWhatTheWindowRefuses()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        TemporaryProgramFolder folder(ProgramData::Installed);
        const QStringList before = treeDigest(folder.path());
        const CliResult result = runCliAt(folder.path(), arguments);
        QCOMPARE(result.exitCode, exitCode);
        // Case is ignored so that a fragment such as "name" also matches at the start of a
        // sentence.
        QVERIFY2(result.err.contains(message, Qt::CaseInsensitive), qPrintable(result.err));
        QCOMPARE(treeDigest(folder.path()), before);
    }

    // Killed at any moment, new leaves no library or the whole one, and nothing else.
    void newKilledLeavesNoneOrAWholeLibrary()
    {
        TemporaryProgramFolder folder(ProgramData::Installed);
        // Paths for which this returns true stay out of the digest. They are what a killed run may
        // rightly change: the new library, import folders and the catalogue, whose rows change
        // when a library is added.
        const auto others = [](const QString& path) {
            return path == u"Shop"_s || path.startsWith(u".import"_s) ||
                   path.startsWith(u"config/kvt.mdb"_s);
        };
        // Taken once, before the first kill, so every round is measured against the delivered
        // state and leftovers cannot add up unseen.
        const QStringList before = treeDigest(folder.path(), others);
        int whole = 0;
        for (int round = 0; round < 24; ++round) {
            // The upper bound is exclusive, so delays run from 5 to 119 milliseconds. They differ
            // from run to run, and a failure may need several runs to show again.
            const int delay = QRandomGenerator::global()->bounded(5, 120);
            // The result is ignored on purpose: a run that finishes before the kill is a valid
            // round too and must leave the whole library.
            killCliAt(folder.path(), {u"new"_s, u"Shop"_s, u"--model"_s, u"0"_s}, delay);
            // The next new takes away what a killed one left unlisted.
            const CliResult next =
                runCliAt(folder.path(), {u"new"_s, u"Next"_s, u"--model"_s, u"0"_s});
            QCOMPARE(next.exitCode, 0);
            QVERIFY(folder.stagingLeftovers().isEmpty());
            // The list decides which state is demanded. A listed library must open and have
            // complete settings, an unlisted one must have no folder, so a row without its folder
            // fails as surely as a folder without its row.
            const bool listed =
                runCliAt(folder.path(), {u"libraries"_s}).outLines().contains(u"Shop"_s);
            if (listed) {
                ++whole;
                QCOMPARE(runCliAt(folder.path(), {u"plan"_s, u"--library=Shop"_s}).exitCode, 0);
                QVERIFY(folder.readFile(u"Shop/config.ini"_s).contains("CodePage"));
            } else {
                QVERIFY2(!QFileInfo::exists(folder.filePath(u"Shop"_s)), "a folder unlisted");
            }
            // Next joins the excluded paths here because the second new has just made it.
            QCOMPARE(
                treeDigest(folder.path(),
                           [&](const QString& path) { return others(path) || path == u"Next"_s; }),
                before);
            // Back to the start for the next round.
            QVERIFY(QDir(folder.filePath(u"Shop"_s)).removeRecursively());
            // Removing a folder that is not there also succeeds, which the line above relies on
            // when the kill left no Shop.
            QVERIFY(QDir(folder.filePath(u"Next"_s)).removeRecursively());
            // The rows must go along with the folders, or the next round would find the names Shop
            // and Next already taken.
            restoreCatalogue(folder);
        }
        // Reported but not checked, since the number depends on the machine's speed. The 24
        // repeats the loop's bound and must change with it.
        qInfo("%d of 24 kills left the whole library", whole);
    }

    void useMakesALibraryCurrent()
    {
        TemporaryProgramFolder folder(ProgramData::Installed);
        QCOMPARE(runCliAt(folder.path(), {u"use"_s, u"MultiSegment"_s}).exitCode, 0);
        // Without --library, plan works on the current library, so equal output shows which one
        // that is.
        QCOMPARE(runCliAt(folder.path(), {u"plan"_s}).out,
                 runCliAt(folder.path(), {u"plan"_s, u"--library"_s, u"MultiSegment"_s}).out);
        const CliResult refused = runCliAt(folder.path(), {u"use"_s, u"Nothing"_s});
        QCOMPARE(refused.exitCode, 1);
        QVERIFY2(refused.err.contains(u"not in the catalogue"_s), qPrintable(refused.err));
        QCOMPARE(runCliAt(folder.path(), {u"plan"_s}).out,
                 runCliAt(folder.path(), {u"plan"_s, u"--library"_s, u"MultiSegment"_s}).out);
    }

    void setOutputIsWhereMakeWrites()
    {
        TemporaryProgramFolder folder(ProgramData::Installed);
        QTemporaryDir stick;
        // Only the parent exists at this point. That is enough for set-output, whereas a missing
        // parent is refused in the rows further down.
        const QString output = stick.filePath(u"RAZUDUZU"_s);
        CliResult result = runCliAt(folder.path(), {u"set-output"_s, output});
        QCOMPARE(result.err, QString());
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(result.out, output + u'\n');
        result = runCliAt(folder.path(), {u"make"_s});
        QCOMPARE(result.exitCode, 0);
        QVERIFY2(result.out.contains(u"Output folder: "_s + output + u'\n'),
                 qPrintable(result.out));
        QVERIFY(!QDir(output).isEmpty());
    }

    void setOutputRefusesWhatMakeMustNotReplace_data()
    {
        QTest::addColumn<QString>("folder"); // below the program folder; "/" for the root
        QTest::addColumn<QStringList>("more");
        QTest::newRow("the program folder") << u"."_s << QStringList();
        QTest::newRow("a library's folder") << u"Default"_s << QStringList();
        QTest::newRow("its source folder") << u"Default/src"_s << QStringList();
        QTest::newRow("the config folder") << u"config"_s << QStringList();
        QTest::newRow("the root") << u"/"_s << QStringList();
        QTest::newRow("parent missing") << u"none/RAZUDUZU"_s << QStringList();
        // The parent of "out" exists, so here it is the kind of library that is refused, not the
        // place: multi-segment libraries share one set.
        QTest::newRow("a multi-segment library")
            << u"out"_s << QStringList{u"--library"_s, u"MultiSegment"_s};
    }

    void setOutputRefusesWhatMakeMustNotReplace()
    {
        QFETCH(QString, folder);
        QFETCH(QStringList, more);
        TemporaryProgramFolder program(ProgramData::Installed);
        // The root is passed as it stands, because joined to the program folder it would no longer
        // be the root.
        const QString path = folder == u"/"_s ? folder : program.filePath(folder);
        const QStringList before = treeDigest(program.path());
        const CliResult result =
            runCliAt(program.path(), QStringList{u"set-output"_s, path} + more);
        QCOMPARE(result.exitCode, 1);
        QCOMPARE(result.out, QString());
        QVERIFY(result.err.startsWith(u"ivrdesk-cli: "_s));
        QCOMPARE(treeDigest(program.path()), before);
    }

    void setSourceStoresAnExistingFolder()
    {
        TemporaryProgramFolder folder(ProgramData::Installed);
        QTemporaryDir prompts;
        CliResult result = runCliAt(folder.path(), {u"set-source"_s, prompts.path()});
        QCOMPARE(result.exitCode, 0);
        // Read back with ini get from Default's settings, which shows that set-source without
        // --library changed the current library.
        QCOMPARE(
            runCliAt(folder.path(), {u"ini"_s, u"get"_s, folder.filePath(u"Default/config.ini"_s),
                                     u"FilePath"_s, u"src"_s})
                .out,
            prompts.path() + u'\n');
        // Unlike an output folder, a source folder must itself exist; an existing parent is not
        // enough.
        result = runCliAt(folder.path(), {u"set-source"_s, prompts.filePath(u"none"_s)});
        QCOMPARE(result.exitCode, 1);
        QVERIFY2(result.err.contains(u"does not exist"_s), qPrintable(result.err));
    }

    // The README's first steps: a library from nothing to a set in a folder of the user's
    // choice, with the command line alone.
    void aLibraryFromNothingToASet()
    {
        TemporaryProgramFolder folder(ProgramData::Installed);
        QTemporaryDir stick;
        const QString output = stick.filePath(u"RAZUDUZU"_s);
        const QString prompt = folder.filePath(u"Shop/src/welcome.mp3"_s);
        // The order matters: new makes the folder the prompt is spoken into, and use must precede
        // set-output, check and make, which name no library and so act on the current one.
        const QList<QStringList> steps = {
            {u"new"_s, u"Shop"_s, u"--model"_s, u"0"_s},
            {u"use"_s, u"Shop"_s},
            {u"prompt"_s, u"speak"_s, u"--lang"_s, u"en"_s, u"Welcome to the shop."_s, prompt},
            {u"ini"_s, u"set"_s, folder.filePath(u"Shop/config.ini"_s), u"FileName"_s, u"1"_s,
             u"welcome.mp3"_s},
            {u"set-output"_s, output},
            {u"check"_s},
            {u"make"_s},
        };
        // Declared outside the loop so that the output of the last step, make, can still be
        // examined afterwards.
        CliResult result;
        for (const QStringList& step : steps) {
            result = runCliAt(folder.path(), step);
            QVERIFY2(result.exitCode == 0, qPrintable(step.join(u' ') + u": "_s + result.err));
        }
        QVERIFY2(result.out.contains(u"Output folder: "_s + output + u'\n'),
                 qPrintable(result.out));
        // The spoken prompt is the set's file for key 1 of the first menu, byte for byte.
        QCOMPARE(ivr::test::fileContents(output + u"/1%%%%%%%.mp3"_s),
                 ivr::test::fileContents(prompt));
    }

private:
    // The delivered catalogue again, without the rows a round added.
    void restoreCatalogue(const TemporaryProgramFolder& folder)
    {
        // QFile::copy never overwrites, so the used catalogue has to be removed first.
        QFile::remove(folder.filePath(u"config/kvt.mdb"_s));
        QVERIFY(QFile::copy(QStringLiteral(IVR_PROGRAM_FOLDER "/config/kvt.mdb"),
                            folder.filePath(u"config/kvt.mdb"_s)));
        // The copy takes over the permissions of its source. Should that be read-only, the next
        // new could not add its row.
        QFile(folder.filePath(u"config/kvt.mdb"_s))
            .setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
};

// The guiless main needs no display. The moc file is included below because the Q_OBJECT class is
// defined in this source file, not in a header.
QTEST_GUILESS_MAIN(TestCliLibraryVerbs)
#include "tst_cli_libraryverbs.moc"
