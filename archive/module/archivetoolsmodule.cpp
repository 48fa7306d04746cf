// The archive module's export: libarchive's reader and writer behind the table the core calls
// through. Errors travel back as their text.
#include "archive/archivetools.h"
#include "archive/module/libarchivereader.h"
#include "archive/module/libarchivewriter.h"
#include "files/reasonoffailure.h"

namespace ivr {

namespace {

// Each table function that can fail runs its body through here, so an Error thrown by the reader
// or writer comes back as a returned text and not as an exception through the table.
QString archiveToolsFailure(auto work)
{
    return reasonOfFailure(QStringLiteral("The archive tools failed."), work);
}

// The entries are matched to the members of ArchiveTools by position, so their order has to follow
// that struct.
const ArchiveTools tools{
    [](const QString& archivePath, LibarchiveReader*& reader) {
        // If the constructor throws, the assignment never happens and reader keeps the null
        // ZipReader passed in.
        return archiveToolsFailure([&] { reader = new LibarchiveReader(archivePath); });
    },
    [](LibarchiveReader& reader, std::optional<ZipEntryHeader>& entry) {
        return archiveToolsFailure([&] { entry = reader.next(); });
    },
    [](LibarchiveReader& reader, QByteArray& piece) {
        return archiveToolsFailure([&] { piece = reader.readPiece(); });
    },
    [](LibarchiveReader* reader) { delete reader; },
    [](QIODevice& device, LibarchiveWriter*& writer) {
        return archiveToolsFailure([&] { writer = new LibarchiveWriter(device); });
    },
    [](LibarchiveWriter& writer, const QString& name, qint64 size, const QDateTime& modified,
       bool compressed) {
        return archiveToolsFailure([&] { writer.writeHeader(name, size, modified, compressed); });
    },
    [](LibarchiveWriter& writer, const char* data, qint64 size) {
        return archiveToolsFailure([&] { writer.writeData(data, size); });
    },
    [](LibarchiveWriter& writer) { return archiveToolsFailure([&] { writer.finish(); }); },
    [](LibarchiveWriter* writer) { delete writer; },
};

} // namespace

} // namespace ivr

// C linkage keeps the name unmangled, so it can be looked up as plain text. The table is static,
// so the pointer holds while the module stays loaded.
extern "C" Q_DECL_EXPORT const ivr::ArchiveTools* ivrArchiveTools()
{
    return &ivr::tools;
}
