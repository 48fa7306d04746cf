#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>

namespace ivr {

// A file's bytes to look at: mapped where the system can, so that a long recording costs no
// copy and only what is looked at (its headers, say) is read; read whole where it cannot.
class MappedFile
{
public:
    explicit MappedFile(const QString& path);
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // False when the file could not be opened; its bytes are then empty.
    bool isOpen() const { return m_file.isOpen(); }
    // True when reading it failed after it was opened; its bytes are what was read.
    bool readFailed() const { return m_readFailed; }
    QByteArrayView bytes() const { return m_bytes; }

private:
    QFile m_file;
    uchar* m_mapped = nullptr;
    QByteArray m_read;
    QByteArrayView m_bytes;
    bool m_readFailed = false;
};

} // namespace ivr
