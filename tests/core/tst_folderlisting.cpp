#include "voiceset/folderlisting.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;
using ivr::FolderListing;
using FileState = FolderListing::FileState;

Q_DECLARE_METATYPE(FileState)

namespace {

void writeFile(const QString& path)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly) && file.write("ID3") == 3, qPrintable(path));
}

// What a look-up of the one path says, the way a plan checked each copy before folders were
// listed.
FileState lookedUpOnItsOwn(const QString& path)
{
    const QFileInfo info(path);
    if (info.isSymLink())
        return FileState::Link;
    if (!info.exists())
        return FileState::Missing;
    if (!info.isFile())
        return FileState::NotRegular;
    return info.isReadable() ? FileState::Readable : FileState::Unreadable;
}

// A folder "src" with files whose names only differ in case, a folder named like a prompt,
// links to a file, to a folder and to nothing, a FIFO, a file no one may read, and names with
// dots, blanks and non-ASCII letters; beside it outside.mp3 and src/sub/inner.mp3.
class TrickyFolder
{
public:
    TrickyFolder()
    {
        const QString src = path();
        QDir().mkpath(src + u"/sub"_s);
        QDir().mkpath(src + u"/x.mp3"_s);
        for (const QString& name : {u"Welcome.mp3"_s, u"welcome.MP3"_s, u"Please hold....mp3"_s,
                                    u" spaced .mp3"_s, u"欢迎词.mp3"_s, u".hidden.mp3"_s,
                                    u"no extension"_s, u"secret.mp3"_s, u"sub/inner.mp3"_s})
            writeFile(src + u'/' + name);
        writeFile(m_dir.filePath(u"outside.mp3"_s));
        QFile::link(src + u"/Welcome.mp3"_s, src + u"/link.mp3"_s);
        QFile::link(src + u"/sub"_s, src + u"/folderlink.mp3"_s);
        QFile::link(src + u"/gone.mp3"_s, src + u"/dangling.mp3"_s);
        ::mkfifo(QFile::encodeName(src + u"/pipe.mp3"_s).constData(), 0600);
        ::chmod(QFile::encodeName(src + u"/secret.mp3"_s).constData(), 0);
    }

    QString path() const { return m_dir.filePath(u"src"_s); }

private:
    QTemporaryDir m_dir;
};

} // namespace

class TestFolderListing : public QObject
{
    Q_OBJECT

private slots:
    void answersAsALookUpOfEachPath_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<FileState>("expected");

        // Whoever may read every file (the superuser) reads this one too.
        const FileState secret = ::geteuid() == 0 ? FileState::Readable : FileState::Unreadable;
        const std::initializer_list<std::pair<QString, FileState>> cases = {
            {u"Welcome.mp3"_s, FileState::Readable},
            {u"welcome.MP3"_s, FileState::Readable},
            {u"WELCOME.mp3"_s, FileState::Missing},
            {u"Welcome"_s, FileState::Missing},
            {u"x.mp3"_s, FileState::NotRegular},
            // A link is never followed, wherever it leads.
            {u"link.mp3"_s, FileState::Link},
            {u"folderlink.mp3"_s, FileState::Link},
            {u"dangling.mp3"_s, FileState::Link},
            {u"pipe.mp3"_s, FileState::NotRegular},
            {u"secret.mp3"_s, secret},
            {u"Please hold....mp3"_s, FileState::Readable},
            {u" spaced .mp3"_s, FileState::Readable},
            {u"spaced.mp3"_s, FileState::Missing},
            {u"欢迎词.mp3"_s, FileState::Readable},
            {u"欢迎词.MP3"_s, FileState::Missing},
            {u".hidden.mp3"_s, FileState::Readable},
            {u"no extension"_s, FileState::Readable},
            {u"sub/inner.mp3"_s, FileState::Readable},
            {u"../outside.mp3"_s, FileState::Readable},
            {u"sub"_s, FileState::NotRegular},
            {u"."_s, FileState::NotRegular},
            {u".."_s, FileState::NotRegular},
            {QString(), FileState::NotRegular},
            {u"Welcome.mp3\0x"_s, FileState::Missing},
            {u"*.mp3"_s, FileState::Missing},
        };
        for (const auto& [name, state] : cases)
            QTest::newRow(qPrintable(name)) << name << state;
    }

    // Paths and odd names are answered for the joined path, as before, whatever the name.
    void answersAsALookUpOfEachPath()
    {
        QFETCH(QString, name);
        QFETCH(FileState, expected);
        const TrickyFolder folder;
        const FolderListing listing(folder.path());
        QCOMPARE(listing.fileState(name), lookedUpOnItsOwn(folder.path() + u'/' + name));
        QCOMPARE(listing.fileState(name), expected);
        QCOMPARE(listing.filePath(name), folder.path() + u'/' + name);
    }

    // The listing is taken once: what changes in the folder afterwards is not seen.
    void listsTheFolderOnce()
    {
        const TrickyFolder folder;
        const FolderListing listing(folder.path());
        QCOMPARE(listing.fileState(u"Welcome.mp3"_s), FileState::Readable);
        writeFile(folder.path() + u"/later.mp3"_s);
        QCOMPARE(listing.fileState(u"later.mp3"_s), FileState::Missing);
        QCOMPARE(FolderListing(folder.path()).fileState(u"later.mp3"_s), FileState::Readable);
    }

    void aFolderThatIsNotThereHoldsNothing()
    {
        const TrickyFolder folder;
        const FolderListing listing(folder.path() + u"/missing"_s);
        QCOMPARE(listing.fileState(u"Welcome.mp3"_s), FileState::Missing);
        const FolderListing notAFolder(folder.path() + u"/Welcome.mp3"_s);
        QCOMPARE(notAFolder.fileState(u"Welcome.mp3"_s), FileState::Missing);
    }
};

QTEST_GUILESS_MAIN(TestFolderListing)
#include "tst_folderlisting.moc"
