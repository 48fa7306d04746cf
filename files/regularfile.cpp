/*
 * Opens a path for reading once stat has shown a regular file, then serves reads at explicit
 * offsets. The constructor settles state, size and descriptor together, and the descriptor is
 * valid only in state Open. readAt leaves no file position behind, so calls do not depend on each
 * other.
 */
#include "files/regularfile.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ivr {

RegularFile::RegularFile(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat status
    {
    };
    // Followed through links: a link to /dev/zero is a device, whatever its own name says.
    if (::stat(name.constData(), &status) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            m_state = State::Missing;
        // Other errors, such as a folder that may not be searched, keep the initial Unreadable.
        return;
    }
    if (!S_ISREG(status.st_mode)) {
        m_state = State::NotRegular;
        return;
    }
    m_descriptor = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (m_descriptor < 0)
        return;
    if (::fstat(m_descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        // When fstat itself fails, status still holds the regular mode found by stat, which gives
        // Unreadable.
        m_state = S_ISREG(status.st_mode) ? State::Unreadable : State::NotRegular;
        ::close(m_descriptor);
        m_descriptor = -1;
        return;
    }
    m_size = status.st_size;
    m_state = State::Open;
}

RegularFile::~RegularFile()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

qint64 RegularFile::readAt(char* into, qint64 length, qint64 offset) const
{
    qint64 done = 0;
    while (done < length) {
        const ssize_t got =
            ::pread(m_descriptor, into + done, size_t(length - done), offset + done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return -1;
        // End of file, which comes early if the file shrank after its size was taken.
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

} // namespace ivr
