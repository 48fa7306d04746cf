#pragma once

#include "files/newfile.h"
#include "settings/settings.h"

#include <QString>
#include <QStringList>

namespace ivr {

// The names an archive gives its parts.
inline constexpr char16_t archiveManifestName[] = u"manifest.json";
inline constexpr char16_t archiveSettingsName[] = u"config.ini";
inline constexpr char16_t archivePromptFolder[] = u"prompts";
// What Make of the library wrote where it was exported (voiceset/madelisting), when it could.
inline constexpr char16_t archiveMadeListName[] = u"made.tsv";

// The model index stored in the current library's settings file, read with the default of the
// editor of its type.
int libraryModelIndex(const Settings& settings, int libraryType);

// Where the current library's prompts are: its source folder, or for the multi-segment editor the
// ogm source folder that every such library shares.
QString libraryPromptFolder(const Settings& settings, int libraryType);

// The prompt files an archive of the current library carries: for the menu-tree editor every
// plain file directly in its source folder, for the multi-segment editor the files in the ogm
// source folder that its segments name (that folder is shared by every such library).
QStringList libraryPromptFiles(const Settings& settings, int libraryType);

// Writes the library called name, of libraryType, into the .zip file archivePath: a manifest,
// its settings file, its prompts and, when Make of the library can run, the list of what it
// writes. The archive is written as a new file (files/newfile) and
// named when whole, never through a link: by default anything at archivePath, even what appeared
// during the export, is kept and the export fails; told to replace (the user agreed), the entry
// at the name is replaced whole or not at all. Throws Error.
void exportLibrary(const Installation& installation, const QString& name, int libraryType,
                   const QString& archivePath, ExistingFile existing = ExistingFile::Keep);

// The refusal of an export to a name that is taken.
QString archiveNameTaken(const QString& archivePath);

} // namespace ivr
