#pragma once

#include "settings/codepage.h"

#include <QSaveFile>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace ivr {

class ProfileDocument;
struct ProfileCache;
struct FileTime;

// Reads and writes INI files by the rules of the Windows profile functions.
// Every call sees the file as it is on disk now; a parsed copy is kept per file and
// reused only while the file's size, modification time and identity are unchanged.
//
// Bytes that are invalid in the code page read as U+FFFD and are never rewritten unless their
// own entry is written. A write that the file cannot hold faithfully is refused (false, file
// unchanged): characters outside the code page, line breaks or NUL anywhere, "=" in a key or
// "]" in a section name.
class ProfileStore
{
public:
    // Opens the file that a write replaces; tests hand in files that fail on purpose.
    using SaveFileFactory = std::function<std::unique_ptr<QSaveFile>(const QString& filePath)>;

    explicit ProfileStore(SaveFileFactory saveFileFactory = {});
    ~ProfileStore();
    ProfileStore(const ProfileStore&) = delete;
    ProfileStore& operator=(const ProfileStore&) = delete;

    // The store that every settings access of the process goes through.
    static ProfileStore& shared();

    // [section] key of the file, or defaultValue with trailing blanks removed;
    // at most 254 bytes in the file's code page.
    QString read(const QString& filePath, QStringView section, QStringView key,
                 const QString& defaultValue, CodePage codePage);

    // Replaces the first matching entry, or appends the key to its section or the section to
    // the file. Only the bytes of that entry change. The file is replaced atomically; false when
    // it could not be written (its folder is missing, the disk is full), leaving the old file.
    bool write(const QString& filePath, QStringView section, QStringView key, QStringView value,
               CodePage codePage);

    // Section names in file order, and the keys of the first section of that name.
    QStringList sections(const QString& filePath, CodePage codePage);
    QStringList keys(const QString& filePath, QStringView section, CodePage codePage);

    // Drops every parsed copy.
    void clear();

private:
    // An empty document for a missing file; nothing for a file that is there but unreadable.
    std::shared_ptr<const ProfileDocument> document(const QString& filePath, CodePage codePage);
    void remember(const QString& filePath, const QByteArray& bytes, CodePage codePage,
                  FileTime writeTime);

    SaveFileFactory m_saveFileFactory;
    std::unique_ptr<ProfileCache> m_cache;
};

} // namespace ivr
