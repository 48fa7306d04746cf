// Replacing a folder whole through a staging folder beside it, and repairing what a killed
// replacement left behind.

#include "files/plainfilename.h"
#include "files/stagedfolder.h"
#include "support/treedigest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <dlfcn.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;
using namespace ivr;
using ivr::test::treeDigest;

namespace {

// Folder contents as "name=content" lines; "" marks a folder that must be missing.
using Content = QStringList;

// Creates the parent folders as needed. A failed check in this helper is recorded for the running
// test but returns only from the helper, not from the test that called it.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Splits each line at its first equals sign: "a.mp3=new a" becomes the file a.mp3 holding "new a".
// An empty list still creates the folder. Files already there are kept unless a line names them.
void fill(const QString& folder, const Content& content)
{
    QVERIFY(QDir().mkpath(folder));
    for (const QString& line : content)
        writeFile(folder + u'/' + line.section(u'=', 0, 0), line.section(u'=', 1).toUtf8());
}

// What a folder holds, as fill() takes it; {u"missing"_s} when there is no folder.
Content contentOf(const QString& folder)
{
    // Keeps a folder that does not exist apart from an empty one, which gives an empty list.
    if (!QFileInfo(folder).isDir())
        return {u"missing"_s};
    Content content;
    const QDir dir(folder);
    // Hidden entries are included so that leftovers show. The order is by name, so the contents
    // compared with this must list their files in the same order.
    for (const QString& name :
         dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name)) {
        QFile file(dir.filePath(name));
        // A subfolder cannot be opened as a file, so it appears with the substitute text and makes
        // a comparison fail instead of passing unnoticed.
        content << name + u'=' +
                       (file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll())
                                                       : u"(not a readable file)"_s);
    }
    return content;
}

// Each flush to disk asked for while a target is watched: the folder whose filesystem was
// flushed, and what the target held at that moment.
struct Flush
{
    QString folder;
    Content target;
};
// Filled by the syncfs() below and read by the flush test. It is never emptied by syncfs(), so a
// test must clear it before watching.
QList<Flush> flushes;
// Empty means that no target is watched and flushes go unrecorded.
QString watchedTarget;

// The two sets share a.mp3 with different bytes, while b.mp3 is only in the old and c.mp3 only in
// the new. Any mixture of them therefore differs from both.
const Content oldSet{u"a.mp3=old a"_s, u"b.mp3=old b"_s};
const Content newSet{u"a.mp3=new a"_s, u"c.mp3=new c"_s};
// Tests compare with this before calling fill(), which would otherwise create a folder with an
// empty file named "missing".
const Content missing{u"missing"_s};

// A fresh temporary parent folder for one test, deleted with the object. Tests declare it before
// their StagedFolder, so that the latter is destroyed while the parent still exists.
class Place
{
public:
    Place()
    {
        QVERIFY(m_dir.isValid());
        // Neighbours of the target that no replacement may touch.
        writeFile(m_dir.filePath(u"config.ini"_s), "[FilePath]\n");
        fill(m_dir.filePath(u"src"_s), {u"prompt.mp3=mine"_s});
    }
    QString parent() const { return m_dir.path(); }
    QString target() const { return m_dir.filePath(u"RAZUDUZU"_s); }
    // The working names are spelled out here instead of being asked from StagedFolder, so the
    // tests notice when the naming changes. A killed replacement can only be repaired if the next
    // one looks for the same names.
    QString staging() const { return m_dir.filePath(u".RAZUDUZU.ivrdesk-staging"_s); }
    QString aside() const { return m_dir.filePath(u".RAZUDUZU.ivrdesk-aside"_s); }
    // The whole parent folder but the target and its staging and set-aside folders.
    QStringList neighbours() const
    {
        return treeDigest(parent(), [](const QString& path) {
            return path == u"RAZUDUZU"_s || isStagedFolderName(path);
        });
    }
    QStringList entries() const
    {
        // Lists hidden entries too, because the staging and set-aside names begin with a dot.
        return QDir(parent()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                        QDir::Name);
    }

private:
    QTemporaryDir m_dir;
};

} // namespace

// The test program's own syncfs is found before the C library's, which it calls after taking
// note: a flush is seen where it happens, with no hook in the code that asks for it.
extern "C" int syncfs(int descriptor) noexcept
{
    if (!watchedTarget.isEmpty()) {
        // syncfs() gets only a descriptor, so the folder's path is read from the link Linux keeps
        // for it under /proc. The target is read before the real flush runs.
        flushes.append({QFileInfo(u"/proc/self/fd/%1"_s.arg(descriptor)).symLinkTarget(),
                        contentOf(watchedTarget)});
    }
    using Syncfs = int (*)(int);
    // RTLD_NEXT continues the search after this program, which skips the function being defined
    // here; a plain lookup could find it again and recurse. The result is looked up once and kept.
    static const auto system = reinterpret_cast<Syncfs>(dlsym(RTLD_NEXT, "syncfs"));
    // Reports failure the way a system without the call would, through errno and -1.
    if (!system) {
        errno = ENOSYS;
        return -1;
    }
    return system(descriptor);
}

class TestStagedFolder : public QObject
{
    Q_OBJECT

private slots:
    void replacesTheFolderWhole_data()
    {
        QTest::addColumn<Content>("before");
        QTest::newRow("folder with content") << oldSet;
        QTest::newRow("empty folder") << Content();
        QTest::newRow("no folder yet") << missing;
    }
    void replacesTheFolderWhole()
    {
        QFETCH(Content, before);
        Place place;
        if (before != missing)
            fill(place.target(), before);
        const QStringList neighbours = place.neighbours();

        // The trailing slash is deliberate input: the staging folder must still be named after
        // RAZUDUZU and lie beside it, as the path check below confirms.
        StagedFolder folder(place.target() + u'/');
        QVERIFY2(folder.open(), qPrintable(folder.errorString()));
        QCOMPARE(folder.path(), place.staging());
        fill(folder.path(), newSet);
        // Filling the staging folder must not show in the target before commit().
        QCOMPARE(contentOf(place.target()), before);
        QVERIFY2(folder.commit(), qPrintable(folder.errorString()));

        QCOMPARE(contentOf(place.target()), newSet);
        // The exact list proves that neither the staging nor the set-aside folder remains. Upper
        // case sorts before lower case here.
        QCOMPARE(place.entries(), (QStringList{u"RAZUDUZU"_s, u"config.ini"_s, u"src"_s}));
        QCOMPARE(place.neighbours(), neighbours);
    }

    // The new content is on disk before a name points to it: its filesystem is flushed once,
    // while the target still holds what it held.
    void flushesTheNewContentBeforePuttingItInPlace_data()
    {
        QTest::addColumn<Content>("before");
        QTest::newRow("folder with content") << oldSet;
        QTest::newRow("no folder yet") << missing;
    }
    void flushesTheNewContentBeforePuttingItInPlace()
    {
        QFETCH(Content, before);
        Place place;
        if (before != missing)
            fill(place.target(), before);
        StagedFolder folder(place.target());
        QVERIFY2(folder.open(), qPrintable(folder.errorString()));
        fill(folder.path(), newSet);
        // Taken before commit(), after which the staging folder no longer has this path. It is
        // canonical because the link read in syncfs() gives a path with symbolic links resolved.
        const QString staging = QFileInfo(folder.path()).canonicalFilePath();

        flushes.clear();
        // Watching starts only now, so flushes made by open() are not counted.
        watchedTarget = place.target();
        const bool committed = folder.commit();
        // Ends before the first check, since a failing check returns from the test and would leave
        // the watch on for later ones.
        watchedTarget.clear();
        QVERIFY2(committed, qPrintable(folder.errorString()));
        QCOMPARE(flushes.size(), 1);
        QCOMPARE(flushes.front().folder, staging);
        // Had the flush come after the swap, the recorded target would be newSet.
        QCOMPARE(flushes.front().target, before);
        QCOMPARE(contentOf(place.target()), newSet);
    }

    void anUncommittedReplacementChangesNothing()
    {
        Place place;
        fill(place.target(), oldSet);
        const QStringList before = treeDigest(place.parent());
        {
            // Leaving the scope without commit() runs the destructor, which has to remove the
            // filled staging folder.
            StagedFolder folder(place.target());
            QVERIFY(folder.open());
            fill(folder.path(), newSet);
        }
        QCOMPARE(treeDigest(place.parent()), before);
    }

    // What a replacement killed at each step leaves, and what the target holds once the next
    // replacement has opened: never a mixture, never the leftovers.
    void repairsWhatAKilledReplacementLeft_data()
    {
        QTest::addColumn<Content>("target");
        QTest::addColumn<Content>("staging");
        QTest::addColumn<Content>("aside");
        QTest::addColumn<Content>("repaired");
        // The cut-off text "ne" stands for a file whose writing was interrupted. Such a staging
        // folder is discarded, whether or not a target exists.
        QTest::newRow("killed while writing")
            << oldSet << Content{u"a.mp3=ne"_s} << missing << oldSet;
        QTest::newRow("killed while writing the first content")
            << missing << Content{u"a.mp3=ne"_s} << missing << missing;
        // An exchange swaps the two names in one step, so the target is already complete and the
        // staging folder holds only the old content, which can go.
        QTest::newRow("killed after the exchange, old content in staging")
            << newSet << oldSet << missing << newSet;
        // The target was moved aside and its successor not yet moved in. The old content returns,
        // even though the staging folder holds the whole new set.
        QTest::newRow("killed between the renames without exchange")
            << missing << newSet << oldSet << oldSet;
        // Only part of the old content is left in the set-aside folder. Because the target exists,
        // that remainder is deleted; the set-aside folder is put back only when the target is
        // missing, as in the row above.
        QTest::newRow("killed while removing the old content set aside")
            << newSet << missing << Content{u"b.mp3=old b"_s} << newSet;
    }
    void repairsWhatAKilledReplacementLeft()
    {
        QFETCH(Content, target);
        QFETCH(Content, staging);
        QFETCH(Content, aside);
        QFETCH(Content, repaired);
        Place place;
        for (const auto& [path, content] :
             {std::pair{place.target(), target}, std::pair{place.staging(), staging},
              std::pair{place.aside(), aside}}) {
            if (content != missing)
                fill(path, content);
        }
        const QStringList neighbours = place.neighbours();
        {
            StagedFolder folder(place.target());
            // The repair is part of open(), before anything is committed.
            QVERIFY2(folder.open(), qPrintable(folder.errorString()));
            QCOMPARE(contentOf(place.target()), repaired);
            // The new staging folder starts empty, so files from the killed run cannot slip into
            // the next commit.
            QCOMPARE(contentOf(folder.path()), Content());
            QVERIFY(!QFileInfo::exists(place.aside()));
        }
        // Dropping the replacement uncommitted must keep the repaired target and take away its own
        // staging folder.
        QCOMPARE(contentOf(place.target()), repaired);
        QVERIFY(!QFileInfo::exists(place.staging()));
        QCOMPARE(place.neighbours(), neighbours);
    }

    // None of these is replaced, and nothing in the parent folder changes.
    void refusesWhatItCannotReplaceWhole_data()
    {
        QTest::addColumn<QString>("which");
        QTest::newRow("a file") << u"file"_s;
        QTest::newRow("a link to a folder") << u"link"_s;
        QTest::newRow("a missing parent") << u"no parent"_s;
        QTest::newRow("a staging folder itself") << u"staging"_s;
        QTest::newRow("a file where the set-aside folder goes") << u"aside file"_s;
        QTest::newRow("a link where the staging folder goes") << u"staging link"_s;
    }
    void refusesWhatItCannotReplaceWhole()
    {
        QFETCH(QString, which);
        Place place;
        // The links below lead here. The file inside would show if a replacement followed a link
        // and wrote or deleted through it.
        fill(place.parent() + u"/elsewhere"_s, {u"keep.mp3=keep"_s});
        QString target = place.target();
        if (which == u"file"_s) {
            writeFile(target, "a file");
        } else if (which == u"link"_s) {
            QVERIFY(QFile::link(place.parent() + u"/elsewhere"_s, target));
        } else if (which == u"no parent"_s) {
            target = place.parent() + u"/gone/RAZUDUZU"_s;
        } else if (which == u"staging"_s) {
            // The target itself bears a staging name, which a later repair would take for a
            // leftover.
            fill(place.staging(), oldSet);
            target = place.staging();
        } else if (which == u"aside file"_s) {
            fill(target, oldSet);
            // A plain file under the set-aside name is not something a replacement leaves behind,
            // so it must not be cleared away as one.
            writeFile(place.aside(), "mine");
        } else if (which == u"staging link"_s) {
            fill(target, oldSet);
            QVERIFY(QFile::link(place.parent() + u"/elsewhere"_s, place.staging()));
        }
        const QStringList before = treeDigest(place.parent());
        {
            StagedFolder folder(target);
            QVERIFY(!folder.open());
            QVERIFY(!folder.errorString().isEmpty());
        }
        // Compared after the destructor has run, so cleaning up after a failed open() must not
        // touch anything either.
        QCOMPARE(treeDigest(place.parent()), before);
    }

    void replacementsInOneFolderTakeTurns()
    {
        Place place;
        fill(place.target(), oldSet);
        // Held by pointer so that the test can end this replacement before its own scope does.
        auto first = std::make_unique<StagedFolder>(place.target());
        QVERIFY(first->open());
        StagedFolder second(place.parent() + u"/other"_s);
        // The targets differ, yet the second is refused: the turn is taken for the parent folder,
        // which the error message names.
        QVERIFY(!second.open());
        QVERIFY2(second.errorString().contains(place.parent()), qPrintable(second.errorString()));
        fill(first->path(), newSet);
        QVERIFY(first->commit());
        // The third replacement is opened only once the first is destroyed, not merely committed.
        first.reset();
        StagedFolder third(place.parent() + u"/other"_s);
        QVERIFY2(third.open(), qPrintable(third.errorString()));
        QCOMPARE(contentOf(place.target()), newSet);
    }

    void stagedFolderNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("staged");
        // A staged name needs both the leading dot and one of the two markers at its end; the last
        // rows each lack one or both.
        QTest::newRow("staging") << u".RAZUDUZU.ivrdesk-staging"_s << true;
        QTest::newRow("set aside") << u".out.ivrdesk-aside"_s << true;
        QTest::newRow("a set") << u"RAZUDUZU"_s << false;
        QTest::newRow("marker without the dot") << u"RAZUDUZU.ivrdesk-staging"_s << false;
        QTest::newRow("hidden folder") << u".cache"_s << false;
    }
    void stagedFolderNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, staged);
        QCOMPARE(isStagedFolderName(name), staged);
    }

    // The staging folder's name beside the target must fit the 255 bytes of a name.
    void replacesOnlyNamesThatLeaveRoomForTheStaging_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("replaced");
        // The staging name adds a dot in front and the 16 bytes of ".ivrdesk-staging" behind: 238
        // + 1 + 16 = 255 just fits, and 239 would give 256.
        QTest::newRow("238 bytes") << 238 << true;
        QTest::newRow("239 bytes") << 239 << false;
    }
    void replacesOnlyNamesThatLeaveRoomForTheStaging()
    {
        QFETCH(int, length);
        QFETCH(bool, replaced);
        QTemporaryDir parent;
        // The letter n takes one byte in UTF-8, so the length in characters equals the length in
        // bytes.
        const QString target = parent.filePath(QString(length, u'n'));
        QVERIFY(QDir().mkpath(target));
        QCOMPARE(fitsStagedFolderName(QFileInfo(target).fileName()), replaced);
        StagedFolder folder(target);
        // open() must agree with fitsStagedFolderName(), so that a caller can ask beforehand.
        QCOMPARE(folder.open(), replaced);
        if (!replaced) {
            // The message has to tell the longest name allowed.
            QVERIFY2(folder.errorString().contains(u"238"_s), qPrintable(folder.errorString()));
            return;
        }
        // Committing with nothing written is valid and leaves an empty folder as the target.
        QVERIFY(folder.commit());
        QVERIFY(QFileInfo(target).isDir());
    }

    void plainFileNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("plain");
        QTest::newRow("prompt") << u"welcome.mp3"_s << true;
        QTest::newRow("hidden file") << u".notes"_s << true;
        // A colon counts against a name when it follows a single first letter, as in C:x.mp3; here
        // two letters come before it.
        QTest::newRow("colon later in the name") << u"ab:c.mp3"_s << true;
        QTest::newRow("empty") << u""_s << false;
        QTest::newRow("dot") << u"."_s << false;
        QTest::newRow("dot dot") << u".."_s << false;
        QTest::newRow("climbing out") << u"../../../../etc/passwd"_s << false;
        QTest::newRow("absolute") << u"/etc/passwd"_s << false;
        // Backslashes are refused even though Linux allows them in a file name.
        QTest::newRow("backslash") << u"..\\x.mp3"_s << false;
        QTest::newRow("drive letter") << u"C:x.mp3"_s << false;
        QTest::newRow("drive path") << u"d:\\x.mp3"_s << false;
        // The system would take the name only up to the NUL.
        QTest::newRow("NUL inside") << u"1\u00002.mp3"_s << false;
    }
    void plainFileNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, plain);
        QCOMPARE(isPlainFileName(name), plain);
    }
};

QTEST_GUILESS_MAIN(TestStagedFolder)
#include "tst_stagedfolder.moc"
