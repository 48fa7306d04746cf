/*
 * Builds a zip archive through the archive module's function table, throwing each failure the
 * table returns. addBytes() and addFile() both write a header with the full size and then exactly
 * that many bytes, choosing deflate or store by the entry's name. finish() has to follow the last
 * entry; the destructor only closes the handle.
 */
#include "archive/zipwriter.h"

#include "files/programmodule.h"
#include "settings/error.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace ivr {

namespace {

constexpr qint64 pieceBytes = 64 * 1024;

} // namespace

bool zipEntryCompresses(const QString& name)
{
    // Only the ending of the name counts, in either case: "a.MP3" is stored, "a.mp3.txt" is
    // deflated.
    static const QStringList sound{u".mp3"_s,  u".wav"_s, u".ogg"_s,  u".oga"_s, u".opus"_s,
                                   u".flac"_s, u".m4a"_s, u".aac"_s,  u".wma"_s, u".aif"_s,
                                   u".aiff"_s, u".amr"_s, u".spx"_s, u".mp2"_s};
    return std::none_of(sound.cbegin(), sound.cend(), [&name](const QString& suffix) {
        return name.endsWith(suffix, Qt::CaseInsensitive);
    });
}

ZipWriter::ZipWriter(QIODevice& device) : m_tools(archiveTools())
{
    throwModuleFailure(m_tools.openWriter(device, m_writer));
}

ZipWriter::~ZipWriter()
{
    m_tools.closeWriter(m_writer);
}

void ZipWriter::writeData(const char* data, qint64 size)
{
    throwModuleFailure(m_tools.writeData(*m_writer, data, size));
}

void ZipWriter::addBytes(const QString& name, const QByteArray& bytes, const QDateTime& modified)
{
    throwModuleFailure(
        m_tools.writeHeader(*m_writer, name, bytes.size(), modified, zipEntryCompresses(name)));
    writeData(bytes.constData(), bytes.size());
}

void ZipWriter::addFile(const QString& name, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw Error(u"The file %1 could not be read: %2"_s.arg(QDir::toNativeSeparators(path),
                                                               file.errorString()));
    }
    // Fixed here because the header states it before the data; bytes appended to the file later
    // are left out.
    const qint64 size = file.size();
    throwModuleFailure(m_tools.writeHeader(*m_writer, name, size,
                                           file.fileTime(QFileDevice::FileModificationTime),
                                           zipEntryCompresses(name)));
    qint64 left = size;
    QByteArray piece(pieceBytes, Qt::Uninitialized);
    while (left > 0) {
        // Never reads past the stated size: 100000 bytes are taken as at most 65536 and then the
        // remaining 34464.
        const qint64 read = file.read(piece.data(), std::min(left, pieceBytes));
        // Reading 0 bytes while some are still due means the file became shorter, and the size in
        // the header can no longer be met.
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
    throwModuleFailure(m_tools.finish(*m_writer));
}

} // namespace ivr
