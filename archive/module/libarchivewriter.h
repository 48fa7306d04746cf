#pragma once

#include <QDateTime>
#include <QString>
#include <memory>

class QIODevice;
struct archive;

namespace ivr {

// Writes a .zip archive with libarchive into an open device, entry names in UTF-8. Every failure
// throws Error with libarchive's description; the device then holds no usable archive.
class LibarchiveWriter
{
public:
    explicit LibarchiveWriter(QIODevice& device);

    // An entry of size bytes, which writeData then has to write in full; deflated when
    // compressed, else stored as it is.
    void writeHeader(const QString& name, qint64 size, const QDateTime& modified,
                     bool compressed);
    void writeData(const char* data, qint64 size);
    // Writes the central directory. Without it the archive is not complete.
    void finish();

private:
    [[noreturn]] void fail(const QString& what) const;

    QIODevice& m_device;
    std::unique_ptr<archive, int (*)(archive*)> m_archive;
};

} // namespace ivr
