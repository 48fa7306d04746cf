#include "files/samefilebytes.h"

#include "files/filedescriptor.h"
#include "files/regularfile.h"

#include <QByteArray>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace ivr {

namespace {

constexpr qint64 piece = 256 * 1024;

// Opened to be read without blocking, so that a FIFO put in a file's place is never waited on.
int openToRead(const QString& path, int flags)
{
    return ::open(QFile::encodeName(path).constData(),
                  O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | flags);
}

// One read of up to size bytes; the number read, or -1. A regular file gives fewer than asked
// only at its end, so one call reads a piece and no second call asks for the end.
qint64 readOnce(int descriptor, char* buffer, qint64 size)
{
    for (;;) {
        const ssize_t got = ::read(descriptor, buffer, size_t(size));
        if (got < 0 && errno == EINTR)
            continue;
        return got;
    }
}

// Reads both side by side; the last piece asks for one byte more than size, which tells a longer
// file without reading the rest of it. Nothing when the first does not hold size bytes.
std::optional<bool> compareOpen(const FileDescriptor& a, const FileDescriptor& b, qint64 size)
{
    QByteArray bytesA(std::min(size, piece) + 1, Qt::Uninitialized);
    QByteArray bytesB(std::min(size, piece) + 1, Qt::Uninitialized);
    qint64 left = size;
    do {
        const qint64 n = std::min(left, piece);
        const qint64 asked = n + (n == left ? 1 : 0);
        if (readOnce(a.get(), bytesA.data(), asked) != n)
            return std::nullopt;
        const qint64 got = readOnce(b.get(), bytesB.data(), asked);
        if (got < 0)
            return errno == EAGAIN ? std::optional<bool>(false) : std::nullopt;
        if (got != n || std::memcmp(bytesA.constData(), bytesB.constData(), size_t(n)) != 0)
            return false;
        left -= n;
    } while (left > 0);
    return true;
}

} // namespace

std::optional<bool> sameFileBytes(const QString& first, const QString& second)
{
    const RegularFile a(first);
    const RegularFile b(second);
    if (!a.isOpen() || !b.isOpen())
        return std::nullopt;
    if (a.size() != b.size())
        return false;
    QByteArray left(piece, Qt::Uninitialized);
    QByteArray right(piece, Qt::Uninitialized);
    for (qint64 at = 0;; at += piece) {
        const qint64 got = a.readAt(left.data(), piece, at);
        const qint64 other = b.readAt(right.data(), piece, at);
        if (got < 0 || other < 0)
            return std::nullopt;
        if (got != other || std::memcmp(left.constData(), right.constData(), size_t(got)) != 0)
            return false;
        if (got < piece)
            return true;
    }
}

std::optional<bool> sameFileBytes(const QString& first, qint64 firstSize, const QString& second)
{
    if (firstSize < 0)
        return sameFileBytes(first, second);
    std::optional<bool> same;
    {
        const FileDescriptor a(openToRead(first, O_NOFOLLOW));
        const FileDescriptor b(openToRead(second, 0));
        if (!a.isOpen() || !b.isOpen())
            return std::nullopt;
        same = compareOpen(a, b, firstSize);
    }
    return same ? same : sameFileBytes(first, second);
}

} // namespace ivr
