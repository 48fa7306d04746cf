#include "catalogue/librarystaging.h"

#include "catalogue/chosensharedprompts.h"
#include "catalogue/libraryname.h"
#include "files/movewithoutreplacing.h"
#include "files/systemerror.h"
#include "settings/error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QSet>
#include <cerrno>
#include <dirent.h>
#include <exception>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace ivr {

namespace {

const QString stagingPrefix = u".import-"_s;
constexpr int stagingDigits = 16;
// Inside the staging folder, so that whoever removes the folder has to hold its lock. The commit
// writes the library's name into it before the rename and empties it once the catalogue row is
// written: a folder whose lock file names it is a library whose import never completed.
constexpr char lockFileName[] = ".import.lock";
// What an import does in the shared prompt folder, a line each: '+' and the file's path below
// the program folder for a file it is about to make, '-' when that name turned out taken by
// someone else, '=' for a file that was there and that it uses. The records survive a kill;
// whoever settles them (the import's clean-up or its completion) removes them under the shared
// folder's lock, so that nothing is handed to an import that has settled already.
constexpr char sharedFilesName[] = ".shared-files";
constexpr char madeMark = '+';
constexpr char notMadeMark = '-';
constexpr char usedMark = '=';
const QString sharedFolder = u"ogm/src/"_s;

void closeDescriptor(int& descriptor)
{
    if (descriptor >= 0)
        ::close(descriptor);
    descriptor = -1;
}

// The file name in the shared prompt folder that a recorded path names; empty for anything
// else (another folder, "..", an absolute path), which no clean-up touches.
QString sharedFileName(const QString& relative)
{
    if (!relative.startsWith(sharedFolder))
        return QString();
    const QString name = relative.sliced(sharedFolder.size());
    if (name.isEmpty() || name == u"."_s || name == u".."_s || name.contains(u'/'))
        return QString();
    return name;
}

struct SharedFileRecords
{
    QSet<QString> made;
    QSet<QString> used;
};

SharedFileRecords readRecords(int folder)
{
    SharedFileRecords records;
    const int list = openat(folder, sharedFilesName, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (list < 0)
        return records;
    QFile file;
    if (file.open(list, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        for (const QByteArray& line : file.readAll().split('\n')) {
            const QString name = sharedFileName(QFile::decodeName(line.sliced(!line.isEmpty())));
            if (name.isEmpty())
                continue;
            if (line.front() == madeMark)
                records.made.insert(name);
            else if (line.front() == notMadeMark)
                records.made.remove(name);
            else if (line.front() == usedMark)
                records.used.insert(name);
        }
    } else {
        ::close(list);
    }
    return records;
}

bool appendRecord(int folder, char mark, const QString& name, int flags)
{
    const int list =
        openat(folder, sharedFilesName, O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC | flags, 0600);
    const QByteArray line = mark + QFile::encodeName(sharedFolder + name) + '\n';
    const bool written =
        list >= 0 && ::write(list, line.constData(), size_t(line.size())) == ssize_t(line.size());
    const int error = errno;
    if (list >= 0)
        ::close(list);
    errno = error;
    return written;
}

// The shared prompt folder, open without following a link on the way and locked: deciding
// whether a file there is used and removing it is one step for every import.
class SharedFolderLock
{
public:
    explicit SharedFolderLock(int programFolder)
    {
        const int ogm =
            openat(programFolder, "ogm", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (ogm < 0)
            return;
        m_folder = openat(ogm, "src", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        ::close(ogm);
        if (m_folder >= 0 && flock(m_folder, LOCK_EX) != 0)
            closeDescriptor(m_folder);
    }
    ~SharedFolderLock() { closeDescriptor(m_folder); }
    SharedFolderLock(const SharedFolderLock&) = delete;
    SharedFolderLock& operator=(const SharedFolderLock&) = delete;

    // -1 when there is no such folder or it cannot be locked.
    int folder() const { return m_folder; }

private:
    int m_folder = -1;
};

// Whether the entry name of parent is, without following a link, the folder open as folder.
bool isSameFolder(int parent, const QByteArray& name, int folder)
{
    struct stat entry;
    struct stat open;
    return fstatat(parent, name.constData(), &entry, AT_SYMLINK_NOFOLLOW) == 0 &&
           fstat(folder, &open) == 0 && S_ISDIR(entry.st_mode) && entry.st_dev == open.st_dev &&
           entry.st_ino == open.st_ino;
}

bool isSameOpenFolder(int a, int b)
{
    struct stat first;
    struct stat second;
    return fstat(a, &first) == 0 && fstat(b, &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

// The import folders (staging or library) directly in the program folder whose lock someone
// holds: imports that are running now. Each is given to visit, open; the one open as self is
// left out.
void forEachRunningImport(int programFolder, int self, const std::function<void(int)>& visit)
{
    const int listing = openat(programFolder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* entries = listing >= 0 ? fdopendir(listing) : nullptr;
    if (!entries) {
        if (listing >= 0)
            ::close(listing);
        return;
    }
    while (const dirent* entry = readdir(entries)) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        int folder = openat(programFolder, name.constData(),
                            O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (folder < 0)
            continue;
        int lock = openat(folder, lockFileName, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (lock >= 0 && (self < 0 || !isSameOpenFolder(folder, self)) &&
            flock(lock, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK)
            visit(folder);
        closeDescriptor(lock);
        closeDescriptor(folder);
    }
    closedir(entries);
}

// Settles the records of the import open as folder, under the shared folder's lock: removes
// the shared files it made when no listed library chooses them and no other running import made
// or uses them; a file another running import uses becomes that import's to settle. The records
// go before the lock does. Unlinking never follows a link and never leaves the shared folder.
void settleSharedFiles(int programFolder, int folder, const Installation& installation,
                       const Catalogue& catalogue)
{
    const SharedFolderLock shared(programFolder);
    if (shared.folder() < 0) {
        // No shared folder: nothing there to keep or remove.
        if (errno == ENOENT)
            unlinkat(folder, sharedFilesName, 0);
        return;
    }
    const QSet<QString> made = readRecords(folder).made;
    // Running imports first: one that completes meanwhile is listed by the time the catalogue
    // is read, since its records go only after its row is written.
    QHash<QString, int> usedByRunning;
    QList<int> running;
    forEachRunningImport(programFolder, folder, [&](int other) {
        const SharedFileRecords records = readRecords(other);
        for (const QString& name : made) {
            if ((records.made.contains(name) || records.used.contains(name)) &&
                !usedByRunning.contains(name)) {
                usedByRunning.insert(name, int(running.size()));
            }
        }
        running << dup(other);
    });
    const std::optional<QSet<QString>> chosen = chosenSharedPrompts(installation, catalogue);
    if (!chosen) {
        // A catalogue or library that cannot say keeps the records for the next clean-up.
        for (int& descriptor : running)
            closeDescriptor(descriptor);
        return;
    }
    for (const QString& name : made) {
        if (chosen->contains(name))
            continue;
        if (const auto user = usedByRunning.constFind(name); user != usedByRunning.cend()) {
            // Made by this import and used by that one: that one removes it if it never ends.
            if (running[*user] >= 0)
                appendRecord(running[*user], madeMark, name, 0);
            continue;
        }
        unlinkat(shared.folder(), QFile::encodeName(name).constData(), 0);
    }
    for (int& descriptor : running)
        closeDescriptor(descriptor);
    unlinkat(folder, sharedFilesName, 0);
}

// A lock taken on a lock file that its folder's remover has unlinked meanwhile guards nothing.
bool isLinked(int file)
{
    struct stat status;
    return fstat(file, &status) == 0 && status.st_nlink > 0;
}

// Removes an import's folder whose lock the caller holds. The lock file goes last, so a kill
// during the removal leaves a folder that is still known by its lock file, or an empty one.
void removeLockedFolder(int programFolder, const QString& programPath, const QByteArray& entry,
                        const Installation& installation, const Catalogue& catalogue)
{
    const int folder =
        openat(programFolder, entry.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0)
        return;
    // What the import made outside goes first: the records that name it go with the folder.
    settleSharedFiles(programFolder, folder, installation, catalogue);
    ::close(folder);
    const QString path = programPath + u'/' + QFile::decodeName(entry);
    const QStringList names =
        QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    const QString lockFile = QString::fromLatin1(lockFileName);
    for (const QString& name : names) {
        if (name == lockFile)
            continue;
        // Links inside are removed, never followed.
        std::error_code ignored;
        std::filesystem::remove_all(
            std::filesystem::path(QFile::encodeName(path + u'/' + name).toStdString()), ignored);
    }
    ::unlink(QFile::encodeName(path + u'/' + lockFile).constData());
    ::rmdir(QFile::encodeName(path).constData());
}

// A library whose catalogue row is written: what it made and chose is the library's now; what it
// made and chose not (a file handed to it while it ran) goes like a failed import's.
void completeListedLibrary(int programFolder, int folder, int lock,
                           const Installation& installation, const Catalogue& catalogue)
{
    settleSharedFiles(programFolder, folder, installation, catalogue);
    if (faccessat(folder, sharedFilesName, F_OK, AT_SYMLINK_NOFOLLOW) == 0 ||
        ::ftruncate(lock, 0) != 0)
        return;
    unlinkat(folder, lockFileName, 0);
}

bool isListed(const Catalogue& catalogue, const QString& name)
{
    try {
        return catalogue.GetLibraryType(name).has_value();
    } catch (const Error&) {
        // A catalogue that cannot say keeps the folder: it may be a library.
        return true;
    }
}

// Whether the lock file names the library its folder was being put in place as.
bool isCommittedAs(int lock, const QByteArray& name)
{
    QByteArray written(name.size() + 1, '\0');
    const ssize_t got = ::pread(lock, written.data(), size_t(written.size()), 0);
    return got == name.size() && written.first(got) == name;
}

// What a killed import left is removed here; a failure to remove it is no reason to stop this
// import, and the next one tries again.
void removeLeftovers(int programFolder, const Installation& installation,
                     const Catalogue& catalogue)
{
    const QString& programPath = installation.programFolder;
    const QStringList names =
        QDir(programPath)
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        const bool staging = isLibraryStagingName(name);
        if (staging ? isListed(catalogue, name) : !isValidLibraryName(name))
            continue;
        const QByteArray entry = QFile::encodeName(name);
        int folder = openat(programFolder, entry.constData(),
                            O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (folder < 0)
            continue;
        int lock = openat(folder, lockFileName, O_RDWR | O_NOFOLLOW | O_CLOEXEC);
        if (lock < 0) {
            // Killed before its lock file was made, the folder is empty; a folder being made
            // right now is empty too, and its maker tries again under another name.
            if (errno == ENOENT && staging)
                unlinkat(programFolder, entry.constData(), AT_REMOVEDIR);
        } else if (flock(lock, LOCK_EX | LOCK_NB) == 0 && isLinked(lock) &&
                   isSameFolder(programFolder, entry, folder)) {
            // A library folder is an import's only while its lock file names it and no
            // catalogue row does.
            if (!staging && isListed(catalogue, name))
                completeListedLibrary(programFolder, folder, lock, installation, catalogue);
            else if (staging || isCommittedAs(lock, entry))
                removeLockedFolder(programFolder, programPath, entry, installation, catalogue);
        }
        closeDescriptor(lock);
        closeDescriptor(folder);
    }
}

} // namespace

LibraryStaging::LibraryStaging(const Installation& installation, Catalogue& catalogue)
    : m_installation(installation), m_catalogue(catalogue)
{
    try {
        open();
    } catch (...) {
        closeDescriptor(m_programFolder);
        throw;
    }
}

LibraryStaging::~LibraryStaging()
{
    removeStaging();
    // Closing the lock file releases the lock, as the end of the process does.
    closeDescriptor(m_lock);
    closeDescriptor(m_folder);
    closeDescriptor(m_programFolder);
}

void LibraryStaging::open()
{
    const QString programPath = m_installation.programFolder;
    const auto cannotMake = [&programPath](const QString& reason) {
        return Error(u"No folder to build the new library in could be made in %1: %2"_s.arg(
            QDir::toNativeSeparators(programPath), reason));
    };
    m_programFolder =
        ::open(QFile::encodeName(programPath).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_programFolder < 0)
        throw cannotMake(systemErrorText(errno));
    removeLeftovers(m_programFolder, m_installation, m_catalogue);

    // Between the folder's making and its lock another import may take it for a leftover and
    // remove it; then this one starts over under another name.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name =
            stagingPrefix + QString::number(QRandomGenerator::system()->generate64(), 16)
                                .rightJustified(stagingDigits, u'0');
        const QByteArray entry = QFile::encodeName(name);
        if (mkdirat(m_programFolder, entry.constData(), 0700) != 0) {
            if (errno == EEXIST)
                continue;
            throw cannotMake(systemErrorText(errno));
        }
        int folder = openat(m_programFolder, entry.constData(),
                            O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (folder < 0)
            continue;
        int lock =
            openat(folder, lockFileName, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (lock < 0) {
            const int error = errno;
            closeDescriptor(folder);
            if (error == ENOENT)
                continue;
            unlinkat(m_programFolder, entry.constData(), AT_REMOVEDIR);
            throw cannotMake(systemErrorText(error));
        }
        // A filesystem without locks still gets its import; its leftovers are never taken for
        // free, so they stay.
        const bool taken = flock(lock, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
        if (!taken || !isLinked(lock) || !isSameFolder(m_programFolder, entry, folder)) {
            closeDescriptor(lock);
            closeDescriptor(folder);
            continue;
        }
        m_name = name;
        m_folder = folder;
        m_lock = lock;
        m_staged = true;
        return;
    }
    throw cannotMake(u"every name tried was taken."_s);
}

QString LibraryStaging::path() const
{
    return m_installation.libraryFolder(m_name);
}

Installation LibraryStaging::installation() const
{
    Installation staged = m_installation;
    staged.currentLibrary = m_name;
    return staged;
}

void LibraryStaging::commit(const QString& name, LibraryType type)
{
    if (!m_staged)
        throw Error(u"No new library is staged to become \"%1\"."_s.arg(name));
    if (!isValidLibraryName(name))
        throw Error(u"\"%1\" is not a valid voice library name."_s.arg(name));
    const QString target = m_installation.libraryFolder(name);
    // Killed between the rename and the catalogue row, the folder is known by this as the
    // leftover of an import that never ended.
    const QByteArray entry = QFile::encodeName(name);
    if (::ftruncate(m_lock, 0) != 0 ||
        ::pwrite(m_lock, entry.constData(), size_t(entry.size()), 0) != entry.size()) {
        throw Error(u"The new library %1 could not be written to disk: %2"_s.arg(
            QDir::toNativeSeparators(target), systemErrorText(errno)));
    }
    // One flush of the filesystem: the library is on disk before its name points to it.
    if (syncfs(m_folder) != 0) {
        throw Error(u"The new library %1 could not be written to disk: %2"_s.arg(
            QDir::toNativeSeparators(target), systemErrorText(errno)));
    }
    // The staging folder is private to its maker; a library folder is not.
    struct stat program;
    if (fstat(m_programFolder, &program) == 0)
        fchmod(m_folder, program.st_mode & 0777);
    std::exception_ptr refused;
    {
        // A clean-up looking for running imports and then listed libraries sees this one as
        // one or the other: a folder being renamed may be missing from a listing.
        const SharedFolderLock shared(m_programFolder);
        if (!moveWithoutReplacing(path(), target)) {
            const int error = errno;
            throw Error(u"The folder %1 of the new library could not be made: %2"_s.arg(
                QDir::toNativeSeparators(target),
                error == EEXIST || error == ENOTEMPTY || error == ENOTDIR
                    ? u"a file or folder of that name is there."_s
                    : systemErrorText(error)));
        }
        try {
            m_catalogue.AddLibrary(name, type);
        } catch (...) {
            refused = std::current_exception();
        }
    }
    if (refused) {
        // A library folder without a catalogue row would block the name for good. It goes back
        // to its staging name, where a kill during the removal leaves a known leftover.
        if (isSameFolder(m_programFolder, entry, m_folder) &&
            !moveWithoutReplacing(target, path())) {
            removeLockedFolder(m_programFolder, m_installation.programFolder, entry, m_installation,
                               m_catalogue);
            m_staged = false;
        }
        std::rethrow_exception(refused);
    }
    m_staged = false;
    completeListedLibrary(m_programFolder, m_folder, m_lock, m_installation, m_catalogue);
    fsync(m_programFolder);
}

void LibraryStaging::claimSharedFile(const QString& path)
{
    const QString name = sharedName(path);
    if (!appendRecord(m_folder, madeMark, name, O_CREAT)) {
        throw Error(u"The new library could not note the file %1 it makes: %2"_s.arg(
            QDir::toNativeSeparators(path), systemErrorText(errno)));
    }
}

void LibraryStaging::disclaimSharedFile(const QString& path)
{
    const QString name = sharedName(path);
    if (!appendRecord(m_folder, notMadeMark, name, 0)) {
        throw Error(u"The new library could not note the file %1 it did not make: %2"_s.arg(
            QDir::toNativeSeparators(path), systemErrorText(errno)));
    }
}

bool LibraryStaging::useSharedFile(const QString& path, const std::function<bool()>& fits)
{
    const QString name = sharedName(path);
    const SharedFolderLock shared(m_programFolder);
    if (shared.folder() < 0 || !fits())
        return false;
    if (!appendRecord(m_folder, usedMark, name, O_CREAT)) {
        throw Error(u"The new library could not note the file %1 it uses: %2"_s.arg(
            QDir::toNativeSeparators(path), systemErrorText(errno)));
    }
    return true;
}

QString LibraryStaging::sharedName(const QString& path) const
{
    const QString name = sharedFileName(QDir(m_installation.programFolder).relativeFilePath(path));
    if (name.isEmpty()) {
        throw Error(u"%1 is no file of the shared prompt folder %2."_s.arg(
            QDir::toNativeSeparators(path),
            QDir::toNativeSeparators(m_installation.ogmSourceFolder())));
    }
    return name;
}

void LibraryStaging::removeStaging()
{
    const QByteArray entry = QFile::encodeName(m_name);
    if (m_staged && isSameFolder(m_programFolder, entry, m_folder))
        removeLockedFolder(m_programFolder, m_installation.programFolder, entry, m_installation,
                           m_catalogue);
    m_staged = false;
}

void removeKilledImports(const Installation& installation, const Catalogue& catalogue)
{
    const QString programPath = installation.programFolder;
    const int programFolder =
        ::open(QFile::encodeName(programPath).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (programFolder < 0)
        return;
    removeLeftovers(programFolder, installation, catalogue);
    ::close(programFolder);
}

bool isLibraryStagingName(const QString& name)
{
    if (name.size() != stagingPrefix.size() + stagingDigits || !name.startsWith(stagingPrefix))
        return false;
    for (const QChar c : name.sliced(stagingPrefix.size())) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')))
            return false;
    }
    return true;
}

} // namespace ivr
