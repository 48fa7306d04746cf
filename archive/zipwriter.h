#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

class QIODevice;
struct archive;

namespace ivr {

// Writes a .zip archive with libarchive into an open device, entry names in UTF-8. Every failure
// throws Error with libarchive's description; the device then holds no usable archive.
class ZipWriter
{
public:
    explicit ZipWriter(QIODevice& device);
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    void addBytes(const QString& name, const QByteArray& bytes, const QDateTime& modified);
    // Copies the file in pieces; its size is taken when it is opened.
    void addFile(const QString& name, const QString& path);
    // Writes the central directory. Without it the archive is not complete.
    void finish();

private:
    void writeHeader(const QString& name, qint64 size, const QDateTime& modified);
    void writeData(const char* data, qint64 size);
    [[noreturn]] void fail(const QString& what) const;

    QIODevice& m_device;
    archive* m_archive = nullptr;
};

} // namespace ivr
