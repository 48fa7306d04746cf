#pragma once

#include <QString>
#include <optional>

namespace ivr {

// What tells one version of a file from the next without reading it: identity, size, and the
// modification and change times at the file system's full resolution. An atomic replace gives
// a new identity even when size and times happen to match.
struct FileStamp
{
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedSeconds = 0;
    qint64 modifiedNanoseconds = 0;
    qint64 changedSeconds = 0;
    qint64 changedNanoseconds = 0;

    // Nothing for a missing file or anything that is not a regular file.
    static std::optional<FileStamp> of(const QString& filePath);
    static std::optional<FileStamp> ofOpenFile(int fileDescriptor);

    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

} // namespace ivr
