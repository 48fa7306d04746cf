// The history of a library's settings file: the copies kept at the first change after opening
// and at Make, what changed between them in words, and restoring one, also under SIGKILL.

#include "catalogue/catalogue.h"
#include "catalogue/librarychoice.h"
#include "editor/historydescription.h"
#include "editor/settingschanges.h"
#include "settings/error.h"
#include "settings/libraryhistory.h"
#include "settings/settings.h"
#include "settings/writelock.h"
#include "support/clirun.h"
#include "support/programfolder.h"
#include "support/treedigest.h"
#include "support/ziparchive.h"
#include "voiceset/openedlibraryplan.h"
#include "voiceset/voicesetwriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>
#include <cstdio>

using namespace Qt::Literals::StringLiterals;
using namespace ivr;
using ivr::test::fileContents;
using ivr::test::ProgramData;
using ivr::test::runCliAt;
using ivr::test::TemporaryProgramFolder;

namespace {

// Shared by main(), which compares its first argument with it, and by
// restoreWhileAnotherProgramWrites(), which starts this same executable with it to get a second
// process.
const char holdLockOption[] = "--hold-write-lock";

// The child's part: holds the settings file's write lock from "held" on its output until its
// input closes.
int holdWriteLock(const QString& path)
{
    // The lock has to be held until the loop below ends, so it is a local of the whole function.
    // If it can't be had, the exit code is 1 and "held" is never printed, which the parent notices
    // when it waits for that line.
    const WriteLock lock(path, std::chrono::milliseconds(0));
    if (!lock.isHeld())
        return 1;
    // The output is a pipe here, so it is buffered in full. Without the flush the word would stay
    // in the buffer while the loop blocks, and the parent would wait in vain.
    std::fputs("held\n", stdout);
    std::fflush(stdout);
    // Blocks without polling. The end of input comes when the parent closes its end of the pipe,
    // and also if the parent dies, so the child can't linger with the lock.
    while (std::fgetc(stdin) != EOF) {
    }
    return 0;
}

// The bytes of each kept copy in the order of entries(), oldest first, so that one comparison
// checks number, order and contents of the copies together.
QList<QByteArray> copiesOf(const LibraryHistory& history)
{
    QList<QByteArray> copies;
    for (const HistoryEntry& entry : history.entries())
        copies.append(history.contents(entry));
    return copies;
}

// In the same order as copiesOf(), so position i in both lists is about the same copy.
QList<HistoryReason> reasonsOf(const LibraryHistory& history)
{
    QList<HistoryReason> reasons;
    for (const HistoryEntry& entry : history.entries())
        reasons.append(entry.reason);
    return reasons;
}

} // namespace

// Every test makes its own temporary program folder, so none sees the history or edits of another,
// and they can run alone or in any order.
class TestLibraryHistory : public QObject
{
    Q_OBJECT

private slots:
    void editMakeRestore();
    void restoreKeepsTheCurrentStateFirst();
    void keepsTheNewestFifty();
    void changesInWords_data();
    void changesInWords();
    void restoreKilledLeavesOldOrNew();
    void restoreWhileAnotherProgramWrites();
};

// Opened, edited twice, made, and copy 1 restored: the file is byte-identical to copy 1 and the
// history lists the three states, in the core and on the command line.
void TestLibraryHistory::editMakeRestore()
{
    const TemporaryProgramFolder folder(ProgramData::Installed);
    Installation installation = folder.installation();
    Catalogue catalogue(installation.cataloguePath());
    // Goes before the settings path is asked for, as the path comes from the same installation
    // object. The other tests that need a library ask the folder for an installation with
    // "Default" instead.
    QCOMPARE(SelectStartLibrary(catalogue, catalogue.ListLibraries(), installation), int(Default));
    const QString path = installation.librarySettingsPath();
    const LibraryHistory history(path);
    const QByteArray opened = fileContents(path);
    const Settings settings(installation);
    // Opening alone keeps nothing; the first copy is due only at the first change.
    QVERIFY(history.entries().isEmpty());

    // Two writes, but one copy: the first write keeps the state as opened, the second adds
    // nothing. The state between the two is never kept.
    settings.WriteFileNameValue(u"1"_s, u"sales.mp3"_s);
    settings.WriteSysValue(u"HoldTime"_s, u"20"_s);
    const QByteArray edited = fileContents(path);
    QCOMPARE(copiesOf(history), QList<QByteArray>{opened});

    // Making keeps the state it was made from, so the edited file becomes copy 2.
    writeVoiceSet(openedLibraryPlan(settings, Default));
    writeVoiceSet(openedLibraryPlan(settings, Default)); // unchanged: nothing more to keep
    QCOMPARE(copiesOf(history), (QList<QByteArray>{opened, edited}));

    // Copies are numbered from 1. The restored state is itself added as copy 3, so the history
    // only grows. No copy is made before the restore, because the state being replaced is already
    // copy 2.
    history.restore(1, installation.codePage());
    QCOMPARE(fileContents(path), opened);
    QCOMPARE(copiesOf(history), (QList<QByteArray>{opened, edited, opened}));
    QCOMPARE(reasonsOf(history), (QList<HistoryReason>{HistoryReason::Opened, HistoryReason::Made,
                                                       HistoryReason::Restored}));

    // Line i tells how copy i + 1 differs from the copy before it. lines[1] is therefore copy 2
    // against copy 1, with both edits in it. The hold time comes first although it was written
    // second: the order isn't that of the writes.
    const QList<HistoryLine> lines =
        describeHistory(installation, history, installation.codePage());
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[1].changes,
             (QStringList{u"Busy hold time (x 2 s): \"\" to \"20\""_s,
                          u"Prompt of menu 1: \"welcome.mp3\" to \"sales.mp3\""_s}));
    QCOMPARE(lines[2].reason, u"Restored copy 1"_s);

    // The command prints a line for each copy with four fields parted by tabs: number, a field not
    // compared here, reason, and the changes joined by "; ". split() keeps empty fields, so a copy
    // without changes still has to give four.
    const auto result = runCliAt(folder.path(), {u"history"_s, u"--library"_s, u"Default"_s});
    QCOMPARE(result.exitCode, 0);
    const QStringList cliLines = result.outLines();
    QCOMPARE(cliLines.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const QStringList fields = cliLines[i].split(u'\t');
        QCOMPARE(fields.size(), 4);
        QCOMPARE(fields[0], QString::number(i + 1));
        QCOMPARE(fields[2], lines[i].reason);
        QCOMPARE(fields[3], lines[i].changes.join(u"; "_s));
    }
}

// An edit that was never made into a voice set is in no copy, so a restore would lose it. The
// restore must first keep it under a reason of its own, BeforeRestore.
void TestLibraryHistory::restoreKeepsTheCurrentStateFirst()
{
    const TemporaryProgramFolder folder(ProgramData::Installed);
    const Installation installation = folder.installation(u"Default"_s);
    const QString path = installation.librarySettingsPath();
    const LibraryHistory history(path);
    const QByteArray first = fileContents(path);
    // Makes the state before the edit copy 1, the number that the command line restores below.
    history.keep(HistoryReason::Made);
    const Settings settings(installation);
    settings.WriteFileNameValue(u"2"_s, u"unsaved.mp3"_s); // changed, never made
    const QByteArray current = fileContents(path);
    // A file of the user's in the history folder has to come through the restores untouched; it is
    // read again at the end.
    folder.writeFile(u"Default/history/notes.txt"_s, "the user's own file");

    const auto result =
        runCliAt(folder.path(), {u"restore"_s, u"--library"_s, u"Default"_s, u"1"_s});
    QVERIFY2(result.exitCode == 0, qPrintable(result.err));
    QCOMPARE(fileContents(path), first);
    // The restore ran in another process, yet this history object, made before it, has to show its
    // copies: 1 is the first state, 2 the unsaved one, 3 the first again.
    QCOMPARE(copiesOf(history), (QList<QByteArray>{first, current, first}));
    QCOMPARE(reasonsOf(history),
             (QList<HistoryReason>{HistoryReason::Made, HistoryReason::BeforeRestore,
                                   HistoryReason::Restored}));
    // The state replaced comes back the same way.
    history.restore(2, installation.codePage());
    QCOMPARE(fileContents(path), current);
    // No copy has the number 99, so the command must fail with exit code 1 and leave the settings
    // file as it is.
    QCOMPARE(
        runCliAt(folder.path(), {u"restore"_s, u"--library"_s, u"Default"_s, u"99"_s}).exitCode, 1);
    QCOMPARE(fileContents(path), current);
    QCOMPARE(folder.readFile(u"Default/history/notes.txt"_s), "the user's own file");
}

void TestLibraryHistory::keepsTheNewestFifty()
{
    const TemporaryProgramFolder folder(ProgramData::Installed);
    const Installation installation = folder.installation(u"Default"_s);
    const LibraryHistory history(installation.librarySettingsPath());
    const Settings settings(installation);
    // The name starts like a numbered copy but isn't one. It must neither be counted among the
    // entries nor deleted when old copies are dropped.
    folder.writeFile(u"Default/history/000001_keep-me.ini"_s, "not one of ours");
    // Five rounds more than are kept. The writes add no copies of their own here, so round i gives
    // copy i, and copies 1 to 5 have to go.
    for (int i = 1; i <= LibraryHistory::keptCopies + 5; ++i) {
        // A different value each round makes the states distinct, so a copy's contents tell which
        // round it is from.
        settings.WriteSysValue(u"HoldTime"_s, QString::number(i));
        history.keep(HistoryReason::Made);
    }
    const QList<HistoryEntry> entries = history.entries();
    QCOMPARE(entries.size(), LibraryHistory::keptCopies);
    // Numbers aren't given out anew when old copies go: the oldest one left is 6 and still holds
    // the value of round 6.
    QCOMPARE(entries.first().number, 6);
    QCOMPARE(entries.last().number, LibraryHistory::keptCopies + 5);
    QVERIFY(history.contents(entries.first()).contains("HoldTime=6"));
    QCOMPARE(folder.readFile(u"Default/history/000001_keep-me.ini"_s), "not one of ours");
}

void TestLibraryHistory::changesInWords_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("nothing") << QByteArray("[SYS]\r\nHoldTime=10\r\n")
                             << QByteArray("[SYS]\r\nHoldTime=10\r\n") << QStringList();
    // A value names the keys that lead on from a menu, not how many there are. "1=1" stands for
    // menu 11, "1=2" for menu 12 in its place, and "12=1" for menu 121 below that. Added menus are
    // told before removed ones.
    QTest::newRow("menus") << QByteArray("[ListView]\r\nroot=1\r\n1=1\r\n")
                           << QByteArray("[ListView]\r\nroot=1\r\n1=2\r\n12=1\r\n")
                           << QStringList{u"Menu 12 added"_s, u"Menu 121 added"_s,
                                          u"Menu 11 removed"_s};
    // Two keys of menu 12 differ, yet the menu is told once and without values.
    QTest::newRow("choices, once per menu") << QByteArray("[FileName]\r\n12_c0=E\r\n12_c1=0\r\n")
                                            << QByteArray("[FileName]\r\n12_c0=F\r\n12_c1=2\r\n")
                                            << QStringList{u"Choices of menu 12 changed"_s};
    // The handling of one menu is spread over two sections; changes in both still give a single
    // line.
    QTest::newRow("no-dial") << QByteArray("[FileName]\r\n1_NoDial=0\r\n[NoDial]\r\n1_c0=O\r\n")
                             << QByteArray("[FileName]\r\n1_NoDial=1\r\n[NoDial]\r\n1_c0=R\r\n")
                             << QStringList{u"No-dial handling of menu 1 changed"_s};
    // A key that is gone reads as a change to the empty text, just as a key that was not there
    // before reads as a change from it.
    QTest::newRow("system value removed")
        << QByteArray("[SYS]\r\nHoldTime=10\r\n") << QByteArray("[SYS]\r\n")
        << QStringList{u"Busy hold time (x 2 s): \"10\" to \"\""_s};
    // A position of the number list is told as the number the page shows.
    QTest::newRow("system list position")
        << QByteArray("[SYS]\r\noperErrCnt=2\r\n") << QByteArray("[SYS]\r\noperErrCnt=3\r\n")
        << QStringList{u"Wrong entries allowed: \"3\" to \"4\""_s};
    QTest::newRow("model and folder")
        << QByteArray("[PbxType]\r\njx=0\r\n[FilePath]\r\nsrc=/a\r\n")
        << QByteArray("[PbxType]\r\njx=2\r\n[FilePath]\r\nsrc=/b\r\n")
        << QStringList{u"PBX model: 0 to 2"_s, u"Source folder: \"/a\" to \"/b\""_s};
    // Segments count from 0 in the file and from 1 in the words: ogm0 is segment 1, and ogm1_3 is
    // key 3 of segment 2. The number of the key stays as it is.
    QTest::newRow("segments") << QByteArray("[FileName]\r\nogm0=1,a.mp3\r\nogm1_3=1,0\r\n")
                              << QByteArray("[FileName]\r\nogm0=0,a.mp3\r\nogm1_3=2,4\r\n")
                              << QStringList{u"Segment 1: \"1,a.mp3\" to \"0,a.mp3\""_s,
                                             u"Key 3 of segment 2 changed"_s};
    // A key without wording of its own is told by its section, name and both values, so no change
    // goes unmentioned.
    QTest::newRow("anything else")
        << QByteArray("[Oper]\r\nx=1\r\n") << QByteArray("[Oper]\r\nx=2\r\n")
        << QStringList{u"[Oper] x: \"1\" to \"2\""_s};
}

// Runs a row's two texts through the comparison and then the wording, without any history on disk.
// The lists are compared in order, so the order of the changes counts too.
void TestLibraryHistory::changesInWords()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QFETCH(QStringList, expected);
    const TemporaryProgramFolder folder(ProgramData::Installed);
    const Installation installation = folder.installation();
    QStringList words;
    for (const SettingsChange& change : settingsChanges(before, after, CodePage::Western))
        words.append(describeChange(installation, change));
    QCOMPARE(words, expected);
}

// Restores killed at random moments: the settings file is always one whole state, and so is every
// kept copy.
void TestLibraryHistory::restoreKilledLeavesOldOrNew()
{
    const TemporaryProgramFolder folder(ProgramData::Installed);
    const Installation installation = folder.installation(u"Default"_s);
    const QString path = installation.librarySettingsPath();
    const LibraryHistory history(path);
    // Only two whole states ever exist in this test, first and second. Any other bytes found
    // later, in the file or in a copy, mean a write was cut off halfway.
    const QByteArray first = fileContents(path);
    history.keep(HistoryReason::Made);
    Settings(installation).WriteSysValue(u"HoldTime"_s, u"42"_s);
    const QByteArray second = fileContents(path);
    history.keep(HistoryReason::Made);
    // Taken before the first kill and compared at the end: an interrupted restore must not touch
    // the config folder either.
    const auto outsideBefore = ivr::test::folderSnapshot(folder.filePath(u"config"_s));

    int killed = 0;
    for (int round = 0; round < 40; ++round) {
        const QByteArray current = fileContents(path);
        QVERIFY(current == first || current == second);
        // Picks a copy that differs from the current file, so that each restore has something to
        // change. Numbers start at 1, so 0 means that none was found; of several, the last one
        // wins.
        int other = 0;
        for (const HistoryEntry& entry : history.entries()) {
            const QByteArray copy = history.contents(entry);
            QVERIFY(copy == first || copy == second);
            if (copy != current)
                other = entry.number;
        }
        QVERIFY(other > 0);
        // bounded(60) gives 0 to 59, so the kills fall at different points of the command's run
        // and differ from one test run to the next.
        killed += ivr::test::killCliAt(
            folder.path(), {u"restore"_s, u"--library"_s, u"Default"_s, QString::number(other)},
            int(QRandomGenerator::global()->bounded(60)));
    }
    // If every restore had finished before its kill, the rounds would have shown nothing about
    // interruption.
    QVERIFY(killed > 0);
    QCOMPARE(ivr::test::folderSnapshot(folder.filePath(u"config"_s)), outsideBefore);
}

// While another program holds the settings file's write lock, a restore from the core and one
// from the command line both fail with the lock's message, and neither the file nor its history
// changes; once the lock is let go, the same restore goes through.
void TestLibraryHistory::restoreWhileAnotherProgramWrites()
{
    const TemporaryProgramFolder folder(ProgramData::Installed);
    const Installation installation = folder.installation(u"Default"_s);
    const QString path = installation.librarySettingsPath();
    const LibraryHistory history(path);
    const QByteArray first = fileContents(path);
    history.keep(HistoryReason::Made);
    // Leaves a state that is in no copy. A restore would have to keep it first, so the digests
    // below also show that a refused restore doesn't add even that copy.
    Settings(installation).WriteFileNameValue(u"2"_s, u"unsaved.mp3"_s);

    QProcess holder;
    holder.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Starts this test program again; main() sees the option and goes to holdWriteLock() instead
    // of the tests.
    holder.start(QCoreApplication::applicationFilePath(),
                 {QString::fromLatin1(holdLockOption), path});
    // Without waiting for the child's word, the restore could run before the lock is taken and go
    // through.
    QVERIFY(holder.waitForReadyRead(10000));
    QCOMPARE(holder.readLine(), QByteArray("held\n"));
    // Taken once the lock is held, so whatever holding it may leave in the library's folder is on
    // both sides of the comparisons.
    const QStringList before = ivr::test::treeDigest(folder.filePath(u"Default"_s));

    try {
        history.restore(1, installation.codePage());
        QFAIL("the restore went through while another program held the lock");
    } catch (const Error& error) {
        QVERIFY2(error.description().contains(u"is being written by another program"_s),
                 qPrintable(error.description()));
    }
    QCOMPARE(ivr::test::treeDigest(folder.filePath(u"Default"_s)), before);
    const auto result =
        runCliAt(folder.path(), {u"restore"_s, u"--library"_s, u"Default"_s, u"1"_s});
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(result.err.contains(u"is being written by another program"_s), qPrintable(result.err));
    QCOMPARE(ivr::test::treeDigest(folder.filePath(u"Default"_s)), before);

    // Ends the child's input, so its loop stops and it returns 0. The wait for its end is needed,
    // as the lock may be held until then.
    holder.closeWriteChannel();
    QVERIFY(holder.waitForFinished(10000));
    QCOMPARE(holder.exitCode(), 0);
    history.restore(1, installation.codePage());
    QCOMPARE(fileContents(path), first);
}

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    // Decided before QTest sees the arguments, since it would reject an option it doesn't know.
    // Exactly three are expected: program, option and path.
    if (argc == 3 && qstrcmp(argv[1], holdLockOption) == 0)
        return holdWriteLock(QString::fromLocal8Bit(argv[2]));
    TestLibraryHistory test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_libraryhistory.moc"
