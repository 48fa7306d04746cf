/*
 * Walks a zip archive through one libarchive handle, which the constructor opens and the smart
 * pointer frees. next() moves to a header and translates it into a ZipEntryHeader; readPiece()
 * then draws data from wherever the handle stands, so its pieces belong to the entry next()
 * returned last. Data left unread is skipped by the following next(). A failed open, header or
 * read ends in fail().
 */
#include "archive/module/libarchivereader.h"

#include "settings/error.h"

#include <QDir>
#include <QFile>
#include <archive.h>
#include <archive_entry.h>

using namespace Qt::Literals::StringLiterals;

namespace ivr {

namespace {

constexpr size_t pieceBytes = 64 * 1024;

} // namespace

LibarchiveReader::LibarchiveReader(const QString& archivePath)
    : m_path(archivePath), m_archive(archive_read_new(), &archive_read_free)
{
    if (!m_archive)
        throw Error(u"The archive reader could not be created."_s);
    // Only the reader that starts from the central directory: an archive cut short anywhere has
    // none, so it is refused instead of being read up to where it breaks off.
    archive_read_support_format_zip_seekable(m_archive.get());
    archive_read_set_options(m_archive.get(), "zip:hdrcharset=UTF-8");
    if (archive_read_open_filename(m_archive.get(), QFile::encodeName(archivePath).constData(),
                                   pieceBytes) != ARCHIVE_OK)
        fail();
}

// Takes the reason from the handle, so it has to run before another libarchive call replaces that
// text.
void LibarchiveReader::fail() const
{
    const char* reason = archive_error_string(m_archive.get());
    throw Error(u"The archive %1 is damaged or not a library archive: %2"_s.arg(
        QDir::toNativeSeparators(m_path),
        reason ? QString::fromUtf8(reason) : u"it could not be read"_s));
}

std::optional<ZipEntryHeader> LibarchiveReader::next()
{
    // libarchive owns this header and reuses it for the next one, which is why its values are
    // copied into entry.
    archive_entry* header = nullptr;
    const int status = archive_read_next_header(m_archive.get(), &header);
    if (status == ARCHIVE_EOF)
        return std::nullopt;
    // Stricter than libarchive requires: a mere warning about a header is also not ARCHIVE_OK and
    // stops the reading.
    if (status != ARCHIVE_OK)
        fail();
    ZipEntryHeader entry;
    if (const char* utf8 = archive_entry_pathname_utf8(header))
        entry.name = QString::fromUtf8(utf8);
    else if (const wchar_t* wide = archive_entry_pathname_w(header))
        entry.name = QString::fromWCharArray(wide);
    // Asked before the file type, because a hard link can carry the type of a regular file and
    // would then pass as File.
    if (archive_entry_hardlink(header) || archive_entry_symlink(header)) {
        entry.type = ZipEntryHeader::Type::Link;
    } else {
        switch (archive_entry_filetype(header)) {
        case AE_IFREG:
            entry.type = ZipEntryHeader::Type::File;
            break;
        case AE_IFDIR:
            entry.type = ZipEntryHeader::Type::Folder;
            break;
        case AE_IFLNK:
            entry.type = ZipEntryHeader::Type::Link;
            break;
        default:
            entry.type = ZipEntryHeader::Type::Other;
        }
    }
    // A zip header may leave the size out; the entry's length then shows only by counting what
    // readPiece() returns.
    if (archive_entry_size_is_set(header))
        entry.declaredSize = archive_entry_size(header);
    return entry;
}

QByteArray LibarchiveReader::readPiece()
{
    QByteArray piece(qsizetype(pieceBytes), Qt::Uninitialized);
    const la_ssize_t read = archive_read_data(m_archive.get(), piece.data(), pieceBytes);
    if (read < 0)
        fail();
    // Cuts the buffer to what arrived: 10 last bytes give a piece of 10, and a read of 0 gives the
    // empty piece that marks the end.
    piece.truncate(qsizetype(read));
    return piece;
}

} // namespace ivr
