// The staging of a new library: put in place without replacing anything, taken back when the
// catalogue refuses it, and the staging folders of killed imports cleaned without touching those
// of running imports or anything not named like a staging folder.

#include "catalogue/catalogue.h"
#include "catalogue/librarystaging.h"
#include "settings/error.h"
#include "settings/profilestore.h"
#include "support/programfolder.h"
#include "support/treedigest.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <dlfcn.h>
#include <memory>
#include <sys/stat.h>

using namespace Qt::Literals::StringLiterals;
using namespace ivr;
using ivr::test::ProgramData;
using ivr::test::TemporaryProgramFolder;
using ivr::test::treeDigest;

namespace {

const QString holdArgument = u"--hold-staging"_s;
const QString sharedArgument = u"--hold-shared"_s;

// The catalogue changes with every row; everything else of the program folder must not.
QStringList programDigest(const QString& programFolder, const QString& leftOut = QString())
{
    return treeDigest(programFolder, [&leftOut](const QString& path) {
        return path.startsWith(u"config/kvt.mdb"_s) || (!leftOut.isEmpty() && path == leftOut);
    });
}

QStringList digestOf(const QString& programFolder, const QString& name)
{
    return treeDigest(programFolder, [&name](const QString& path) {
        return path != name && !path.startsWith(name + u'/');
    });
}

// The digest lines of a folder's content as they read once the folder is name in the program
// folder.
QStringList placedAs(const QStringList& content, const QString& name)
{
    QStringList lines{name + u"/ folder"_s};
    for (const QString& line : content)
        lines << name + u'/' + line;
    lines.sort();
    return lines;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// What an import writes into its staging folder.
void writeLibrary(const QString& folder)
{
    writeFile(folder + u"/config.ini"_s, "[SYS]\r\nHoldTime=10\r\n");
    writeFile(folder + u"/src/greeting.mp3"_s, "ID3 greeting");
    QVERIFY(QDir().mkpath(folder + u"/RAZUDUZU"_s));
}

// Every insert into the catalogue fails from now on.
void makeCatalogueRefuseRows(const QString& cataloguePath)
{
    const QString connection = u"refusing"_s;
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(u"QSQLITE"_s, connection);
        database.setDatabaseName(cataloguePath);
        QVERIFY(database.open());
        QSqlQuery query(database);
        QVERIFY(query.exec(u"create trigger refuse before insert on RecordBase "
                           u"begin select raise(abort, 'no new rows'); end"_s));
    }
    QSqlDatabase::removeDatabase(connection);
}

// Another process importing into the program folder: this test program run with
// --hold-staging, which makes a staging folder, says where, and keeps it until its input ends.
class OtherImport
{
public:
    explicit OtherImport(const QString& programFolder, const QStringList& sharedFiles = {})
    {
        m_process.start(
            QCoreApplication::applicationFilePath(),
            QStringList{sharedFiles.isEmpty() ? holdArgument : sharedArgument, programFolder} +
                sharedFiles);
        if (m_process.waitForReadyRead(30000))
            m_folderName = QString::fromLocal8Bit(m_process.readLine().trimmed());
    }
    ~OtherImport()
    {
        m_process.kill();
        m_process.waitForFinished();
    }

    QString folderName() const { return m_folderName; }
    bool kill()
    {
        m_process.kill();
        return m_process.waitForFinished(30000);
    }
    bool finish()
    {
        m_process.closeWriteChannel();
        return m_process.waitForFinished(30000) && m_process.exitStatus() == QProcess::NormalExit &&
               m_process.exitCode() == 0;
    }

private:
    QProcess m_process;
    QString m_folderName;
};

// Makes a staging and, for each name, a prompt in the shared folder as an import makes one, or
// with a leading "=", takes the prompt there as an import uses one.
int holdStaging(const QString& programFolder, const QStringList& sharedFiles)
{
    try {
        Installation installation;
        installation.programFolder = programFolder;
        Catalogue catalogue(installation.cataloguePath());
        LibraryStaging staging(installation, catalogue);
        QFile file(staging.path() + u"/half.mp3"_s);
        if (!file.open(QIODevice::WriteOnly) || file.write("half a prompt") < 0)
            return 2;
        file.close();
        for (const QString& name : sharedFiles) {
            const QString path =
                installation.ogmSourceFolder() + u'/' + name.mid(name.startsWith(u'='));
            if (name.startsWith(u'=')) {
                if (!staging.useSharedFile(path, [&path] { return QFileInfo(path).isFile(); }))
                    return 3;
                continue;
            }
            staging.claimSharedFile(path);
            QFile prompt(path);
            if (!prompt.open(QIODevice::NewOnly) || prompt.write("made by an import") < 0)
                return 4;
        }
        std::printf("%s\n", QFile::encodeName(QFileInfo(staging.path()).fileName()).constData());
        std::fflush(stdout);
        while (std::getchar() != EOF) {
        }
        return 0;
    } catch (const Error& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}

// What the lock file of each staging folder held when the folder was renamed to a library's name.
QList<QByteArray> lockFilesAtRename;

} // namespace

// The test program's own rename is found before the C library's, which it calls after taking
// note: the lock file is read at the moment the folder gets its name, with no hook in the code.
extern "C" int renameat2(int fromFolder, const char* from, int toFolder, const char* to,
                         unsigned int flags) noexcept
{
    const QString source = QFile::decodeName(from);
    if (isLibraryStagingName(QFileInfo(source).fileName())) {
        QFile lock(source + u"/.import.lock"_s);
        lockFilesAtRename.append(lock.open(QIODevice::ReadOnly) ? lock.readAll() : "(no lock)");
    }
    using Rename = int (*)(int, const char*, int, const char*, unsigned int);
    static const auto system = reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "renameat2"));
    return system(fromFolder, from, toFolder, to, flags);
}

class TestLibraryStaging : public QObject
{
    Q_OBJECT

private slots:
    void commit_data();
    void commit();
    void leftovers_data();
    void leftovers();
    void sharedFilesOfKilledImports_data();
    void sharedFilesOfKilledImports();
    void recordsOutsideTheSharedFolderRemoveNothing_data();
    void recordsOutsideTheSharedFolderRemoveNothing();
};

void TestLibraryStaging::commit_data()
{
    QTest::addColumn<QString>("appearing");
    QTest::addColumn<bool>("catalogueRefuses");
    QTest::addColumn<bool>("committed");

    QTest::newRow("free name") << QString() << false << true;
    QTest::newRow("a folder took the name") << u"folder"_s << false << false;
    QTest::newRow("an empty folder took the name") << u"empty folder"_s << false << false;
    QTest::newRow("a file took the name") << u"file"_s << false << false;
    QTest::newRow("a link took the name") << u"link"_s << false << false;
    QTest::newRow("the catalogue refuses the row") << QString() << true << false;
}

void TestLibraryStaging::commit()
{
    QFETCH(QString, appearing);
    QFETCH(bool, catalogueRefuses);
    QFETCH(bool, committed);

    const TemporaryProgramFolder program(ProgramData::Installed);
    const Installation installation = program.installation();
    const QString name = u"New library"_s;
    // A program folder others may read: the staging folder is private, the library must not be.
    QCOMPARE(chmod(QFile::encodeName(program.path()).constData(), 0750), 0);
    const QTemporaryDir outside;
    writeFile(outside.filePath(u"elsewhere/precious.mp3"_s), "someone's recording");
    const QStringList outsideBefore = treeDigest(outside.path());
    const QTemporaryDir reference;
    writeLibrary(reference.path());
    const QStringList before = programDigest(program.path());
    if (catalogueRefuses)
        makeCatalogueRefuseRows(installation.cataloguePath());
    {
        Catalogue catalogue(installation.cataloguePath());
        LibraryStaging staging(installation, catalogue);
        QCOMPARE(QFileInfo(staging.path()).path(), installation.programFolder);
        QCOMPARE(staging.installation().librarySettingsPath(), staging.path() + u"/config.ini"_s);
        writeLibrary(staging.path());

        // The name is taken after the staging was made, as another window or process may do.
        const QString target = program.filePath(name);
        if (appearing == u"folder"_s)
            writeFile(target + u"/mine.mp3"_s, "another recording");
        else if (appearing == u"empty folder"_s)
            QVERIFY(QDir().mkdir(target));
        else if (appearing == u"file"_s)
            writeFile(target, "a file");
        else if (appearing == u"link"_s)
            QVERIFY(QFile::link(outside.filePath(u"elsewhere"_s), target));
        const QStringList obstacle = digestOf(program.path(), name);

        lockFilesAtRename.clear();
        try {
            staging.commit(name, MultiSegment);
            QVERIFY2(committed, "the staged library was put in place");
        } catch (const Error& error) {
            QVERIFY2(!committed, qPrintable(error.description()));
            if (!appearing.isEmpty())
                QVERIFY2(error.description().contains(QDir::toNativeSeparators(target)),
                         qPrintable(error.description()));
        }
        // Killed after the rename, the folder is known as this import's by its lock file.
        QCOMPARE(lockFilesAtRename, QList<QByteArray>{name.toUtf8()});
        QCOMPARE(digestOf(program.path(), name),
                 committed ? placedAs(treeDigest(reference.path()), name) : obstacle);
        if (committed) {
            struct stat library;
            QCOMPARE(stat(QFile::encodeName(target).constData(), &library), 0);
            QCOMPARE(library.st_mode & 0777, mode_t(0750));
        }
        QCOMPARE(catalogue.GetLibraryType(name),
                 committed ? std::optional<int>(MultiSegment) : std::nullopt);
    }
    // Nothing else changed, and the staging folder is gone either way.
    QCOMPARE(programDigest(program.path(), name), before);
    QCOMPARE(treeDigest(outside.path()), outsideBefore);
}

void TestLibraryStaging::leftovers_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("outcome");

    QTest::newRow("killed import") << u"killed"_s << u"removed"_s;
    QTest::newRow("running import") << u"running"_s << u"kept"_s;
    QTest::newRow("killed before its lock") << u"empty"_s << u"removed"_s;
    QTest::newRow("name one digit short") << u"short"_s << u"kept"_s;
    QTest::newRow("name with capital digits") << u"capital"_s << u"kept"_s;
    QTest::newRow("name with a prefix") << u"prefixed"_s << u"kept"_s;
    QTest::newRow("listed in the catalogue") << u"listed"_s << u"kept"_s;
    QTest::newRow("link to a leftover elsewhere") << u"link"_s << u"kept"_s;
    QTest::newRow("renamed into place, killed before its row") << u"committed"_s << u"removed"_s;
    QTest::newRow("library folder whose lock file names another")
        << u"named another"_s << u"kept"_s;
    // Killed after its row: the next import finishes it, and it is a library from then on.
    QTest::newRow("killed after its row") << u"committed, listed"_s << u"completed"_s;
    // Complete (its lock file emptied after the row), its row removed by hand: a library
    // folder of the user's, never a leftover.
    QTest::newRow("complete, row removed by hand") << u"complete"_s << u"kept"_s;
}

void TestLibraryStaging::leftovers()
{
    QFETCH(QString, kind);
    QFETCH(QString, outcome);

    const TemporaryProgramFolder program(ProgramData::Installed);
    const Installation installation = program.installation();
    const QTemporaryDir outside;
    auto other = std::make_unique<OtherImport>(program.path());
    const QString stagingName = other->folderName();
    QVERIFY2(isLibraryStagingName(stagingName), qPrintable(stagingName));
    QVERIFY(QFileInfo(program.filePath(stagingName + u"/half.mp3"_s)).isFile());
    if (kind != u"running"_s)
        QVERIFY(other->kill());

    // What a killed import leaves, under names and in places no import would give it.
    QString leftover = stagingName;
    const auto moveLeftover = [&](const QString& to) {
        QVERIFY(QDir().rename(program.filePath(leftover), to));
        leftover = QFileInfo(to).fileName();
    };
    if (kind == u"empty"_s) {
        QVERIFY(QDir(program.filePath(leftover)).removeRecursively());
        QVERIFY(QDir().mkdir(program.filePath(leftover)));
    } else if (kind == u"short"_s) {
        moveLeftover(program.filePath(stagingName.chopped(1)));
    } else if (kind == u"capital"_s) {
        moveLeftover(program.filePath(stagingName.chopped(1) + u'A'));
    } else if (kind == u"prefixed"_s) {
        moveLeftover(program.filePath(u"x"_s + stagingName));
    } else if (kind == u"listed"_s) {
        Catalogue(installation.cataloguePath()).AddLibrary(leftover);
    } else if (kind == u"link"_s) {
        moveLeftover(outside.filePath(stagingName));
        QVERIFY(QFile::link(outside.filePath(leftover), program.filePath(leftover)));
    } else if (kind.startsWith(u"committed"_s) || kind == u"named another"_s ||
               kind == u"complete"_s) {
        // What a commit writes into the lock file before the rename, and empties it to after
        // the catalogue row.
        QFile lock(program.filePath(leftover + u"/.import.lock"_s));
        QVERIFY(lock.open(QIODevice::WriteOnly));
        lock.write(kind.startsWith(u"committed"_s) ? "Orphan"
                   : kind == u"named another"_s    ? "Another"
                                                   : "");
        lock.close();
        writeFile(program.filePath(leftover + u"/.shared-files"_s), "+ogm/src/none.mp3\n");
        moveLeftover(program.filePath(u"Orphan"_s));
        if (kind == u"committed, listed"_s)
            Catalogue(installation.cataloguePath()).AddLibrary(leftover, MultiSegment);
    }
    const QStringList before = programDigest(program.path());
    const QStringList beforeWithoutLeftover = programDigest(program.path(), leftover);
    QVERIFY(before != beforeWithoutLeftover);
    QStringList completed = before;
    completed.removeIf([&leftover](const QString& line) {
        return line.startsWith(leftover + u"/.import.lock "_s) ||
               line.startsWith(leftover + u"/.shared-files "_s);
    });
    const QStringList outsideBefore = treeDigest(outside.path());

    {
        Catalogue catalogue(installation.cataloguePath());
        const LibraryStaging staging(installation, catalogue);
        QVERIFY(QFileInfo(staging.path()).isDir());
        QVERIFY(staging.path() != program.filePath(leftover));
    }
    QCOMPARE(programDigest(program.path()), outcome == u"removed"_s     ? beforeWithoutLeftover
                                            : outcome == u"completed"_s ? completed
                                                                        : before);
    QCOMPARE(treeDigest(outside.path()), outsideBefore);

    if (kind == u"running"_s) {
        // The running import still has its staging folder, and takes it away itself.
        QVERIFY(other->finish());
        QVERIFY(!QFileInfo::exists(program.filePath(leftover)));
    }
    if (outcome == u"completed"_s) {
        // Its row removed by hand now, it is still no leftover.
        Catalogue(installation.cataloguePath()).RemoveLibrary(leftover);
        {
            Catalogue catalogue(installation.cataloguePath());
            const LibraryStaging staging(installation, catalogue);
        }
        QCOMPARE(programDigest(program.path()), completed);
    }
}

void TestLibraryStaging::sharedFilesOfKilledImports_data()
{
    QTest::addColumn<bool>("chosen");
    QTest::addColumn<bool>("usedByRunning");
    QTest::addColumn<bool>("removed");

    QTest::newRow("used by nobody") << false << false << true;
    QTest::newRow("chosen by a listed library since") << true << false << false;
    QTest::newRow("used by a running import") << false << true << false;
    QTest::newRow("chosen and used") << true << true << false;
}

// A killed import's prompts in the shared folder go with its staging, unless a listed library
// has chosen one since or another running import uses it; a prompt the killed import only used
// was never its own.
void TestLibraryStaging::sharedFilesOfKilledImports()
{
    QFETCH(bool, chosen);
    QFETCH(bool, usedByRunning);
    QFETCH(bool, removed);

    const TemporaryProgramFolder program(ProgramData::Installed);
    const Installation installation = program.installation();
    program.writeFile(u"ogm/src/before.mp3"_s, "the user's own");
    auto killed =
        std::make_unique<OtherImport>(program.path(), QStringList{u"made.mp3"_s, u"=before.mp3"_s});
    QVERIFY2(isLibraryStagingName(killed->folderName()), qPrintable(killed->folderName()));
    QVERIFY(QFileInfo(program.filePath(u"ogm/src/made.mp3"_s)).isFile());
    // Another import that took the prompt as it is while the first was still at work.
    std::unique_ptr<OtherImport> running;
    if (usedByRunning) {
        running = std::make_unique<OtherImport>(program.path(), QStringList{u"=made.mp3"_s});
        QVERIFY2(isLibraryStagingName(running->folderName()), qPrintable(running->folderName()));
    }
    QVERIFY(killed->kill());
    if (chosen) {
        // The user picks the prompt for a segment of a listed library.
        QString error;
        QVERIFY2(ProfileStore::shared().write(program.filePath(u"MultiSegment/config.ini"_s),
                                              u"FileName", u"ogm0", u"1,made.mp3",
                                              FileCodePage::libraryFile(CodePage::Western), &error),
                 qPrintable(error));
    }
    const QString made = program.filePath(u"ogm/src/made.mp3"_s);

    {
        Catalogue catalogue(installation.cataloguePath());
        const LibraryStaging staging(installation, catalogue);
    }
    QCOMPARE(QFileInfo::exists(made), !removed);
    QCOMPARE(program.readFile(u"ogm/src/before.mp3"_s), QByteArray("the user's own"));
    QVERIFY(!QFileInfo::exists(program.filePath(killed->folderName())));

    if (running) {
        // The prompt became the running import's: killed too, its clean-up takes it unless a
        // library chose it.
        QVERIFY(running->kill());
        {
            Catalogue catalogue(installation.cataloguePath());
            const LibraryStaging staging(installation, catalogue);
        }
        QCOMPARE(QFileInfo::exists(made), chosen);
        QCOMPARE(program.readFile(u"ogm/src/before.mp3"_s), QByteArray("the user's own"));
    }
}

void TestLibraryStaging::recordsOutsideTheSharedFolderRemoveNothing_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<bool>("linkedSharedFolder");

    QTest::newRow("parent of the program folder") << u"+../victim.mp3"_s << false;
    QTest::newRow("absolute path") << u"+@/victim.mp3"_s << false;
    QTest::newRow("up from the shared folder") << u"+ogm/src/../../../victim.mp3"_s << false;
    QTest::newRow("another library's file") << u"+Default/config.ini"_s << false;
    QTest::newRow("the ogm folder itself") << u"+ogm/src/.."_s << false;
    QTest::newRow("a subfolder of the shared folder") << u"+ogm/src/sub/victim.mp3"_s << false;
    QTest::newRow("ogm is a link out of the program folder") << u"+ogm/src/victim.mp3"_s << true;
}

// A leftover record is what a killed process wrote, or anyone since: whatever it names, the
// clean-up removes nothing but a file of the shared folder itself.
void TestLibraryStaging::recordsOutsideTheSharedFolderRemoveNothing()
{
    QFETCH(QString, record);
    QFETCH(bool, linkedSharedFolder);

    const QTemporaryDir parent;
    const QString programPath = parent.filePath(u"program"_s);
    {
        const TemporaryProgramFolder source(ProgramData::Installed);
        QVERIFY(QDir().rename(source.path(), programPath));
        QVERIFY(QDir().mkpath(source.path()));
    }
    Installation installation;
    installation.programFolder = programPath;
    writeFile(parent.filePath(u"victim.mp3"_s), "beside the program folder");
    const QTemporaryDir outside;
    writeFile(outside.filePath(u"victim.mp3"_s), "elsewhere");
    writeFile(programPath + u"/ogm/src/sub/victim.mp3"_s, "in a subfolder");
    if (linkedSharedFolder) {
        writeFile(outside.filePath(u"ogm/src/victim.mp3"_s), "behind a link");
        QVERIFY(QDir(programPath + u"/ogm"_s).removeRecursively());
        QVERIFY(QFile::link(outside.filePath(u"ogm"_s), programPath + u"/ogm"_s));
    }

    auto killed = std::make_unique<OtherImport>(programPath);
    QVERIFY2(isLibraryStagingName(killed->folderName()), qPrintable(killed->folderName()));
    QVERIFY(killed->kill());
    QString line = record;
    line.replace(u'@', outside.path());
    writeFile(programPath + u'/' + killed->folderName() + u"/.shared-files"_s,
              QFile::encodeName(line) + '\n');
    const QString leftover = killed->folderName();
    const auto skip = [&leftover](const QString& path) {
        return path == u"program/"_s + leftover || path.startsWith(u"program/config/kvt.mdb"_s);
    };
    const QStringList parentBefore = treeDigest(parent.path(), skip);
    const QStringList outsideBefore = treeDigest(outside.path());

    {
        Catalogue catalogue(installation.cataloguePath());
        const LibraryStaging staging(installation, catalogue);
    }
    QVERIFY(!QFileInfo::exists(programPath + u'/' + leftover));
    QCOMPARE(treeDigest(parent.path(), skip), parentBefore);
    QCOMPARE(treeDigest(outside.path()), outsideBefore);
}

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc >= 3 && (QString::fromLocal8Bit(argv[1]) == holdArgument ||
                      QString::fromLocal8Bit(argv[1]) == sharedArgument)) {
        QStringList sharedFiles;
        for (int i = 3; i < argc; ++i)
            sharedFiles << QString::fromLocal8Bit(argv[i]);
        return holdStaging(QString::fromLocal8Bit(argv[2]), sharedFiles);
    }
    TestLibraryStaging test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_librarystaging.moc"
