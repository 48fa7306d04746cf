#include "settings/writelock.h"

#include "files/systemerror.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace ivr {

namespace {

using Clock = std::chrono::steady_clock;

// The bytes of the lock file: the place in line, and the lock itself.
constexpr off_t lineByte = 0;
constexpr off_t lockByte = 1;

enum class Outcome
{
    Locked,
    TimedOut,
    Failed // errno says why
};

bool setByteLock(int fileDescriptor, off_t byte, short type)
{
    struct flock lock
    {
    };
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = byte;
    lock.l_len = 1;
    return ::fcntl(fileDescriptor, F_OFD_SETLK, &lock) == 0;
}

// Tries again and again until the byte is had or the deadline has passed.
Outcome lockByteBefore(int fileDescriptor, off_t byte, Clock::time_point deadline)
{
    auto pause = std::chrono::microseconds(50);
    for (;;) {
        if (setByteLock(fileDescriptor, byte, F_WRLCK))
            return Outcome::Locked;
        if (errno != EAGAIN && errno != EACCES && errno != EINTR)
            return Outcome::Failed;
        if (Clock::now() >= deadline)
            return Outcome::TimedOut;
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::microseconds(1000));
    }
}

// Whether the open lock file is still the one at the path: a writer removes the file before it
// lets go, so a lock had on a removed file locks nothing.
bool isStillAtPath(int fileDescriptor, const QByteArray& path)
{
    struct stat open
    {
    };
    struct stat atPath
    {
    };
    return ::fstat(fileDescriptor, &open) == 0 && ::lstat(path.constData(), &atPath) == 0 &&
           open.st_dev == atPath.st_dev && open.st_ino == atPath.st_ino;
}

} // namespace

WriteLock::WriteLock(const QString& filePath, std::chrono::milliseconds timeout)
    : m_lockPath(filePath + u".lock"_s)
{
    const QByteArray path = QFile::encodeName(m_lockPath);
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        // Through a link, the lock would be made or taken wherever the link leads.
        const int fileDescriptor =
            ::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fileDescriptor < 0) {
            m_errorString =
                errno == ENOENT ? u"%1 cannot be written: its folder does not exist."_s.arg(
                                      QDir::toNativeSeparators(filePath))
                : errno == ELOOP
                    ? u"The lock file %1 is a link, which is never followed; remove it."_s.arg(
                          QDir::toNativeSeparators(m_lockPath))
                    : u"The lock file %1 could not be created: %2."_s.arg(
                          QDir::toNativeSeparators(m_lockPath), systemErrorText(errno));
            return;
        }
        Outcome outcome = lockByteBefore(fileDescriptor, lineByte, deadline);
        if (outcome == Outcome::Locked && !isStillAtPath(fileDescriptor, path)) {
            ::close(fileDescriptor);
            continue;
        }
        if (outcome == Outcome::Locked)
            outcome = lockByteBefore(fileDescriptor, lockByte, deadline);
        if (outcome == Outcome::Locked) {
            setByteLock(fileDescriptor, lineByte, F_UNLCK);
            m_fileDescriptor = fileDescriptor;
            return;
        }
        const int error = errno;
        ::close(fileDescriptor);
        m_errorString =
            outcome == Outcome::TimedOut
                ? u"%1 is being written by another program: its lock %2 was not released within "
                  u"%3 seconds."_s
                      .arg(QDir::toNativeSeparators(filePath), QDir::toNativeSeparators(m_lockPath))
                      .arg(std::chrono::duration<double>(timeout).count())
                : u"The lock file %1 could not be locked: %2."_s.arg(
                      QDir::toNativeSeparators(m_lockPath), systemErrorText(error));
        return;
    }
}

bool WriteLock::locks(const QString& filePath) const
{
    return m_lockPath == filePath + u".lock"_s;
}

WriteLock::~WriteLock()
{
    if (m_fileDescriptor < 0)
        return;
    // Removed only when nobody waits in line, and while still locked, so that a writer that
    // opened it a moment ago sees it gone and makes a new one.
    if (setByteLock(m_fileDescriptor, lineByte, F_WRLCK))
        ::unlink(QFile::encodeName(m_lockPath).constData());
    ::close(m_fileDescriptor);
}

} // namespace ivr
