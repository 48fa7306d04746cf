/*
 * Streams a zip archive through libarchive, whose output reaches the device by way of
 * writeToDevice(). The calls have an order: writeHeader() opens an entry with its size,
 * writeData() fills it, and finish() closes the archive after the last one. A status other than
 * ARCHIVE_OK, or a short write, goes to fail().
 */
#include "archive/module/libarchivewriter.h"

#include "settings/error.h"

#include <QIODevice>
#include <archive.h>
#include <archive_entry.h>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace ivr {

namespace {

// Reports a partial write as -1, so that the libarchive call that caused it fails too and no gap
// goes unnoticed.
la_ssize_t writeToDevice(archive*, void* device, const void* buffer, size_t length)
{
    const qint64 written =
        static_cast<QIODevice*>(device)->write(static_cast<const char*>(buffer), qint64(length));
    return written == qint64(length) ? la_ssize_t(written) : -1;
}

} // namespace

LibarchiveWriter::LibarchiveWriter(QIODevice& device)
    : m_device(device), m_archive(archive_write_new(), &archive_write_free)
{
    if (!m_archive)
        throw Error(u"The archive writer could not be created."_s);
    if (archive_write_set_format_zip(m_archive.get()) != ARCHIVE_OK ||
        archive_write_set_option(m_archive.get(), "zip", "hdrcharset", "UTF-8") != ARCHIVE_OK)
        fail(u"be set up"_s);
    // Without blocking the last block is not padded: the archive is exactly what was written.
    archive_write_set_bytes_in_last_block(m_archive.get(), 1);
    // Since m_device is a reference, its address is that of the caller's device. That device has
    // to outlive this writer, because freeing an archive that was not closed closes it first and
    // may still write.
    if (archive_write_open2(m_archive.get(), &m_device, nullptr, &writeToDevice, nullptr,
                            nullptr) != ARCHIVE_OK)
        fail(u"be started"_s);
}

// what completes the sentence "The archive could not ...". writeToDevice() sets no libarchive
// error, so after a failed device write the device's own text can stand in.
void LibarchiveWriter::fail(const QString& what) const
{
    const char* reason = archive_error_string(m_archive.get());
    throw Error(u"The archive could not %1: %2"_s.arg(what, reason ? QString::fromUtf8(reason)
                                                                   : m_device.errorString()));
}

void LibarchiveWriter::writeHeader(const QString& name, qint64 size, const QDateTime& modified,
                                   bool compressed)
{
    // The zip format takes the method entry by entry, as it is set when each header is written.
    if ((compressed ? archive_write_zip_set_compression_deflate(m_archive.get())
                    : archive_write_zip_set_compression_store(m_archive.get())) != ARCHIVE_OK)
        fail(u"take the entry \"%1\""_s.arg(name));
    std::unique_ptr<archive_entry, decltype(&archive_entry_free)> entry(archive_entry_new(),
                                                                        &archive_entry_free);
    archive_entry_copy_pathname_w(entry.get(), name.toStdWString().c_str());
    archive_entry_set_filetype(entry.get(), AE_IFREG);
    archive_entry_set_perm(entry.get(), 0644);
    // The size goes out ahead of the data, so the caller has to know it before the first
    // writeData().
    archive_entry_set_size(entry.get(), size);
    // Whole seconds only; the milliseconds of modified are dropped.
    archive_entry_set_mtime(entry.get(), modified.toSecsSinceEpoch(), 0);
    if (archive_write_header(m_archive.get(), entry.get()) != ARCHIVE_OK)
        fail(u"take the entry \"%1\""_s.arg(name));
}

void LibarchiveWriter::writeData(const char* data, qint64 size)
{
    // libarchive takes no more than the declared size: with 10 bytes declared and 12 given it
    // accepts 10, and the mismatch throws.
    if (archive_write_data(m_archive.get(), data, size_t(size)) != la_ssize_t(size))
        fail(u"be written"_s);
}

void LibarchiveWriter::finish()
{
    // Closing still sends bytes to the device, so a full disk may show only here.
    if (archive_write_close(m_archive.get()) != ARCHIVE_OK)
        fail(u"be completed"_s);
}

} // namespace ivr
