#pragma once

#include <QString>

namespace ivr {

// The folders that emptying an output folder must never reach.
struct ProtectedFolders
{
    QString programFolder;
    QString sourceFolder;
    QString toneFolder;
};

// Make deletes its output folder with everything in it, and the path comes from a text box or the
// settings file. This is why a folder must not be used, or "" when it may: empty text, a relative
// path, a filesystem root, the home folder, a protected folder or one that contains any of them, a
// link, an existing file, a folder that holds subfolders (a voice file set is flat), or a folder
// that cannot be created because its parent is missing.
QString outputFolderRefusal(const QString& outputFolder, const ProtectedFolders& protectedFolders);

} // namespace ivr
