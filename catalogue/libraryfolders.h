#pragma once

#include "settings/installation.h"

#include <QString>

namespace ivr {

// The folders of the voice libraries below the program folder. The names come from the catalogue
// or from the user, so nothing here touches a folder that is not plainly a library folder.
// Every failure throws Error naming the folder and the reason.

// Whether programFolder/name is a library folder that may be moved or deleted: a valid library
// name, a folder (not a link) directly inside the program folder.
bool isLibraryFolder(const QString& programFolder, const QString& name);

// Why a library the catalogue lists must not be opened, or "" when it may: a name that is no
// valid library name, or a folder that resolves (links followed) to anywhere but directly inside
// the program folder. Every folder of a library is derived from its name, so such a library
// would have the editors and Make read, write and replace folders the program does not own.
QString libraryRefusal(const QString& programFolder, const QString& name);

// Whether a file or folder (or a link, even a broken one) of that name is in the program folder.
bool existsInProgramFolder(const QString& programFolder, const QString& name);

// Creates the src and RAZUDUZU folders that every library folder holds inside folder.
void makeLibrarySubfolders(const QString& folder);

// Fills the empty folder of a new library with its src and RAZUDUZU folders and a copy of the
// settings template of the model that records the interface's code page.
void fillNewLibraryFolder(const Installation& installation, const QString& folder, int modelIndex);

// Creates the folder of a new library with its src and RAZUDUZU folders and a copy of the
// settings template of the model that records the interface's code page. On failure nothing of
// the new folder is left behind.
void createLibraryFolder(const Installation& installation, const QString& name, int modelIndex);

// How many files (recordings, settings, links) lie anywhere inside a library's folder; 0 when
// it is no library folder.
int libraryFileCount(const QString& programFolder, const QString& name);

// Deletes the folder of a library with its content. A write-protected file anywhere inside stops
// the deletion before anything is removed. A folder that is already gone is not an error.
void deleteLibraryFolder(const QString& programFolder, const QString& name);

// Moves the folder of a library to a new name in the program folder.
void renameLibraryFolder(const QString& programFolder, const QString& oldName,
                         const QString& newName);

} // namespace ivr
