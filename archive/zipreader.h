#pragma once

#include "archive/archivetools.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace ivr {

// Reads a .zip archive entry by entry through the archive module, checking every entry's data
// against its checksum as it is read. Every failure throws Error naming the archive and the
// reason; a missing archive module throws before anything is read.
class ZipReader
{
public:
    using Entry = ZipEntryHeader;

    explicit ZipReader(const QString& archivePath);
    ~ZipReader();
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    // The next entry, or nothing at the end of the archive.
    std::optional<Entry> next();
    // The next piece of the current entry's data; empty at its end.
    QByteArray readPiece();

private:
    const ArchiveTools& m_tools;
    LibarchiveReader* m_reader = nullptr;
};

} // namespace ivr
