#include "catalogue/librarystaging.h"

#include "catalogue/libraryname.h"
#include "files/movewithoutreplacing.h"
#include "files/systemerror.h"
#include "settings/error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace ivr {

namespace {

const QString stagingPrefix = u".import-"_s;
constexpr int stagingDigits = 16;
// Inside the staging folder, so that whoever removes the folder has to hold its lock.
constexpr char lockFileName[] = ".import.lock";
// The files an import made outside its folder, a path below the program folder a line.
constexpr char sharedFilesName[] = ".shared-files";

// Removes the shared files a staging folder claimed; only plain paths below the program folder,
// and unlinking never follows a link.
void removeClaimedSharedFiles(const QString& folder)
{
    QFile list(folder + u'/' + QString::fromLatin1(sharedFilesName));
    if (!list.open(QIODevice::ReadOnly))
        return;
    const QString programPath = QFileInfo(folder).absolutePath();
    for (const QByteArray& line : list.readAll().split('\n')) {
        const QString relative = QFile::decodeName(line);
        if (relative.isEmpty() || QDir::isAbsolutePath(relative) ||
            relative.split(u'/').contains(u".."_s))
            continue;
        ::unlink(QFile::encodeName(programPath + u'/' + relative).constData());
    }
}

void closeDescriptor(int& descriptor)
{
    if (descriptor >= 0)
        ::close(descriptor);
    descriptor = -1;
}

// Whether the entry name of parent is, without following a link, the folder open as folder.
bool isSameFolder(int parent, const QByteArray& name, int folder)
{
    struct stat entry;
    struct stat open;
    return fstatat(parent, name.constData(), &entry, AT_SYMLINK_NOFOLLOW) == 0 &&
           fstat(folder, &open) == 0 && S_ISDIR(entry.st_mode) && entry.st_dev == open.st_dev &&
           entry.st_ino == open.st_ino;
}

// A lock taken on a lock file that its folder's remover has unlinked meanwhile guards nothing.
bool isLinked(int file)
{
    struct stat status;
    return fstat(file, &status) == 0 && status.st_nlink > 0;
}

// Removes a staging folder whose lock the caller holds. The lock file goes last, so a kill during
// the removal leaves a folder that is still known by its lock file, or an empty one.
void removeLockedFolder(const QString& folder)
{
    const QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden |
                                                     QDir::System | QDir::NoDotAndDotDot);
    const QString lockFile = QString::fromLatin1(lockFileName);
    // What the import made outside goes first: the list that names it goes with the folder.
    removeClaimedSharedFiles(folder);
    for (const QString& name : names) {
        if (name == lockFile)
            continue;
        // Links inside are removed, never followed.
        std::error_code ignored;
        std::filesystem::remove_all(
            std::filesystem::path(QFile::encodeName(folder + u'/' + name).toStdString()), ignored);
    }
    ::unlink(QFile::encodeName(folder + u'/' + lockFile).constData());
    ::rmdir(QFile::encodeName(folder).constData());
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
void removeLeftovers(int programFolder, const QString& programPath, const Catalogue& catalogue)
{
    const QStringList names =
        QDir(programPath)
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        const bool staging = isLibraryStagingName(name);
        // A library folder is an import's only while its lock file names it: the commit wrote
        // the name there before the rename and removes the file after the catalogue row.
        if ((!staging && !isValidLibraryName(name)) || isListed(catalogue, name))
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
                   isSameFolder(programFolder, entry, folder) &&
                   (staging || isCommittedAs(lock, entry))) {
            removeLockedFolder(programPath + u'/' + name);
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
    removeLeftovers(m_programFolder, programPath, m_catalogue);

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
        // A library folder without a catalogue row would block the name for good. It goes back
        // to its staging name, where a kill during the removal leaves a known leftover.
        if (isSameFolder(m_programFolder, entry, m_folder) &&
            !moveWithoutReplacing(target, path())) {
            removeLockedFolder(target);
            m_staged = false;
        }
        throw;
    }
    m_staged = false;
    // Listed now: what it made outside is the library's.
    unlinkat(m_folder, sharedFilesName, 0);
    unlinkat(m_folder, lockFileName, 0);
    fsync(m_programFolder);
}

void LibraryStaging::claimSharedFile(const QString& path)
{
    const QString relative = QDir(m_installation.programFolder).relativeFilePath(path);
    const int list = openat(m_folder, sharedFilesName,
                            O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    const QByteArray line = QFile::encodeName(relative) + '\n';
    const bool written = list >= 0 && ::write(list, line.constData(), size_t(line.size())) ==
                                          ssize_t(line.size());
    const int error = errno;
    if (list >= 0)
        ::close(list);
    if (!written) {
        throw Error(u"The new library could not note the file %1 it makes: %2"_s.arg(
            QDir::toNativeSeparators(path), systemErrorText(error)));
    }
}

void LibraryStaging::removeStaging()
{
    if (m_staged && isSameFolder(m_programFolder, QFile::encodeName(m_name), m_folder))
        removeLockedFolder(path());
    m_staged = false;
}

void removeKilledImports(const Installation& installation, const Catalogue& catalogue)
{
    const QString programPath = installation.programFolder;
    const int programFolder =
        ::open(QFile::encodeName(programPath).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (programFolder < 0)
        return;
    removeLeftovers(programFolder, programPath, catalogue);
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
