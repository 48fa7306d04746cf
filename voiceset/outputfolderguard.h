#pragma once

#include "settings/installation.h"

#include <QString>
#include <QStringList>

namespace ivr {

// Which kind of library a Make is for: the multi-segment output folder is theirs alone.
enum class MakingLibrary
{
    MenuTree,
    MultiSegment
};

// Make replaces its output folder whole, and the path comes from a text box or a settings file.
// This is why a folder must never be replaced, or "" when it may: empty text, a relative path, a
// filesystem root, the home folder, a link, an existing file, a folder that holds subfolders (a
// voice file set is flat), a folder whose parent is missing; the program folder, the source
// folder shown (sourceFolder), the multi-segment prompt folder, the tone folder, any library's
// folder and source folder, every other library's output folder (the multi-segment one unless
// making is MultiSegment), or one that contains any of them; anything inside the config folder
// or inside another library's folder; and a folder inside the program folder that a link leads
// out of it. The current library is installation.currentLibrary.
QString outputFolderRefusal(const QString& outputFolder, const Installation& installation,
                            const QString& sourceFolder, MakingLibrary making);

// What an existing output folder holds that Make did not write: every entry whose name is no
// voice file set name, and every entry that is not a plain file. Sorted by name; empty for a
// missing or empty folder or one that holds a voice file set only.
QStringList foreignFiles(const QString& outputFolder);

// Why Make does not replace a folder that holds foreign files: the first few and their count.
QString foreignFilesProblem(const QString& outputFolder, const QStringList& files);
// What a window asks before Make deletes them, in the user's language: the folder, the first few
// and their count.
QString foreignFilesQuestion(const Installation& installation, const QString& outputFolder,
                             const QStringList& files);

} // namespace ivr
