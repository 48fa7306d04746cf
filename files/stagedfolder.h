#pragma once

#include <QString>

namespace ivr {

// Replaces a folder with new content in one step, the way a saved file replaces the old one: the
// new content is written into a fresh staging folder beside the target (so on the same
// filesystem), flushed to disk in one pass, and swapped in by renames; the old content is
// removed last. Killed at any moment, the target path holds its old content or its new content,
// whole (or nothing, when there was no old content). What such a kill leaves beside the target
// is put back or removed by the next open() for the same target.
//
//   StagedFolder folder(target);
//   if (!folder.open())
//       fail(folder.errorString());
//   ... write the new content into folder.path() ...
//   if (!folder.commit())
//       fail(folder.errorString());
//
// A replacement that is not committed (an error, an exception) removes its staging folder when
// destroyed and leaves the target as it was. Replacements in one parent folder take turns: a
// second one fails in open() while the first is under way, in this process or another.
class StagedFolder
{
public:
    explicit StagedFolder(const QString& target);
    ~StagedFolder();
    StagedFolder(const StagedFolder&) = delete;
    StagedFolder& operator=(const StagedFolder&) = delete;

    // Takes the parent folder's lock, repairs what an interrupted replacement left, and creates
    // the empty staging folder. False when the target cannot be replaced: it is no folder, it
    // cannot be changed, its parent is missing, or another replacement is under way.
    bool open();
    // Where the new content goes; valid after a successful open().
    QString path() const { return m_stagingPath; }
    // Flushes the staging folder, puts it in the target's place and removes the old content.
    // False when the swap failed (the target is as it was) or the old content could not be
    // removed (the new content is in place; the next open() removes the rest).
    bool commit();
    QString errorString() const { return m_error; }

private:
    bool fail(const QString& error);
    bool recoverLeftovers();
    bool swapIn(QString& oldContent);

    QString m_target;
    QString m_parent;
    QString m_name;
    QString m_stagingPath;
    QString m_asidePath;
    QString m_error;
    int m_parentDescriptor = -1;
    bool m_staging = false; // the staging folder exists and holds nothing of the target's
};

// Whether a folder name is one that StagedFolder gives its staging or set-aside folders: such a
// folder is work in progress or a leftover of a crash, never content of its own.
bool isStagedFolderName(const QString& name);

// The longest folder name, in bytes as the file system holds it, that StagedFolder can replace:
// its staging and set-aside folders beside it take the name with a dot and a marker, and a name
// holds at most 255 bytes.
qsizetype longestStagedFolderName();
// Whether a folder of that name can be replaced.
bool fitsStagedFolderName(const QString& name);

} // namespace ivr
