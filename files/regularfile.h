#pragma once

#include <QString>

namespace ivr {

// A file opened to be read only when it is a regular file: a FIFO, a device, a socket or a
// folder (or a link to one) is refused before it is opened, so a reader never waits on a FIFO
// nor reads a device without end. It is opened without blocking and looked at again through
// its descriptor, so one put in its place between the look and the open is refused too.
class RegularFile
{
public:
    enum class State
    {
        Open,
        Missing,    // nothing there, or a link to nothing
        NotRegular, // there, but no regular file: never opened for reading
        Unreadable  // this process may not read it
    };

    explicit RegularFile(const QString& path);
    ~RegularFile();
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;

    State state() const { return m_state; }
    bool isOpen() const { return m_state == State::Open; }
    int descriptor() const { return m_descriptor; }
    qint64 size() const { return m_size; }

    // Reads up to length bytes from offset; fewer at the end. -1 when reading failed.
    qint64 readAt(char* into, qint64 length, qint64 offset) const;

private:
    int m_descriptor = -1;
    qint64 m_size = 0;
    State m_state = State::Unreadable;
};

} // namespace ivr
