#include "files/stagedfolder.h"

#include "files/systemerror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace ivr {

namespace {

// A leading dot keeps both out of folder listings, and the marker keeps them from ever being
// mistaken for content: nothing else is named like this.
const QString stagingMarker = u".ivrdesk-staging"_s;
const QString asideMarker = u".ivrdesk-aside"_s;

enum class EntryKind
{
    Missing,
    Folder,
    Other // a file, a link (even to a folder), anything that is not plainly a folder
};

EntryKind entryKind(int parent, const QByteArray& name)
{
    struct stat status;
    if (fstatat(parent, name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? EntryKind::Missing : EntryKind::Other;
    return S_ISDIR(status.st_mode) ? EntryKind::Folder : EntryKind::Other;
}

// Removes a folder with what is in it; links inside are removed, never followed.
bool removeTree(const QString& path, QString& error)
{
    std::error_code code;
    std::filesystem::remove_all(std::filesystem::path(QFile::encodeName(path).toStdString()), code);
    if (code)
        error = QString::fromLocal8Bit(code.message());
    return !code;
}

bool lacksExchange(int error)
{
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

} // namespace

StagedFolder::StagedFolder(const QString& target) : m_target(QDir::cleanPath(target))
{
    const QFileInfo info(m_target);
    m_parent = info.path();
    m_name = info.fileName();
    m_stagingPath = m_parent + u"/."_s + m_name + stagingMarker;
    m_asidePath = m_parent + u"/."_s + m_name + asideMarker;
}

StagedFolder::~StagedFolder()
{
    if (m_staging) {
        QString ignored;
        removeTree(m_stagingPath, ignored);
    }
    // Closing the folder releases the lock, also when the process is killed.
    if (m_parentDescriptor >= 0)
        ::close(m_parentDescriptor);
}

bool StagedFolder::fail(const QString& error)
{
    m_error = error;
    return false;
}

bool StagedFolder::open()
{
    if (m_name.isEmpty() || m_name == u"."_s || m_name == u".."_s || QDir(m_target).isRoot())
        return fail(u"\"%1\" names no folder that can be replaced."_s.arg(m_target));
    if (isStagedFolderName(m_name))
        return fail(
            u"\"%1\" is a folder left by an interrupted replacement, not one to replace."_s.arg(
                m_target));
    if (!fitsStagedFolderName(m_name))
        return fail(u"The name of \"%1\" is longer than the %2 bytes a folder that is replaced "
                    u"whole may have."_s.arg(m_target)
                        .arg(longestStagedFolderName()));
    m_parentDescriptor =
        ::open(QFile::encodeName(m_parent).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_parentDescriptor < 0) {
        return fail(u"The folder \"%1\" that holds \"%2\" cannot be opened: %3"_s.arg(
            m_parent, m_name, systemErrorText(errno)));
    }
    // A filesystem without locks still gets its replacement; only a held lock stops it.
    if (flock(m_parentDescriptor, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        return fail(u"Another replacement in the folder \"%1\" is under way; try again when it "
                    u"has finished."_s.arg(m_parent));
    }
    if (!recoverLeftovers())
        return false;

    const QByteArray name = QFile::encodeName(m_name);
    switch (entryKind(m_parentDescriptor, name)) {
    case EntryKind::Other:
        return fail(u"\"%1\" is not a folder."_s.arg(m_target));
    case EntryKind::Folder:
        // Found now rather than after the swap, while the old content is still in place.
        if (faccessat(m_parentDescriptor, name.constData(), W_OK | X_OK, 0) != 0)
            return fail(u"The content of \"%1\" cannot be replaced: %2"_s.arg(
                m_target, systemErrorText(errno)));
        break;
    case EntryKind::Missing:
        break;
    }
    const QByteArray staging = QFile::encodeName(QFileInfo(m_stagingPath).fileName());
    if (mkdirat(m_parentDescriptor, staging.constData(), 0777) != 0) {
        return fail(u"The folder \"%1\" could not be created: %2"_s.arg(m_stagingPath,
                                                                        systemErrorText(errno)));
    }
    m_staging = true;
    return true;
}

// A kill during a swap by exchange leaves a staging folder: before the exchange it holds new
// content that was never put in place, after it the old content that was being removed. A kill
// during a swap without exchange can leave the old content set aside: with the target missing
// it goes back, with the new content in place it goes.
bool StagedFolder::recoverLeftovers()
{
    const QByteArray target = QFile::encodeName(m_name);
    const auto leftover = [this](const QString& path) {
        return entryKind(m_parentDescriptor, QFile::encodeName(QFileInfo(path).fileName()));
    };
    const auto inTheWay = [this](const QString& path) {
        return fail(u"\"%1\" is in the way of replacing \"%2\"; it is not a folder this program "
                    u"left, so it was left as it is."_s.arg(path, m_target));
    };
    const auto remove = [this](const QString& path) {
        QString error;
        if (removeTree(path, error))
            return true;
        return fail(u"The folder \"%1\" that an interrupted replacement left could not be "
                    u"removed: %2"_s.arg(path, error));
    };

    switch (leftover(m_asidePath)) {
    case EntryKind::Folder:
        if (entryKind(m_parentDescriptor, target) != EntryKind::Missing) {
            if (!remove(m_asidePath))
                return false;
        } else if (renameat(m_parentDescriptor,
                            QFile::encodeName(QFileInfo(m_asidePath).fileName()).constData(),
                            m_parentDescriptor, target.constData()) != 0) {
            return fail(
                u"The folder \"%1\" that an interrupted replacement set aside could not "
                u"be put back as \"%2\": %3"_s.arg(m_asidePath, m_target, systemErrorText(errno)));
        }
        break;
    case EntryKind::Other:
        return inTheWay(m_asidePath);
    case EntryKind::Missing:
        break;
    }
    switch (leftover(m_stagingPath)) {
    case EntryKind::Folder:
        return remove(m_stagingPath);
    case EntryKind::Other:
        return inTheWay(m_stagingPath);
    case EntryKind::Missing:
        break;
    }
    return true;
}

bool StagedFolder::commit()
{
    if (!m_staging)
        return fail(u"Nothing was staged for \"%1\"."_s.arg(m_target));
    // One flush of the whole filesystem instead of one per file: the new content is on disk
    // before any name points to it.
    const int staging = ::openat(m_parentDescriptor,
                                 QFile::encodeName(QFileInfo(m_stagingPath).fileName()).constData(),
                                 O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (staging < 0 || syncfs(staging) != 0) {
        const int error = errno;
        if (staging >= 0)
            ::close(staging);
        return fail(u"The new content of \"%1\" could not be written to disk: %2"_s.arg(
            m_target, systemErrorText(error)));
    }
    ::close(staging);

    QString oldContent;
    if (!swapIn(oldContent))
        return false;
    m_staging = false;
    // The renames themselves reach the disk with the folder that holds them.
    fsync(m_parentDescriptor);

    QString error;
    if (!oldContent.isEmpty() && !removeTree(oldContent, error)) {
        return fail(u"The new content of \"%1\" is in place, but its old content in \"%2\" could "
                    u"not be removed: %3"_s.arg(m_target, oldContent, error));
    }
    return true;
}

// Puts the staging folder in the target's place; oldContent is where the old content went, or
// "" when there was none.
bool StagedFolder::swapIn(QString& oldContent)
{
    const QByteArray target = QFile::encodeName(m_name);
    const QByteArray staging = QFile::encodeName(QFileInfo(m_stagingPath).fileName());
    const QByteArray aside = QFile::encodeName(QFileInfo(m_asidePath).fileName());
    const int parent = m_parentDescriptor;
    const auto swapFailed = [this](int error) {
        return fail(u"The new content could not be put in place of \"%1\": %2"_s.arg(
            m_target, systemErrorText(error)));
    };

    if (entryKind(parent, target) == EntryKind::Missing) {
        if (renameat(parent, staging.constData(), parent, target.constData()) != 0)
            return swapFailed(errno);
        return true;
    }
    // One atomic step where the filesystem offers it: the target never goes missing.
    if (renameat2(parent, staging.constData(), parent, target.constData(), RENAME_EXCHANGE) == 0) {
        oldContent = m_stagingPath;
        return true;
    }
    if (!lacksExchange(errno))
        return swapFailed(errno);
    // Without an exchange the target is missing between two renames; a kill there leaves the
    // old content aside, and the next open() puts it back.
    if (renameat(parent, target.constData(), parent, aside.constData()) != 0)
        return swapFailed(errno);
    if (renameat(parent, staging.constData(), parent, target.constData()) != 0) {
        const int error = errno;
        renameat(parent, aside.constData(), parent, target.constData());
        return swapFailed(error);
    }
    oldContent = m_asidePath;
    return true;
}

bool isStagedFolderName(const QString& name)
{
    return name.startsWith(u'.') && (name.endsWith(stagingMarker) || name.endsWith(asideMarker));
}

qsizetype longestStagedFolderName()
{
    constexpr qsizetype longestName = NAME_MAX;
    return longestName - 1 - std::max(stagingMarker.size(), asideMarker.size());
}

bool fitsStagedFolderName(const QString& name)
{
    return QFile::encodeName(name).size() <= longestStagedFolderName();
}

} // namespace ivr
