#pragma once

#include "files/regularfile.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace ivr {

// A regular file's bytes to look at (files/regularfile: anything else is refused unopened):
// mapped, so that a long recording costs no copy and only what is looked at (its headers, say)
// is read; read whole only where it cannot be mapped and is no longer than a prompt can be.
class MappedFile
{
public:
    explicit MappedFile(const QString& path);
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // False when the file could not be opened (or is no regular file); its bytes are then empty.
    bool isOpen() const { return m_file.isOpen(); }
    RegularFile::State state() const { return m_file.state(); }
    // True when reading it failed after it was opened; its bytes are what was read.
    bool readFailed() const { return m_readFailed; }
    QByteArrayView bytes() const { return m_bytes; }

private:
    RegularFile m_file;
    void* m_mapped = nullptr;
    QByteArray m_read;
    QByteArrayView m_bytes;
    bool m_readFailed = false;
};

} // namespace ivr
