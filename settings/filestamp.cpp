/*
 * Fills file stamps from the system's status call, by path or by open descriptor, through one
 * shared conversion that refuses anything but regular files.
 */
#include "settings/filestamp.h"

#include <QFile>
#include <cerrno>
#include <sys/stat.h>
#include <time.h>

namespace ivr {

namespace {

std::optional<FileStamp> stampOf(const struct stat& status)
{
    if (!S_ISREG(status.st_mode))
        return std::nullopt;
    FileStamp stamp;
    stamp.device = status.st_dev;
    stamp.inode = status.st_ino;
    stamp.size = status.st_size;
    stamp.modifiedSeconds = status.st_mtim.tv_sec;
    stamp.modifiedNanoseconds = status.st_mtim.tv_nsec;
    stamp.changedSeconds = status.st_ctim.tv_sec;
    stamp.changedNanoseconds = status.st_ctim.tv_nsec;
    return stamp;
}

} // namespace

std::optional<FileStamp> FileStamp::of(const QString& filePath, bool* isMissing)
{
    struct stat status
    {
    };
    // stat follows links, so a link gives the stamp of its target.
    const bool found = ::stat(QFile::encodeName(filePath).constData(), &status) == 0;
    // errno is meaningful only after a failure. ENOTDIR means that a parent in the path is a file;
    // other errors, such as denied access, do not count as missing.
    if (isMissing)
        *isMissing = !found && (errno == ENOENT || errno == ENOTDIR);
    if (!found)
        return std::nullopt;
    return stampOf(status);
}

std::optional<FileStamp> FileStamp::ofOpenFile(int fileDescriptor)
{
    struct stat status
    {
    };
    if (::fstat(fileDescriptor, &status) != 0)
        return std::nullopt;
    return stampOf(status);
}

FileTime FileTime::now()
{
    timespec time{};
    clock_gettime(CLOCK_REALTIME, &time);
    return {time.tv_sec, time.tv_nsec};
}

// Equal times are not before: 10 s 5 ns is before 10 s 6 ns, but not before itself.
bool FileStamp::modifiedBefore(FileTime moment) const
{
    return modifiedSeconds < moment.seconds ||
           (modifiedSeconds == moment.seconds && modifiedNanoseconds < moment.nanoseconds);
}

} // namespace ivr
