// A new file appears whole at its name or not at all, never through a link, and by default never
// in place of anything that has the name, even what appeared while it was written.

#include "files/newfile.h"
#include "support/treedigest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>

using namespace Qt::Literals::StringLiterals;
using namespace ivr;
using namespace ivr::test;

namespace {

enum class AtName
{
    Nothing,
    File,
    LinkToVictim,
    DanglingLink,
    Folder
};

void putAtName(const QString& path, AtName state, const QString& victim)
{
    switch (state) {
    case AtName::Nothing:
        break;
    case AtName::File: {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("old file") == 8);
        break;
    }
    case AtName::LinkToVictim:
        QVERIFY(QFile::link(victim, path));
        break;
    case AtName::DanglingLink:
        QVERIFY(QFile::link(victim + u".gone"_s, path));
        break;
    case AtName::Folder:
        QVERIFY(QDir().mkpath(path + u"/inside"_s));
        break;
    }
}

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray contentsOrMissing(const QString& path)
{
    return QFileInfo::exists(path) ? contents(path) : QByteArray("(missing)");
}

// Each flush of a file or folder asked for while a name is watched: which one, and what the
// name held at that moment.
struct Flush
{
    ino_t inode;
    QByteArray atName;
};
QList<Flush> flushes;
QString watchedName;

void noteFlush(int descriptor)
{
    struct stat status;
    if (watchedName.isEmpty() || fstat(descriptor, &status) != 0)
        return;
    flushes.append({status.st_ino, contentsOrMissing(watchedName)});
}

// While set, the system has no files without a name, as on some filesystems.
bool refuseNamelessFiles = false;
int refusedNamelessFiles = 0;

template <typename Function> Function systemCall(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

} // namespace

// The test program's own calls are found before the C library's, which they call after taking
// note: a flush is seen where it happens, with no hook in the code that asks for it.
extern "C" int fsync(int descriptor)
{
    noteFlush(descriptor);
    static const auto system = systemCall<int (*)(int)>("fsync");
    return system(descriptor);
}

extern "C" int fdatasync(int descriptor)
{
    noteFlush(descriptor);
    static const auto system = systemCall<int (*)(int)>("fdatasync");
    return system(descriptor);
}

extern "C" int open(const char* path, int flags, ...)
{
    mode_t mode = 0;
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list arguments;
        va_start(arguments, flags);
        mode = va_arg(arguments, mode_t);
        va_end(arguments);
    }
    if (refuseNamelessFiles && (flags & O_TMPFILE) == O_TMPFILE) {
        ++refusedNamelessFiles;
        errno = EOPNOTSUPP;
        return -1;
    }
    static const auto system = systemCall<int (*)(const char*, int, ...)>("open");
    return system(path, flags, mode);
}

class TestNewFile : public QObject
{
    Q_OBJECT

private slots:
    void writesByTheRule_data()
    {
        QTest::addColumn<int>("atName");
        QTest::addColumn<bool>("replace");
        QTest::addColumn<bool>("written");
        const QList<std::pair<const char*, AtName>> states = {
            {"nothing", AtName::Nothing},
            {"a file", AtName::File},
            {"a link to another file", AtName::LinkToVictim},
            {"a dangling link", AtName::DanglingLink},
            {"a folder", AtName::Folder}};
        for (const auto& [name, state] : states) {
            QTest::addRow("keep, %s", name) << int(state) << false << (state == AtName::Nothing);
            QTest::addRow("replace, %s", name) << int(state) << true << (state != AtName::Folder);
        }
    }
    // Whatever happens at the name, the file a link leads to keeps every byte, and nothing but
    // the name changes in the folder.
    void writesByTheRule()
    {
        QFETCH(int, atName);
        QFETCH(bool, replace);
        QFETCH(bool, written);
        QTemporaryDir outside;
        QTemporaryDir dir;
        const QString victim = outside.filePath(u"victim.txt"_s);
        {
            QFile file(victim);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write("the victim") == 10);
        }
        const QString path = dir.filePath(u"out.mp3"_s);
        putAtName(path, AtName(atName), victim);
        const QStringList outsideBefore = treeDigest(outside.path());
        const QStringList before = treeDigest(dir.path());

        QString error;
        bool taken = false;
        const bool result =
            writeNewFile(path, "new bytes", replace ? ExistingFile::Replace : ExistingFile::Keep,
                         &error, &taken);

        QCOMPARE(result, written);
        QCOMPARE(treeDigest(outside.path()), outsideBefore);
        if (!written) {
            QVERIFY(!error.isEmpty());
            QVERIFY(error.contains(QDir::toNativeSeparators(path)));
            QCOMPARE(taken, !replace);
            QCOMPARE(treeDigest(dir.path()), before);
            return;
        }
        const QFileInfo info(path);
        QVERIFY(info.isFile() && !info.isSymLink());
        QCOMPARE(contents(path), QByteArray("new bytes"));
        QCOMPARE(
            QDir(dir.path())
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
            QStringList{u"out.mp3"_s});
    }

    // A file that appears at the name while the new one is written is kept: the check is the
    // naming itself, not a look before it.
    void keepsWhatAppearsWhileWriting_data()
    {
        QTest::addColumn<int>("appears");
        QTest::newRow("a file") << int(AtName::File);
        QTest::newRow("a link") << int(AtName::LinkToVictim);
        QTest::newRow("a dangling link") << int(AtName::DanglingLink);
    }
    void keepsWhatAppearsWhileWriting()
    {
        QFETCH(int, appears);
        QTemporaryDir dir;
        const QString victim = dir.filePath(u"victim.txt"_s);
        {
            QFile file(victim);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write("the victim") == 10);
        }
        const QString path = dir.filePath(u"out.zip"_s);
        NewFile file(path, ExistingFile::Keep);
        QVERIFY2(file.open(), qPrintable(file.errorString()));
        QCOMPARE(file.device().write("half"), 4);
        putAtName(path, AtName(appears), victim);
        const QStringList before = treeDigest(dir.path());
        QCOMPARE(file.device().write(" and the rest"), 13);

        QVERIFY(!file.commit());
        QVERIFY(file.nameWasTaken());
        QCOMPARE(treeDigest(dir.path()), before);
    }

    // Writers racing for one free name: exactly one has it, with its whole content; the others
    // fail and leave nothing. Bounded: a few hundred writers in a few rounds.
    void racingWritersOneWins()
    {
        constexpr int rounds = 20;
        constexpr int writers = 8;
        for (int round = 0; round < rounds; ++round) {
            QTemporaryDir dir;
            const QString path = dir.filePath(u"race.zip"_s);
            std::atomic<int> wins{0};
            std::atomic<int> ready{0};
            std::vector<std::thread> threads;
            for (int w = 0; w < writers; ++w) {
                threads.emplace_back([&, w] {
                    NewFile file(path, ExistingFile::Keep);
                    if (!file.open())
                        return;
                    file.device().write(QByteArray(4096, char('a' + w)));
                    ++ready;
                    while (ready.load() < writers)
                        std::this_thread::yield();
                    if (file.commit())
                        ++wins;
                });
            }
            for (std::thread& thread : threads)
                thread.join();
            QCOMPARE(wins.load(), 1);
            const QByteArray written = contents(path);
            QCOMPARE(written.size(), 4096);
            QCOMPARE(written.count(written.front()), 4096);
            QCOMPARE(QDir(dir.path())
                         .entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                    QDir::NoDotAndDotDot),
                     QStringList{u"race.zip"_s});
        }
    }

    // A writer killed between the hidden name and the rename leaves that name; the next writer
    // takes it away, but never one of a writer still at work.
    void removesWhatKilledWritersLeft()
    {
        QProcess gone;
        gone.start(u"true"_s, {});
        QVERIFY(gone.waitForStarted());
        const qint64 deadWriter = gone.processId();
        QVERIFY(gone.waitForFinished());
        const qint64 liveWriter = QCoreApplication::applicationPid();
        QTemporaryDir dir;
        const QStringList left{u".greeting.mp3.%1-1.ivrdesk-new"_s.arg(deadWriter),
                               u".config.ini.%1-0.ivrdesk-new.Ab12Cd"_s.arg(deadWriter)};
        const QStringList kept{u".night.mp3.%1-1.ivrdesk-new"_s.arg(liveWriter),
                               u".hidden.ivrdesk-new"_s, u"a.%1-1.ivrdesk-new"_s.arg(deadWriter),
                               u"greeting.mp3"_s};
        for (const QString& name : left + kept) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QCOMPARE(removeKilledNewFiles(dir.path()), 2);
        QStringList present = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        QStringList expected = kept;
        present.sort();
        expected.sort();
        QCOMPARE(present, expected);
    }

    // The bytes are on disk before the name leads to them: the new file is flushed once, while
    // the name still holds what it held.
    void flushesBeforeTheNameAppears_data()
    {
        QTest::addColumn<int>("atName");
        QTest::addColumn<bool>("replace");
        QTest::addColumn<bool>("nameless");
        for (const bool nameless : {true, false}) {
            const char* system = nameless ? "nameless files" : "no nameless files";
            QTest::addRow("keep, %s", system) << int(AtName::Nothing) << false << nameless;
            QTest::addRow("replace, a free name, %s", system)
                << int(AtName::Nothing) << true << nameless;
            QTest::addRow("replace, a file, %s", system) << int(AtName::File) << true << nameless;
        }
    }
    void flushesBeforeTheNameAppears()
    {
        QFETCH(int, atName);
        QFETCH(bool, replace);
        QFETCH(bool, nameless);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"out.mp3"_s);
        putAtName(path, AtName(atName), QString());
        const QByteArray before = contentsOrMissing(path);

        const mode_t oldMask = umask(022);
        NewFile file(path, replace ? ExistingFile::Replace : ExistingFile::Keep);
        refusedNamelessFiles = 0;
        refuseNamelessFiles = !nameless;
        const bool opened = file.open();
        refuseNamelessFiles = false;
        umask(oldMask);
        QVERIFY2(opened, qPrintable(file.errorString()));
        QCOMPARE(refusedNamelessFiles > 0, !nameless);
        QCOMPARE(file.device().write("new bytes"), 9);
        flushes.clear();
        watchedName = path;
        const bool committed = file.commit();
        watchedName.clear();
        QVERIFY2(committed, qPrintable(file.errorString()));

        struct stat placed;
        QCOMPARE(stat(QFile::encodeName(path).constData(), &placed), 0);
        QList<QByteArray> atNameWhenFlushed;
        for (const Flush& flush : std::as_const(flushes)) {
            if (flush.inode == placed.st_ino)
                atNameWhenFlushed << flush.atName;
        }
        QCOMPARE(atNameWhenFlushed, QList<QByteArray>{before});
        // Readable by others as any new file is, whichever way it was made.
        QCOMPARE(placed.st_mode & 0777, mode_t(0644));
        // The folder is flushed once the name is there, so that the name outlasts a power cut.
        struct stat folder;
        QCOMPARE(stat(QFile::encodeName(dir.path()).constData(), &folder), 0);
        const bool folderFlushed =
            std::any_of(flushes.cbegin(), flushes.cend(), [&folder](const Flush& flush) {
                return flush.inode == folder.st_ino && flush.atName == "new bytes";
            });
        QVERIFY(folderFlushed);
        QCOMPARE(contents(path), QByteArray("new bytes"));
        QCOMPARE(
            QDir(dir.path())
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
            QStringList{u"out.mp3"_s});
    }

    // Not committed, nothing is left in the folder.
    void cancelledLeavesNothing_data()
    {
        QTest::addColumn<bool>("nameless");
        QTest::newRow("nameless files") << true;
        QTest::newRow("no nameless files") << false;
    }
    void cancelledLeavesNothing()
    {
        QFETCH(bool, nameless);
        QTemporaryDir dir;
        {
            NewFile file(dir.filePath(u"never.mp3"_s), ExistingFile::Replace);
            refuseNamelessFiles = !nameless;
            const bool opened = file.open();
            refuseNamelessFiles = false;
            QVERIFY(opened);
            file.device().write("unfinished");
        }
        QVERIFY(
            QDir(dir.path())
                .isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
    }
};

QTEST_GUILESS_MAIN(TestNewFile)
#include "tst_newfile.moc"
