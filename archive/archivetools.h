#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>

class QIODevice;

namespace ivr {

// What the header of one entry of a .zip archive says about it.
struct ZipEntryHeader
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

// A .zip archive open for reading or writing on the module's side; the core only holds it.
class LibarchiveReader;
class LibarchiveWriter;

// The archive module: libarchive and the compression and XML libraries it pulls in, loaded on the
// first export or import instead of at every start. Everything an archive is checked against
// stays in the core; the module only turns a .zip file into entries and pieces of bytes, and
// entries and bytes into one. Each function returns "" when it succeeded and the reason, the
// whole message the user is shown, when it did not; no exception crosses the module's edge.
struct ArchiveTools
{
    // Reading: opens the archive file, checking every entry's data against its checksum as it is
    // read. reader is set when it succeeded and is handed back to closeReader.
    QString (*openReader)(const QString& archivePath, LibarchiveReader*& reader);
    // The next entry, or nothing at the end of the archive.
    QString (*nextEntry)(LibarchiveReader& reader, std::optional<ZipEntryHeader>& entry);
    // The next piece of the current entry's data; empty at its end.
    QString (*readPiece)(LibarchiveReader& reader, QByteArray& piece);
    void (*closeReader)(LibarchiveReader* reader);

    // Writing into an open device, entry names in UTF-8. writer is set when it succeeded and is
    // handed back to closeWriter; after a failure the device holds no usable archive.
    QString (*openWriter)(QIODevice& device, LibarchiveWriter*& writer);
    // compressed: deflated, else stored as it is.
    QString (*writeHeader)(LibarchiveWriter& writer, const QString& name, qint64 size,
                           const QDateTime& modified, bool compressed);
    QString (*writeData)(LibarchiveWriter& writer, const char* data, qint64 size);
    // Writes the central directory. Without it the archive is not complete.
    QString (*finish)(LibarchiveWriter& writer);
    void (*closeWriter)(LibarchiveWriter* writer);
};

// The module's one export.
inline constexpr char archiveToolsModule[] = "ivrdesk_archive";
inline constexpr char archiveToolsSymbol[] = "ivrArchiveTools";

// The tools, loading the module on first use. Throws Error when it cannot be loaded.
const ArchiveTools& archiveTools();

} // namespace ivr
