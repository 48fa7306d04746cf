#include "voiceset/folderlisting.h"

#include "files/plainfilename.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace ivr {

FolderListing::FolderListing(QString folder) : m_folder(std::move(folder))
{
}

FolderListing::~FolderListing()
{
    if (m_folderDescriptor >= 0)
        ::close(m_folderDescriptor);
}

FolderListing::FileState FolderListing::fileStateOfPath(const QString& path)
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

void FolderListing::list() const
{
    m_listed = true;
    if (m_folder.contains(QChar(u'\0')))
        return;
    // An empty folder joined to a name by "/" is the root folder.
    const QByteArray folder = m_folder.isEmpty() ? QByteArray("/") : QFile::encodeName(m_folder);
    const int descriptor = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return;
    // The directory stream takes the descriptor; a duplicate stays for the readability checks.
    const int kept = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
    DIR* entries = kept >= 0 ? ::fdopendir(descriptor) : nullptr;
    if (!entries) {
        ::close(descriptor);
        if (kept >= 0)
            ::close(kept);
        return;
    }
    errno = 0;
    while (const dirent* entry = ::readdir(entries))
        m_types.insert(QByteArray(entry->d_name), entry->d_type);
    const bool complete = errno == 0;
    ::closedir(entries);
    if (!complete) {
        m_types.clear();
        ::close(kept);
        return;
    }
    m_folderDescriptor = kept;
}

FolderListing::FileState FolderListing::fileState(const QString& name) const
{
    // A name that is no plain entry of the folder (a path, "..", an embedded NUL) is left to
    // the look-up of its whole path.
    if (!isPlainFileName(name) || name.contains(QChar(u'\0')))
        return fileStateOfPath(filePath(name));
    if (!m_listed)
        list();
    // A folder that cannot be listed may still be searchable.
    if (m_folderDescriptor < 0)
        return fileStateOfPath(filePath(name));
    const QByteArray encoded = QFile::encodeName(name);
    const auto type = m_types.constFind(encoded);
    if (type == m_types.cend())
        return FileState::Missing;
    if (*type == DT_LNK)
        return FileState::Link;
    if (*type == DT_UNKNOWN)
        return fileStateOfPath(filePath(name));
    if (*type != DT_REG)
        return FileState::NotRegular;
    // Whether this process may read a file is the system's to say (modes, access lists,
    // security modules): asked once per name, relative to the open folder.
    auto known = m_readability.constFind(encoded);
    if (known == m_readability.cend()) {
        FileState state = FileState::Readable;
        if (::faccessat(m_folderDescriptor, encoded.constData(), R_OK, 0) != 0)
            state =
                errno == ENOENT || errno == ENOTDIR ? FileState::Missing : FileState::Unreadable;
        known = m_readability.insert(encoded, state);
    }
    return *known;
}

} // namespace ivr
