#include "archive/zipwriter.h"

#include "settings/error.h"

#include <QDir>
#include <QFile>
#include <QIODevice>
#include <archive.h>
#include <archive_entry.h>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace ivr {

namespace {

la_ssize_t writeToDevice(archive*, void* device, const void* buffer, size_t length)
{
    const qint64 written =
        static_cast<QIODevice*>(device)->write(static_cast<const char*>(buffer), qint64(length));
    return written == qint64(length) ? la_ssize_t(written) : -1;
}

constexpr qint64 pieceBytes = 64 * 1024;

} // namespace

ZipWriter::ZipWriter(QIODevice& device) : m_device(device), m_archive(archive_write_new())
{
    if (!m_archive)
        throw Error(u"The archive writer could not be created."_s);
    if (archive_write_set_format_zip(m_archive) != ARCHIVE_OK ||
        archive_write_set_option(m_archive, "zip", "hdrcharset", "UTF-8") != ARCHIVE_OK)
        fail(u"be set up"_s);
    // Without blocking the last block is not padded: the archive is exactly what was written.
    archive_write_set_bytes_in_last_block(m_archive, 1);
    if (archive_write_open2(m_archive, &m_device, nullptr, &writeToDevice, nullptr, nullptr) !=
        ARCHIVE_OK)
        fail(u"be started"_s);
}

ZipWriter::~ZipWriter()
{
    archive_write_free(m_archive);
}

void ZipWriter::fail(const QString& what) const
{
    const char* reason = archive_error_string(m_archive);
    throw Error(u"The archive could not %1: %2"_s.arg(what, reason ? QString::fromUtf8(reason)
                                                                   : m_device.errorString()));
}

void ZipWriter::writeHeader(const QString& name, qint64 size, const QDateTime& modified)
{
    std::unique_ptr<archive_entry, decltype(&archive_entry_free)> entry(archive_entry_new(),
                                                                        &archive_entry_free);
    archive_entry_copy_pathname_w(entry.get(), name.toStdWString().c_str());
    archive_entry_set_filetype(entry.get(), AE_IFREG);
    archive_entry_set_perm(entry.get(), 0644);
    archive_entry_set_size(entry.get(), size);
    archive_entry_set_mtime(entry.get(), modified.toSecsSinceEpoch(), 0);
    if (archive_write_header(m_archive, entry.get()) != ARCHIVE_OK)
        fail(u"take the entry \"%1\""_s.arg(name));
}

void ZipWriter::writeData(const char* data, qint64 size)
{
    if (archive_write_data(m_archive, data, size_t(size)) != la_ssize_t(size))
        fail(u"be written"_s);
}

void ZipWriter::addBytes(const QString& name, const QByteArray& bytes, const QDateTime& modified)
{
    writeHeader(name, bytes.size(), modified);
    writeData(bytes.constData(), bytes.size());
}

void ZipWriter::addFile(const QString& name, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw Error(u"The file %1 could not be read: %2"_s.arg(QDir::toNativeSeparators(path),
                                                               file.errorString()));
    }
    const qint64 size = file.size();
    writeHeader(name, size, file.fileTime(QFileDevice::FileModificationTime));
    qint64 left = size;
    QByteArray piece(pieceBytes, Qt::Uninitialized);
    while (left > 0) {
        const qint64 read = file.read(piece.data(), std::min(left, pieceBytes));
        if (read <= 0) {
            throw Error(
                u"The file %1 could not be read to its end."_s.arg(QDir::toNativeSeparators(path)));
        }
        writeData(piece.constData(), read);
        left -= read;
    }
}

void ZipWriter::finish()
{
    if (archive_write_close(m_archive) != ARCHIVE_OK)
        fail(u"be completed"_s);
}

} // namespace ivr
