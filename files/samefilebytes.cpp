#include "files/samefilebytes.h"

#include "files/regularfile.h"

#include <QByteArray>
#include <cstring>

namespace ivr {

std::optional<bool> sameFileBytes(const QString& first, const QString& second)
{
    const RegularFile a(first);
    const RegularFile b(second);
    if (!a.isOpen() || !b.isOpen())
        return std::nullopt;
    if (a.size() != b.size())
        return false;
    constexpr qint64 piece = 256 * 1024;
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

} // namespace ivr
