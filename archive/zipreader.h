#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

struct archive;
struct archive_entry;

namespace ivr {

// Reads a .zip archive entry by entry with libarchive, checking every entry's data against its
// checksum as it is read. Every failure throws Error naming the archive and the reason.
class ZipReader
{
public:
    struct Entry
    {
        QString name; // as stored, "/" between folders
        enum class Type
        {
            File,
            Folder,
            Link, // symbolic or hard link
            Other
        } type = Type::Other;
        std::optional<qint64> declaredSize;
    };

    explicit ZipReader(const QString& archivePath);
    ~ZipReader();
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    // The next entry, or nothing at the end of the archive.
    std::optional<Entry> next();
    // The next piece of the current entry's data; empty at its end.
    QByteArray readPiece();

private:
    [[noreturn]] void fail() const;

    QString m_path;
    archive* m_archive = nullptr;
};

} // namespace ivr
