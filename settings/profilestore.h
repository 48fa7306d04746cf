#pragma once

#include "settings/codepage.h"

#include <QString>
#include <QStringList>

namespace ivr {

// Reads and writes INI files by the rules of the Windows profile functions.
// Every call sees the file as it is on disk now; a parsed copy is kept per file and
// reused only while the file's size and modification time are unchanged.
class ProfileStore
{
public:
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
};

} // namespace ivr
