#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

namespace ivr {

// The entries of one folder, read at the first question and kept, so that a plan asking about
// thousands of files of one folder lists it once instead of looking each one up by its path.
// Every answer is the one QFileInfo gives for the folder's path joined to the name by "/".
class FolderListing
{
public:
    enum class FileState
    {
        Missing,    // nothing there
        Link,       // a link, wherever it leads: never followed, so never copied
        NotRegular, // a folder, a FIFO, a device
        Unreadable, // a regular file this process may not read
        Readable
    };

    explicit FolderListing(QString folder);
    ~FolderListing();
    FolderListing(const FolderListing&) = delete;
    FolderListing& operator=(const FolderListing&) = delete;

    QString filePath(const QString& name) const { return m_folder + u'/' + name; }
    FileState fileState(const QString& name) const;

    // The answer for one path, looked up on its own.
    static FileState fileStateOfPath(const QString& path);

private:
    void list() const;

    QString m_folder;
    mutable bool m_listed = false;
    mutable int m_folderDescriptor = -1;
    // Entry names as the file system holds their bytes, with their type from the listing.
    mutable QHash<QByteArray, unsigned char> m_types;
    mutable QHash<QByteArray, FileState> m_readability;
};

} // namespace ivr
