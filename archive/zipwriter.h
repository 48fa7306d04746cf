#pragma once

#include "archive/archivetools.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

class QIODevice;

namespace ivr {

// Whether an entry is worth deflating: recorded sound (MP3, WAV and the other audio formats) does
// not shrink and is stored as it is, which keeps an export at the speed of a copy.
bool zipEntryCompresses(const QString& name);

// Writes a .zip archive through the archive module into an open device, entry names in UTF-8.
// Every failure throws Error with the reason; the device then holds no usable archive. A missing
// archive module throws before anything is written.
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
    void writeData(const char* data, qint64 size);

    const ArchiveTools& m_tools;
    LibarchiveWriter* m_writer = nullptr;
};

} // namespace ivr
