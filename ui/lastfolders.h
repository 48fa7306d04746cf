#pragma once

#include <QString>

namespace ivr {

// Where a file picker of the program opens: the folder last chosen in a picker of the same kind
// during this run, else the user's home folder (never the program's working folder, which is
// rarely where a user keeps files). Remembered in memory only: choosing a file writes nothing.
enum class PickerKind
{
    LibraryArchive, // export and import of a library
    CallFlow,       // export of the call-flow picture
    VoiceSet        // a voice file set read back into a new library
};

QString lastFolder(PickerKind kind);
// Remembers the folder of path, a file or a folder that was chosen.
void rememberFolderOf(PickerKind kind, const QString& path, bool isFolder = false);

} // namespace ivr
