/*
 * Writes zip archives with freely chosen entry names and kinds through libarchive, and reads a
 * folder tree into a map that a test can compare before and after an operation. An archive that
 * cannot be created, or an entry header that is refused, ends the test program through qFatal().
 */
#include "support/ziparchive.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTest>
#include <archive.h>
#include <archive_entry.h>

namespace ivr::test {

void writeZip(const QString& path, const QList<ZipEntry>& entries)
{
    archive* zip = archive_write_new();
    archive_write_set_format_zip(zip);
    archive_write_zip_set_compression_store(zip);
    archive_write_set_option(zip, "zip", "hdrcharset", "UTF-8");
    if (archive_write_open_filename(zip, QFile::encodeName(path).constData()) != ARCHIVE_OK)
        qFatal("cannot create %s", qPrintable(path));
    for (const ZipEntry& spec : entries) {
        archive_entry* entry = archive_entry_new();
        archive_entry_copy_pathname_w(entry, spec.name.toStdWString().c_str());
        // A fixed time keeps the clock out of the archive's bytes.
        archive_entry_set_mtime(entry, 1700000000, 0);
        switch (spec.type) {
        case ZipEntry::File:
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_perm(entry, 0644);
            // The size belongs to the header, so it must be set before archive_write_header().
            archive_entry_set_size(entry, spec.data.size());
            break;
        case ZipEntry::Folder:
            archive_entry_set_filetype(entry, AE_IFDIR);
            archive_entry_set_perm(entry, 0755);
            break;
        case ZipEntry::Symlink:
            archive_entry_set_filetype(entry, AE_IFLNK);
            archive_entry_set_perm(entry, 0777);
            archive_entry_copy_symlink_w(entry, spec.linkTarget.toStdWString().c_str());
            break;
        }
        if (archive_write_header(zip, entry) != ARCHIVE_OK)
            qFatal("cannot add %s: %s", qPrintable(spec.name), archive_error_string(zip));
        if (spec.type == ZipEntry::File && !spec.data.isEmpty())
            archive_write_data(zip, spec.data.constData(), size_t(spec.data.size()));
        archive_entry_free(entry);
    }
    archive_write_close(zip);
    archive_write_free(zip);
}

QMap<QString, QByteArray> folderSnapshot(const QString& folder)
{
    QMap<QString, QByteArray> snapshot;
    // Hidden adds dot files; System adds broken links and special files. Links to folders are
    // listed but not entered.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        const QString relative = QDir(folder).relativeFilePath(info.filePath());
        // Links come first because isDir() follows them: a link to a folder would otherwise be
        // recorded as a plain folder.
        if (info.isSymLink()) {
            snapshot.insert(relative, "link:" + QFile::encodeName(info.symLinkTarget()));
        } else if (info.isDir()) {
            snapshot.insert(relative, "folder");
        } else {
            QFile file(info.filePath());
            // An unreadable file still gets an entry, so its presence is compared even though its
            // content is not.
            snapshot.insert(relative, file.open(QIODevice::ReadOnly) ? file.readAll() : "?");
        }
    }
    return snapshot;
}

} // namespace ivr::test
