#include "voiceset/filecopy.h"

#include "files/filedescriptor.h"
#include "files/systemerror.h"
#include "settings/error.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace ivr {

namespace {

int openForWriting(const QString& path)
{
    return ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC,
                  0666);
}

// What copy_file_range cannot do between these two files: fall back to reading and writing.
bool needsPlainCopy(int error)
{
    return error == EXDEV || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP ||
           error == EBADF || error == ETXTBSY;
}

// Returns the bytes copied or -1 with errno set.
qint64 plainCopy(int from, int to, qint64 copied)
{
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(from, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return got < 0 ? -1 : copied;
        for (ssize_t written = 0; written < got;) {
            const ssize_t put = ::write(to, buffer + written, size_t(got - written));
            if (put < 0 && errno == EINTR)
                continue;
            if (put < 0)
                return -1;
            written += put;
        }
        copied += got;
    }
}

// Copies the regular file source into destination, opened with destinationFlags added, and
// counts the bytes in copied; NameTaken when O_EXCL was given and the name is taken.
NewFileCopy copyInto(const QString& source, const QString& destination, int destinationFlags,
                     EmptySource empty, qint64* copiedBytes)
{
    const auto failure = [&](int error) {
        return Error(u"Copying \"%1\" to \"%2\" failed: %3"_s.arg(source, destination,
                                                                  systemErrorText(error)));
    };
    // A prompt that became a link or a FIFO since it was planned is not opened through: the link
    // fails here, the FIFO does not block and is refused below.
    FileDescriptor from(::open(QFile::encodeName(source).constData(),
                               O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!from.isOpen())
        throw failure(errno);
    struct stat status;
    if (::fstat(from.get(), &status) != 0)
        throw failure(errno);
    if (!S_ISREG(status.st_mode))
        throw failure(EINVAL);
    if (empty == EmptySource::Leave && status.st_size == 0)
        return NewFileCopy::SourceEmpty;
    FileDescriptor to(::open(QFile::encodeName(destination).constData(),
                             O_WRONLY | O_CREAT | O_CLOEXEC | destinationFlags, 0666));
    if (!to.isOpen()) {
        if (errno == EEXIST && (destinationFlags & O_EXCL))
            return NewFileCopy::NameTaken;
        throw failure(errno);
    }

    // The file as it was when looked at: its size then is what is copied, so that the usual copy
    // takes one call and a file that grows meanwhile is not chased; one that shrinks ends early.
    // A file with holes (fewer blocks than its size needs) has them skipped, not copied as
    // zeros, so a sparse file stays sparse and costs the time of its data only; copied counts
    // them as the file's length.
    const bool sparse = qint64(status.st_blocks) * 512 < qint64(status.st_size);
    qint64 copied = 0;
    while (copied < status.st_size) {
        size_t length = size_t(status.st_size - copied);
        if (sparse) {
            const off_t data = ::lseek(from.get(), copied, SEEK_DATA);
            if (data < 0 && errno == ENXIO) {
                // Nothing but a hole up to the end: the copy ends there too.
                if (::ftruncate(to.get(), status.st_size) != 0)
                    throw failure(errno);
                copied = status.st_size;
                break;
            }
            if (data >= 0) {
                const off_t hole = ::lseek(from.get(), data, SEEK_HOLE);
                length = size_t(
                    std::min(qint64(status.st_size), qint64(hole > data ? hole : status.st_size)) -
                    data);
                if (::lseek(from.get(), data, SEEK_SET) < 0 ||
                    ::lseek(to.get(), data, SEEK_SET) < 0)
                    throw failure(errno);
                copied = data;
                if (length == 0)
                    break;
            }
        }
        const ssize_t moved = ::copy_file_range(from.get(), nullptr, to.get(), nullptr, length, 0);
        if (moved > 0) {
            copied += moved;
            continue;
        }
        if (moved == 0)
            break;
        if (errno == EINTR)
            continue;
        if (!needsPlainCopy(errno))
            throw failure(errno);
        copied = plainCopy(from.get(), to.get(), copied);
        if (copied < 0)
            throw failure(errno);
        break;
    }
    if (to.close() != 0)
        throw failure(errno);
    *copiedBytes = copied;
    return NewFileCopy::Made;
}

} // namespace

qint64 copyFileBytes(const QString& source, const QString& destination)
{
    qint64 copied = 0;
    copyInto(source, destination, O_TRUNC, EmptySource::Copy, &copied);
    return copied;
}

NewFileCopy copyToNewFile(const QString& source, const QString& destination, EmptySource empty)
{
    qint64 copied = 0;
    return copyInto(source, destination, O_EXCL | O_NOFOLLOW, empty, &copied);
}

void createEmptyFile(const QString& path)
{
    FileDescriptor file(openForWriting(path));
    if (!file.isOpen() || file.close() != 0) {
        throw Error(
            u"The file \"%1\" could not be created: %2"_s.arg(path, systemErrorText(errno)));
    }
}

} // namespace ivr
