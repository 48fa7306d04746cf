#pragma once

#include "archive/archivetools.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>

struct archive;

namespace ivr {

// Reads a .zip archive entry by entry with libarchive, checking every entry's data against its
// checksum as it is read. Every failure throws Error naming the archive and the reason.
class LibarchiveReader
{
public:
    explicit LibarchiveReader(const QString& archivePath);

    // The next entry, or nothing at the end of the archive.
    std::optional<ZipEntryHeader> next();
    // The next piece of the current entry's data; empty at its end.
    QByteArray readPiece();

private:
    [[noreturn]] void fail() const;

    QString m_path;
    std::unique_ptr<archive, int (*)(archive*)> m_archive;
};

} // namespace ivr
