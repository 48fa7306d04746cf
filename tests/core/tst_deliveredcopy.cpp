/*
 * Checks how a user's folder is made from the delivered data, how a later package changes it and
 * what survives a start that is killed halfway. The first tests call the delivery directly on
 * small trees written here, in two versions; the last three run, kill or start together an
 * installed copy of the command line program. A digest of a whole tree, taken before and after, is
 * the main tool: equal digests show that nothing was added, lost or changed. Throughout, the
 * program's own data follows the package, while the user's data is left alone once it is there.
 */
#include "settings/deliveredcopy.h"
#include "settings/error.h"
#include "settings/languagetext.h"
#include "support/clirun.h"
#include "support/installedprogram.h"
#include "support/programfolder.h"
#include "support/treedigest.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using ivr::test::fileContents;
using ivr::test::treeDigest;

namespace {

// Relative to the user's folder. The delivery writes this file and the package has none, so it is
// left out wherever the two trees are compared.
const QString record = u"config/delivered.sha256"_s;

// Makes the folders on the way and replaces what the file held. A check that fails here marks the
// test as failed but returns only from this helper, so the caller goes on.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QVERIFY2(QDir().mkpath(QFileInfo(path).path()), qPrintable(path));
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(file.write(bytes), bytes.size());
}

// A small delivered tree with one file of each kind; "v" marks the package's version of it.
void writeDelivered(const QString& folder, const QByteArray& v)
{
    // Carries no version mark and so is the same in both packages, as are L1.mp3 and busy.mp3
    // below. The tests need such files to tell the user's change from the package's.
    writeFile(folder + u"/config/config.ini"_s, "[PbxType]\r\nnum=1\r\n");
    writeFile(folder + u"/config/0/config.ini"_s, "[SYS]\r\nmodel 0 " + v);
    writeFile(folder + u"/config/1/config.ini"_s, "[SYS]\r\nmodel 1 " + v);
    writeFile(folder + u"/config/english.lng"_s, "[Public]\r\n1000=Error " + v);
    writeFile(folder + u"/config/kvt.mdb"_s, "catalogue " + v);
    writeFile(folder + u"/tone/SFTONE.wav"_s, "tone " + v);
    writeFile(folder + u"/tone/L1.mp3"_s, "L1");
    writeFile(folder + u"/Default/config.ini"_s, "[FilePath]\r\nlibrary " + v);
    writeFile(folder + u"/Default/src/greeting.mp3"_s, "greeting " + v);
    // An empty folder, which has to arrive as well although there is no file in it to bring it
    // along.
    QVERIFY(QDir().mkpath(folder + u"/Default/RAZUDUZU"_s));
    writeFile(folder + u"/ogm/src/busy.mp3"_s, "busy");
}

// For treeDigest, which leaves out the paths for which this is true.
bool skipRecord(const QString& path)
{
    return path == record;
}

} // namespace

// Each test makes its own temporary folders, so none depends on what another left behind.
class TestDeliveredCopy : public QObject
{
    Q_OBJECT

private slots:
    // The path alone decides. The program's data is replaced by a new package, while the rest is
    // the user's and is left alone, so a wrong answer here would cost the user's work or keep old
    // data.
    void theProgramsDataIsToldFromTheUsers_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("programData");

        QTest::newRow("global settings") << u"config/config.ini"_s << true;
        QTest::newRow("template") << u"config/12/config.ini"_s << true;
        QTest::newRow("language file") << u"config/big5.lng"_s << true;
        QTest::newRow("tone") << u"tone/SFTONE.wav"_s << true;
        // The catalogue lies in the config folder among the program's files but belongs to the
        // user.
        QTest::newRow("catalogue") << u"config/kvt.mdb"_s << false;
        QTest::newRow("library settings") << u"Default/config.ini"_s << false;
        // A template's folder has a number for its name: config/12 counts, config/x doesn't.
        QTest::newRow("library named config.ini in a template place")
            << u"config/x/config.ini"_s << false;
        QTest::newRow("prompt") << u"Default/src/greeting.mp3"_s << false;
        QTest::newRow("multi-segment prompt") << u"ogm/src/busy.mp3"_s << false;
        // Only files directly in the tone folder count, not those in a folder below it.
        QTest::newRow("below a tone folder") << u"tone/old/L1.mp3"_s << false;
    }

    void theProgramsDataIsToldFromTheUsers()
    {
        QFETCH(QString, path);
        QFETCH(bool, programData);
        QCOMPARE(ivr::isDeliveredProgramData(path), programData);
    }

    // The whole tree arrives, with a record of the program's data in sha256sum's format, in
    // folders that only the user may enter; a second start writes nothing, not even a lock.
    void theFirstStartMakesTheWholeFolderAndTheSecondNothing()
    {
        const QTemporaryDir delivered;
        writeDelivered(delivered.path(), "1");
        const QTemporaryDir home;
        // Two levels are missing here, so the delivery has to make both, and the permissions of
        // each are checked below.
        const QString dataHome = home.filePath(u"new/share"_s);
        const QString folder = dataHome + u"/ivrdesk"_s;

        ivr::bringDeliveredData(delivered.path(), folder);
        QCOMPARE(treeDigest(folder, skipRecord), treeDigest(delivered.path()));
        const QByteArray lines = fileContents(folder + u'/' + record);
        // One line for each file of the program's data: the global settings, two templates, one
        // language file and two tones. The library, the catalogue and the multi-segment prompt are
        // the user's and have no line.
        QCOMPARE(lines.count('\n'), 6);
        // The format is the digest in hexadecimal, two blanks and the path relative to the folder.
        QVERIFY(
            lines.contains(QCryptographicHash::hash("tone 1", QCryptographicHash::Sha256).toHex() +
                           "  tone/SFTONE.wav\n"));
        QVERIFY(!lines.contains("kvt.mdb"));
        // In Qt's permission flags 0x0070 is the group and 0x0007 are all others, so the mask
        // leaves what anyone but the owner may do, which must be nothing.
        QCOMPARE(QFileInfo(dataHome).permissions() & 0x0077, QFile::Permissions());
        QCOMPARE(QFileInfo(home.filePath(u"new"_s)).permissions() & 0x0077, QFile::Permissions());

        // Taken from the folder above, so that a lock file beside the user's folder would show
        // too.
        const QStringList before = treeDigest(home.path());
        ivr::bringDeliveredData(delivered.path(), folder);
        QCOMPARE(treeDigest(home.path()), before);
    }

    // What the user did and what the package changed, file by file. "old" is the first
    // package's content, "new" the second's, "user" the user's own, "" no file.
    void aNewPackageBringsTheProgramsDataOnly_data()
    {
        // Each row is one file with three contents in play: what the first package brought, what
        // the user made of it and what the second package brings.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("userContent"); // "" untouched, "-" removed
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<QString>("told"); // "kept", "removed" or ""

        QTest::newRow("template changed by the package")
            << u"config/0/config.ini"_s << QByteArray() << QByteArray("[SYS]\r\nmodel 0 2")
            << QString();
        QTest::newRow("language file changed by the package")
            << u"config/english.lng"_s << QByteArray() << QByteArray("[Public]\r\n1000=Error 2")
            << QString();
        QTest::newRow("template new in the package")
            << u"config/4/config.ini"_s << QByteArray() << QByteArray("model 4") << QString();
        // Both sides changed the file, so the user's stays and the path is told as kept. The
        // package's version is put beside it under another name.
        QTest::newRow("template the user and the package changed")
            << u"config/1/config.ini"_s << QByteArray("user") << QByteArray("user") << u"kept"_s;
        QTest::newRow("tone the user recorded, changed by the package")
            << u"tone/SFTONE.wav"_s << QByteArray("user's tone") << QByteArray("user's tone")
            << u"kept"_s;
        // The user's bytes already equal those of the new package, so there is no conflict and
        // nothing to tell.
        QTest::newRow("tone the user recorded as it is in the package")
            << u"tone/SFTONE.wav"_s << QByteArray("tone 2") << QByteArray("tone 2") << QString();
        // A file of the program's data that the user removed stays away and is told, whether the
        // package changed it, as in the next row, or not.
        QTest::newRow("tone the package did not change, removed by the user")
            << u"tone/L1.mp3"_s << QByteArray("-") << QByteArray() << u"removed"_s;
        QTest::newRow("tone the package changed, removed by the user")
            << u"tone/SFTONE.wav"_s << QByteArray("-") << QByteArray() << u"removed"_s;
        // From here on the files are the user's: a new package neither changes them nor adds to
        // them, and nothing is told.
        QTest::newRow("library settings changed by the package")
            << u"Default/config.ini"_s << QByteArray() << QByteArray("[FilePath]\r\nlibrary 1")
            << QString();
        QTest::newRow("library settings changed by both")
            << u"Default/config.ini"_s << QByteArray("user") << QByteArray("user") << QString();
        QTest::newRow("library settings removed by the user")
            << u"Default/config.ini"_s << QByteArray("-") << QByteArray() << QString();
        QTest::newRow("prompt changed by the package")
            << u"Default/src/greeting.mp3"_s << QByteArray() << QByteArray("greeting 1")
            << QString();
        // Not brought even though its library came with the package: after the first start a
        // delivered library is the user's own.
        QTest::newRow("prompt new in the package")
            << u"Default/src/welcome.mp3"_s << QByteArray() << QByteArray() << QString();
        QTest::newRow("library new in the package")
            << u"Extra/config.ini"_s << QByteArray() << QByteArray() << QString();
        QTest::newRow("catalogue changed by the package")
            << u"config/kvt.mdb"_s << QByteArray() << QByteArray("catalogue 1") << QString();
    }

    // Goes through a first start, the user's change, a second package and the start that brings
    // it, then looks at the file, at what was told and at the start after that.
    void aNewPackageBringsTheProgramsDataOnly()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, userContent);
        QFETCH(QByteArray, expected);
        QFETCH(QString, told);
        const QTemporaryDir delivered;
        writeDelivered(delivered.path(), "1");
        const QTemporaryDir home;
        const QString folder = home.filePath(u"ivrdesk"_s);
        // A first start has nothing to tell, as there is nothing of the user's to keep or miss.
        QVERIFY(ivr::bringDeliveredData(delivered.path(), folder).isEmpty());
        // The user's own library, and an edit of the global settings that the package leaves
        // as it was.
        writeFile(folder + u"/Mine/config.ini"_s, "mine");
        // Only the user changes this file, as both packages hold the same bytes. The edit must
        // survive in every row without being told as kept.
        writeFile(folder + u"/config/config.ini"_s, "[Prompt]\r\nSampleRate=16000\r\n");
        if (userContent == "-")
            QVERIFY(QFile::remove(folder + u'/' + path));
        else if (!userContent.isEmpty())
            writeFile(folder + u'/' + path, userContent);

        // Overwrites the first package in place, so files with a version mark change and the
        // others stay as they were. The three files written next are new in this package.
        writeDelivered(delivered.path(), "2");
        writeFile(delivered.filePath(u"config/4/config.ini"_s), "model 4");
        writeFile(delivered.filePath(u"Default/src/welcome.mp3"_s), "welcome");
        writeFile(delivered.filePath(u"Extra/config.ini"_s), "extra");
        const ivr::DeliveryNotes notes = ivr::bringDeliveredData(delivered.path(), folder);

        // Existence is checked apart from the contents, since an empty text alone could not tell a
        // missing file from an empty one.
        QCOMPARE(QFileInfo::exists(folder + u'/' + path), !expected.isEmpty());
        QCOMPARE(fileContents(folder + u'/' + path), expected);
        QCOMPARE(fileContents(folder + u"/Mine/config.ini"_s), QByteArray("mine"));
        QCOMPARE(fileContents(folder + u"/config/config.ini"_s),
                 QByteArray("[Prompt]\r\nSampleRate=16000\r\n"));
        // The package's own beside the user's, and the user told of it once.
        const QString beside = folder + u'/' + ivr::deliveredBeside(path);
        // A file is put beside the user's only in a conflict. In the other rows it would be
        // litter, so its absence is checked too.
        QCOMPARE(QFileInfo::exists(beside), told == u"kept"_s);
        if (told == u"kept"_s)
            QCOMPARE(fileContents(beside), fileContents(delivered.filePath(path)));
        QCOMPARE(notes.kept, told == u"kept"_s ? QStringList{path} : QStringList());
        QCOMPARE(notes.removed, told == u"removed"_s ? QStringList{path} : QStringList());
        QVERIFY(!notes.catalogueRestored);
        const QList<ivr::LanguageText> texts = ivr::deliveryNoteTexts(notes, folder);
        // One text for each path that was kept or removed, and none in the rows where the delivery
        // had nothing to tell.
        QCOMPARE(texts.size(), told.isEmpty() ? 0 : 1);
        if (!texts.isEmpty())
            QVERIFY2(ivr::englishText(texts.first()).contains(folder + u'/' + path),
                     qPrintable(ivr::englishText(texts.first())));

        // One more start with the same package has to be silent and write nothing, so a conflict
        // or a removal once settled isn't raised again.
        const QStringList after = treeDigest(home.path());
        QVERIFY(ivr::bringDeliveredData(delivered.path(), folder).isEmpty());
        QCOMPARE(treeDigest(home.path()), after);
    }

    // A catalogue the user removed comes back as delivered at the next start, which says so;
    // the start after writes nothing.
    void aRemovedCatalogueIsPutBackAndTold()
    {
        const QTemporaryDir delivered;
        writeDelivered(delivered.path(), "1");
        const QTemporaryDir home;
        const QString folder = home.filePath(u"ivrdesk"_s);
        ivr::bringDeliveredData(delivered.path(), folder);
        // The changed settings show that putting the catalogue back doesn't bring the rest of the
        // user's data back to its delivered state.
        writeFile(folder + u"/Default/config.ini"_s, "the user's");
        QVERIFY(QFile::remove(folder + u"/config/kvt.mdb"_s));

        const ivr::DeliveryNotes notes = ivr::bringDeliveredData(delivered.path(), folder);
        QVERIFY(notes.catalogueRestored);
        QCOMPARE(fileContents(folder + u"/config/kvt.mdb"_s), QByteArray("catalogue 1"));
        QCOMPARE(fileContents(folder + u"/Default/config.ini"_s), QByteArray("the user's"));
        const QList<ivr::LanguageText> texts = ivr::deliveryNoteTexts(notes, folder);
        QCOMPARE(texts.size(), 1);
        QVERIFY(ivr::englishText(texts.first()).contains(folder + u"/config/kvt.mdb"_s));

        const QStringList after = treeDigest(home.path());
        QVERIFY(ivr::bringDeliveredData(delivered.path(), folder).isEmpty());
        QCOMPARE(treeDigest(home.path()), after);
    }

    // The same through an installed ivrdesk-cli: the catalogue is back and stderr says so.
    void theCommandLineTellsOfARestoredCatalogue()
    {
        const ivr::test::InstalledProgram installed;
        // The first run makes the folder, so the next one finds everything there but the
        // catalogue.
        QCOMPARE(ivr::test::runCliCopy(installed.cli(), {u"libraries"_s}, installed.environment())
                     .exitCode,
                 0);
        QVERIFY(QFile::remove(installed.userFolder() + u"/config/kvt.mdb"_s));
        const ivr::test::CliResult restored =
            ivr::test::runCliCopy(installed.cli(), {u"libraries"_s}, installed.environment());
        QCOMPARE(restored.exitCode, 0);
        // The output proper is the same as without the trouble, because the note goes to stderr. A
        // script that reads the list isn't disturbed.
        QCOMPARE(restored.outLines(), (QStringList{u"Default"_s, u"MultiSegment"_s}));
        QVERIFY2(restored.err.contains(u"kvt.mdb was missing; the delivered one was put back"_s),
                 qPrintable(restored.err));
        const ivr::test::CliResult again =
            ivr::test::runCliCopy(installed.cli(), {u"libraries"_s}, installed.environment());
        // The note belongs to the one start that did the work.
        QCOMPARE(again.err, QString());
    }

    // A lock file that is a link, dangling or not, is never followed: the start is refused and
    // nothing appears where the link leads.
    void theLockFileIsNeverFollowed()
    {
        const QTemporaryDir delivered;
        writeDelivered(delivered.path(), "1");
        const QTemporaryDir home;
        const QString folder = home.filePath(u"ivrdesk"_s);
        ivr::bringDeliveredData(delivered.path(), folder);
        // Without something new to bring, the start would write nothing and take no lock, and the
        // link would not be met at all.
        writeDelivered(delivered.path(), "2");
        const QString target = home.filePath(u"elsewhere/target"_s);
        QVERIFY(QDir().mkpath(home.filePath(u"elsewhere"_s)));
        // The link stands where the lock file belongs and leads to a file that doesn't exist.
        // Opening it for writing in the ordinary way would create that file.
        QVERIFY(QFile::link(target, folder + u".lock"_s));
        const QStringList before = treeDigest(home.path());
        // The delivery has to throw. Its message is checked as well, so that a failure for some
        // other reason doesn't pass as the refusal meant here.
        try {
            ivr::bringDeliveredData(delivered.path(), folder);
            QFAIL("a start through a linked lock file");
        } catch (const ivr::Error& error) {
            QVERIFY2(error.description().contains(u"is a link"_s), qPrintable(error.description()));
        }
        QVERIFY(!QFileInfo::exists(target));
        // The new package isn't brought either: without the lock the whole start is refused, not
        // just a part of it.
        QCOMPARE(treeDigest(home.path()), before);
    }

    // A start killed while it renamed a new language file or tone into place left its hidden
    // name; the next start that brings a package's data takes it away, but not the name of a
    // writer still at work.
    void aKilledStartsHiddenNamesAreTakenAway()
    {
        const QTemporaryDir delivered;
        writeDelivered(delivered.path(), "1");
        const QTemporaryDir home;
        const QString folder = home.filePath(u"ivrdesk"_s);
        ivr::bringDeliveredData(delivered.path(), folder);
        // A process that has already ended supplies a process number that belonged to a real
        // program but has no owner now. The number is read before the wait, because QProcess gives
        // 0 once the process has finished.
        QProcess gone;
        gone.start(u"true"_s, {});
        QVERIFY(gone.waitForStarted());
        const qint64 killedStart = gone.processId();
        QVERIFY(gone.waitForFinished());
        // The hidden name carries the number of the process that wrote it, and this is how the
        // next start can tell a leftover from a file still being written.
        const QString left = u"/config/.english.lng.%1-1.ivrdesk-new"_s.arg(killedStart);
        // This test's own number stands in for a writer at work, as the process is surely alive.
        const QString working =
            u"/config/.english.lng.%1-1.ivrdesk-new"_s.arg(QCoreApplication::applicationPid());
        writeFile(folder + left, "half of a start");
        writeFile(folder + working, "another start at work");

        // The hidden names are taken away only by a start that brings a package's data, so there
        // must be a second version.
        writeDelivered(delivered.path(), "2");
        ivr::bringDeliveredData(delivered.path(), folder);
        QVERIFY(!QFileInfo::exists(folder + left));
        QVERIFY(QFileInfo::exists(folder + working));
    }

    // A folder that holds no catalogue gets the user's data where it is missing, never over
    // what is there, and the catalogue last.
    void aFolderWithoutCatalogueGetsWhatIsMissing()
    {
        const QTemporaryDir delivered;
        writeDelivered(delivered.path(), "1");
        const QTemporaryDir home;
        const QString folder = home.filePath(u"ivrdesk"_s);
        // The only file there before the start. The delivered one has other contents, so finding
        // "kept" afterwards shows that it wasn't written over.
        writeFile(folder + u"/Default/config.ini"_s, "kept");
        ivr::bringDeliveredData(delivered.path(), folder);
        QCOMPARE(fileContents(folder + u"/Default/config.ini"_s), QByteArray("kept"));
        QCOMPARE(fileContents(folder + u"/Default/src/greeting.mp3"_s), QByteArray("greeting 1"));
        QVERIFY(QFileInfo(folder + u"/Default/RAZUDUZU"_s).isDir());
        QCOMPARE(fileContents(folder + u"/config/kvt.mdb"_s), QByteArray("catalogue 1"));
        QCOMPARE(fileContents(folder + u"/tone/SFTONE.wav"_s), QByteArray("tone 1"));
    }

    // Two cases have to be refused before anything is written: a plain file where the user's
    // folder should be, and a delivered tree that contains a link.
    void whatCannotBeSetUpIsRefusedWithNothingWritten()
    {
        const QTemporaryDir delivered;
        writeDelivered(delivered.path(), "1");
        const QTemporaryDir home;
        const QString file = home.filePath(u"ivrdesk"_s);
        writeFile(file, "a file");
        const QStringList before = treeDigest(home.path());
        QVERIFY_THROWS_EXCEPTION(ivr::Error, ivr::bringDeliveredData(delivered.path(), file));
        QCOMPARE(treeDigest(home.path()), before);

        // A link in the delivered data could bring in a file from anywhere on the system. The
        // digest below also shows that the folder "other" wasn't begun.
        QVERIFY(QFile::link(u"/etc/passwd"_s, delivered.filePath(u"tone/link.mp3"_s)));
        QVERIFY_THROWS_EXCEPTION(
            ivr::Error, ivr::bringDeliveredData(delivered.path(), home.filePath(u"other"_s)));
        QCOMPARE(treeDigest(home.path()), before);
    }

    void theFirstStartKilledLeavesNoFolderOrAllOfIt();
    void aNewPackageKilledLeavesEachFileOldOrNew();
    void startsAtOnceMakeOneFolder();
};

namespace {

// Makes the delivered data large enough that a kill can land inside its copy.
void enlarge(const QString& deliveredFolder)
{
    // The file belongs to a library and is the user's data, so it is copied on a first start only.
    // The byte value goes up by one every 4099 bytes and wraps around, so the file isn't one long
    // run of the same byte.
    QByteArray big(6 * 1024 * 1024, '\0');
    for (qsizetype i = 0; i < big.size(); ++i)
        big[i] = char(i / 4099);
    writeFile(deliveredFolder + u"/Default/src/long.mp3"_s, big);
}

// What may be beside the user's folder in the data folder after a kill: the folder, its lock
// and the staging folder of a first start.
QStringList entriesOf(const QString& folder)
{
    // Hidden brings in names that start with a dot, such as the staging folder, and System brings
    // in links that lead nowhere.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

// Returns what is left after the three names that a kill may leave, so the tests expect an empty
// list.
QStringList unexpectedBeside(const QString& dataHome)
{
    QStringList entries = entriesOf(dataHome);
    entries.removeAll(u"ivrdesk"_s);
    entries.removeAll(u"ivrdesk.lock"_s);
    entries.removeAll(u".ivrdesk.ivrdesk-staging"_s);
    return entries;
}

} // namespace

// Kills first starts at moments spread over the run. After each kill the user's folder must be
// missing or complete, and the next start must finish the work.
void TestDeliveredCopy::theFirstStartKilledLeavesNoFolderOrAllOfIt()
{
    const ivr::test::InstalledProgram program;
    enlarge(program.deliveredFolder());
    const QStringList libraries{u"libraries"_s};
    QElapsedTimer clock;
    clock.start();
    // An undisturbed run comes first: it gives the time over which the kills are spread and the
    // tree that every later run has to arrive at.
    QCOMPARE(ivr::test::runCliCopy(program.cli(), libraries, program.environment()).exitCode, 0);
    const qint64 wholeRunMs = clock.elapsed();
    const QStringList whole = treeDigest(program.userFolder());
    QCOMPARE(treeDigest(program.userFolder(), skipRecord), treeDigest(program.deliveredFolder()));

    // The kills are aimed across the time a whole run takes here and now, the first at once.
    constexpr int rounds = 12;
    // Counts only the runs that the kill caught at work; a run that ended before its kill adds
    // nothing.
    int killed = 0;
    for (int round = 0; round < rounds; ++round) {
        QVERIFY(QDir(program.userFolder()).removeRecursively());
        // If a whole run takes 600 ms, the kills come after 0, 50, 100 ms and so on up to 550 ms.
        killed += ivr::test::killCliCopy(program.cli(), libraries, program.environment(),
                                         int(wholeRunMs * round / rounds));
        // No folder at all is a correct outcome. If there is one, it has to be complete with its
        // record, as the folder must not appear before it is finished.
        if (QFileInfo::exists(program.userFolder()))
            QCOMPARE(treeDigest(program.userFolder()), whole);
        QCOMPARE(unexpectedBeside(program.dataHome()), QStringList());

        QCOMPARE(ivr::test::runCliCopy(program.cli(), libraries, program.environment()).exitCode,
                 0);
        QCOMPARE(treeDigest(program.userFolder()), whole);
        // After a kill the lock and the staging folder may be left, but a start that runs to its
        // end has to take both away.
        QCOMPARE(entriesOf(program.dataHome()), QStringList{u"ivrdesk"_s});
    }
    qInfo("%d first starts of %d were killed while running", killed, rounds);
    // If each run had finished before its kill came, the checks above would have shown nothing
    // about kills.
    QVERIFY(killed > 0);
}

// An upgrade works on a folder in use, so it can't appear in one step as a first start does. Here
// every single file has to be old or new, with the user's data the same at any moment.
void TestDeliveredCopy::aNewPackageKilledLeavesEachFileOldOrNew()
{
    const ivr::test::InstalledProgram program;
    const QTemporaryDir oldPackage;
    const QTemporaryDir newPackage;
    // Both packages start as copies of the same delivered tree, so they differ only in what is
    // written below.
    QVERIFY(ivr::test::copyTree(program.deliveredFolder(), oldPackage.path()));
    QVERIFY(ivr::test::copyTree(program.deliveredFolder(), newPackage.path()));
    // Many changed files of the program's data: each is put in place and flushed on its own.
    for (int i = 0; i < 60; ++i)
        writeFile(newPackage.filePath(u"tone/N%1.mp3"_s.arg(i)), QByteArray(20000, char(i)));
    for (const QString& language : {u"english.lng"_s, u"chinese.lng"_s, u"big5.lng"_s}) {
        writeFile(newPackage.filePath(u"config/"_s + language),
                  fileContents(oldPackage.filePath(u"config/"_s + language)) + "\r\n; new\r\n");
    }
    // A file of the user's data that differs in the new package. The digests of the user's data
    // would change if an upgrade brought it.
    writeFile(newPackage.filePath(u"Default/config.ini"_s), "not for users who have one");
    const QStringList libraries{u"libraries"_s};
    // Puts everything back to the moment before an upgrade: a user's folder made from the old
    // package, with the new package already delivered but no program started since.
    const auto seedOld = [&] {
        QVERIFY(QDir(program.userFolder()).removeRecursively());
        program.deliver(oldPackage.path());
        QCOMPARE(ivr::test::runCliCopy(program.cli(), libraries, program.environment()).exitCode,
                 0);
        program.deliver(newPackage.path());
    };
    // Left out of what must stay as it was: the program's data, and the hidden name of a file a
    // killed start was putting in place, which the next start takes away.
    const auto usersData = [](const QString& path) {
        return ivr::isDeliveredProgramData(path) || path == record ||
               path.endsWith(u".ivrdesk-new"_s);
    };

    seedOld();
    // Despite its name the predicate is true for what is left out, so this digest covers the
    // user's data alone.
    const QStringList users = treeDigest(program.userFolder(), usersData);
    QElapsedTimer clock;
    clock.start();
    // The undisturbed upgrade gives the time to spread the kills over and the tree that
    // interrupted ones must reach in the end.
    QCOMPARE(ivr::test::runCliCopy(program.cli(), libraries, program.environment()).exitCode, 0);
    const qint64 wholeRunMs = clock.elapsed();
    const QStringList whole = treeDigest(program.userFolder());
    QCOMPARE(treeDigest(program.userFolder(), usersData), users);

    constexpr int rounds = 12;
    int killed = 0;
    for (int round = 0; round < rounds; ++round) {
        seedOld();
        killed += ivr::test::killCliCopy(program.cli(), libraries, program.environment(),
                                         int(wholeRunMs * round / rounds));
        // Checked right after the kill, before another start could repair anything.
        QCOMPARE(treeDigest(program.userFolder(), usersData), users);
        for (const QString& line : treeDigest(program.userFolder())) {
            // A line of the digest begins with the path, which ends at the first blank.
            const QString path = line.section(u' ', 0, 0);
            // The user's data is covered by the digest above, and a hidden name may hold half a
            // file, as it hasn't been put in place yet.
            if (!ivr::isDeliveredProgramData(path) || path.endsWith(u".ivrdesk-new"_s))
                continue;
            const QByteArray now = fileContents(program.userFolder() + u'/' + path);
            // A file cut short or mixed from both packages equals neither side and fails under its
            // own path.
            QVERIFY2(now == fileContents(newPackage.filePath(path)) ||
                         now == fileContents(oldPackage.filePath(path)),
                     qPrintable(path));
        }
        QCOMPARE(unexpectedBeside(program.dataHome()), QStringList());

        QCOMPARE(ivr::test::runCliCopy(program.cli(), libraries, program.environment()).exitCode,
                 0);
        // The start after the kill must end with the same tree as an upgrade that wasn't
        // interrupted, the record included and without hidden names.
        QCOMPARE(treeDigest(program.userFolder()), whole);
        QCOMPARE(entriesOf(program.dataHome()), QStringList{u"ivrdesk"_s});
    }
    qInfo("%d upgrades of %d were killed while running", killed, rounds);
    // As with the first starts, the test is worth something only if at least one kill came in
    // time.
    QVERIFY(killed > 0);
}

// Programs started together on a user's first day: each waits for the one that makes the folder
// and then finds it whole.
void TestDeliveredCopy::startsAtOnceMakeOneFolder()
{
    const ivr::test::InstalledProgram program;
    QStringList whole;
    // Several rounds, each from an empty place, because how the four starts overlap differs from
    // one to the next.
    for (int round = 0; round < 4; ++round) {
        QVERIFY(QDir(program.userFolder()).removeRecursively());
        // Held by pointer because a QProcess can be neither copied nor moved, which a vector of
        // the objects themselves would need.
        std::vector<std::unique_ptr<QProcess>> processes;
        for (int i = 0; i < 4; ++i) {
            processes.push_back(std::make_unique<QProcess>());
            processes.back()->setProcessEnvironment(program.environment());
            // start() doesn't wait for the program, so all four are under way before the first is
            // waited for.
            processes.back()->start(program.cli(), {u"libraries"_s});
        }
        for (const auto& process : processes) {
            // Waiting for them one after the other is enough, as the others run on meanwhile. The
            // limit of 60 seconds turns programs that block each other into a failure.
            QVERIFY(process->waitForFinished(60000));
            QCOMPARE(process->exitStatus(), QProcess::NormalExit);
            QVERIFY2(process->exitCode() == 0, process->readAllStandardError().constData());
            // Each program has to list both libraries, also those that only waited, so none may
            // read a folder that is half made.
            QCOMPARE(process->readAllStandardOutput(), QByteArray("Default\nMultiSegment\n"));
        }
        // The first round's tree is the measure for the later ones, and the last check compares it
        // with the delivered data.
        if (whole.isEmpty())
            whole = treeDigest(program.userFolder());
        QCOMPARE(treeDigest(program.userFolder()), whole);
        QCOMPARE(unexpectedBeside(program.dataHome()), QStringList());
        QCOMPARE(entriesOf(program.dataHome()), QStringList{u"ivrdesk"_s});
    }
    QCOMPARE(treeDigest(program.userFolder(), skipRecord), treeDigest(program.deliveredFolder()));
}

QTEST_GUILESS_MAIN(TestDeliveredCopy)
#include "tst_deliveredcopy.moc"
