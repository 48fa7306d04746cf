// The staging of a new library: put in place without replacing anything, taken back when the
// catalogue refuses it, and the staging folders of killed imports cleaned without touching those
// of running imports or anything not named like a staging folder.

#include "catalogue/catalogue.h"
#include "catalogue/librarystaging.h"
#include "settings/error.h"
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
    explicit OtherImport(const QString& programFolder)
    {
        m_process.start(QCoreApplication::applicationFilePath(), {holdArgument, programFolder});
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

int holdStaging(const QString& programFolder)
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
    QTest::addColumn<bool>("removed");

    QTest::newRow("killed import") << u"killed"_s << true;
    QTest::newRow("running import") << u"running"_s << false;
    QTest::newRow("killed before its lock") << u"empty"_s << true;
    QTest::newRow("name one digit short") << u"short"_s << false;
    QTest::newRow("name with capital digits") << u"capital"_s << false;
    QTest::newRow("name with a prefix") << u"prefixed"_s << false;
    QTest::newRow("listed in the catalogue") << u"listed"_s << false;
    QTest::newRow("link to a leftover elsewhere") << u"link"_s << false;
    QTest::newRow("renamed into place, killed before its row") << u"committed"_s << true;
    QTest::newRow("library folder whose lock file names another") << u"named another"_s << false;
}

void TestLibraryStaging::leftovers()
{
    QFETCH(QString, kind);
    QFETCH(bool, removed);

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
    } else if (kind == u"committed"_s || kind == u"named another"_s) {
        // What a commit writes into the lock file before the rename.
        QFile lock(program.filePath(leftover + u"/.import.lock"_s));
        QVERIFY(lock.open(QIODevice::WriteOnly));
        lock.write(kind == u"committed"_s ? "Orphan" : "Another");
        lock.close();
        moveLeftover(program.filePath(u"Orphan"_s));
    }
    const QStringList before = programDigest(program.path());
    const QStringList beforeWithoutLeftover = programDigest(program.path(), leftover);
    QVERIFY(before != beforeWithoutLeftover);
    const QStringList outsideBefore = treeDigest(outside.path());

    {
        Catalogue catalogue(installation.cataloguePath());
        const LibraryStaging staging(installation, catalogue);
        QVERIFY(QFileInfo(staging.path()).isDir());
        QVERIFY(staging.path() != program.filePath(leftover));
    }
    QCOMPARE(programDigest(program.path()), removed ? beforeWithoutLeftover : before);
    QCOMPARE(treeDigest(outside.path()), outsideBefore);

    if (kind == u"running"_s) {
        // The running import still has its staging folder, and takes it away itself.
        QVERIFY(other->finish());
        QVERIFY(!QFileInfo::exists(program.filePath(leftover)));
    }
}

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && QString::fromLocal8Bit(argv[1]) == holdArgument)
        return holdStaging(QString::fromLocal8Bit(argv[2]));
    TestLibraryStaging test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_librarystaging.moc"
