#pragma once

#include <QString>
#include <optional>

namespace ivr {

// The wall-clock time now, as file times are written.
struct FileTime
{
    qint64 seconds = 0;
    qint64 nanoseconds = 0;

    static FileTime now();
    FileTime minusSeconds(qint64 seconds) const { return {this->seconds - seconds, nanoseconds}; }
};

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

    // Nothing for a missing file or anything that is not a regular file; isMissing tells the
    // two apart (true only when nothing at all is at the path).
    static std::optional<FileStamp> of(const QString& filePath, bool* isMissing = nullptr);
    static std::optional<FileStamp> ofOpenFile(int fileDescriptor);

    // Whether the modification time is older than the given moment (seconds since the epoch).
    bool modifiedBefore(FileTime moment) const;

    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

} // namespace ivr
