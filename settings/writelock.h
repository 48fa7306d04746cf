#pragma once

#include <QString>
#include <chrono>

namespace ivr {

// An advisory lock that serialises the read-modify-write of one file between processes, held in
// the file "<file>.lock" beside it through open-file-description locks of two of its bytes: the
// writer holds the second; the next writer in line holds the first while it waits, so a writer
// that is done cannot take the lock straight back and two busy writers take turns. The last
// writer removes the file, so that no lock file stays behind. Only writers take it; readers
// never wait.
class WriteLock
{
public:
    // Waits at most timeout for the lock; isHeld() tells whether it was had.
    WriteLock(const QString& filePath, std::chrono::milliseconds timeout);
    ~WriteLock();
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;

    bool isHeld() const { return m_fileDescriptor >= 0; }
    // Whether this is the lock of the file at filePath.
    bool locks(const QString& filePath) const;
    // Why the lock was not had, for the user.
    QString errorString() const { return m_errorString; }

private:
    QString m_lockPath;
    int m_fileDescriptor = -1;
    QString m_errorString;
};

} // namespace ivr
