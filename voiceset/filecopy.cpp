#include "voiceset/filecopy.h"

#include "files/systemerror.h"
#include "settings/error.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace ivr {

namespace {

// Closes on every path out; a failed close of a file written to is reported by the caller.
class FileDescriptor
{
public:
    explicit FileDescriptor(int descriptor) : m_descriptor(descriptor) {}
    ~FileDescriptor()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return m_descriptor; }
    bool isOpen() const { return m_descriptor >= 0; }
    // The result of close(): 0, or -1 with errno set.
    int close()
    {
        const int result = ::close(m_descriptor);
        m_descriptor = -1;
        return result;
    }

private:
    int m_descriptor;
};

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

} // namespace

qint64 copyFileBytes(const QString& source, const QString& destination)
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
    FileDescriptor to(openForWriting(destination));
    if (!to.isOpen())
        throw failure(errno);

    // Until the source is exhausted: a file that grows while it is copied is copied as it was
    // when the end was reached. Its holes are skipped, not copied as zeros, so a sparse file
    // stays sparse and costs the time of its data only; copied counts them as the file's length.
    qint64 copied = 0;
    for (;;) {
        size_t length = size_t(1) << 30;
        const off_t data = ::lseek(from.get(), copied, SEEK_DATA);
        if (data < 0 && errno == ENXIO) {
            // Nothing but a hole up to the end: the copy ends there too.
            const off_t end = ::lseek(from.get(), 0, SEEK_END);
            if (end > copied && ::ftruncate(to.get(), end) != 0)
                throw failure(errno);
            copied = qMax(copied, qint64(end));
            break;
        }
        if (data >= 0) {
            const off_t hole = ::lseek(from.get(), data, SEEK_HOLE);
            if (hole > data)
                length = size_t(qMin(qint64(hole - data), qint64(length)));
            if (::lseek(from.get(), data, SEEK_SET) < 0 || ::lseek(to.get(), data, SEEK_SET) < 0)
                throw failure(errno);
            copied = data;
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
    return copied;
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
