#pragma once

#include "archive/archivemanifest.h"
#include "catalogue/catalogue.h"
#include "settings/installation.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace ivr {

// How much an archive may hold before it is refused unread.
struct ArchiveLimits
{
    qint64 archiveBytes = qint64(2) << 30; // the archive file
    qint64 entryBytes = qint64(1) << 30;   // one unpacked entry
    qint64 totalBytes = qint64(4) << 30;   // everything unpacked
    int entries = 10000;
    qint64 manifestBytes = 64 * 1024;
    qint64 settingsBytes = 16 * 1024 * 1024;
};

enum class LibraryNameUse
{
    Free,
    Invalid, // not a valid library name
    Taken    // a library of that name is listed, or the name is used in the program folder
};

LibraryNameUse libraryNameUse(const QString& programFolder, const Catalogue& catalogue,
                              const QString& name);

// The manifest of a library archive, read without unpacking anything else. Throws Error.
ArchiveManifest readArchiveManifest(const QString& archivePath, const ArchiveLimits& limits = {});

struct ImportedArchive
{
    int libraryType = 0; // as the library was listed
    // What Make of the library wrote where it was exported; missing from archives of libraries
    // that could not make their set, and from those of older versions.
    std::optional<QByteArray> madeListing;
};

// Imports a library archive as a new library called name, by the steps of a new library: its
// folder with src and RAZUDUZU, the settings file (from the archive instead of a template), the
// catalogue row. Everything is unpacked and checked in a hidden folder beside the libraries,
// which is renamed to the library's name at the end; a refused archive leaves nothing behind.
// Refused with Error: entries outside the library (absolute, "..", links) or of unknown kind,
// more than the limits allow, a damaged or cut archive, a missing or wrong manifest or settings
// file, a PBX model or code page this installation does not have, a name that is taken, and
// for a multi-segment library a prompt whose name the shared ogm folder already holds with
// other content. A multi-segment library is listed as such, any other as an ordinary library.
ImportedArchive importLibraryArchive(const Installation& installation, Catalogue& catalogue,
                                     const QString& archivePath, const QString& name,
                                     const ArchiveLimits& limits = {});

} // namespace ivr
