#pragma once

#include <QString>

namespace ivr {

// Copies a file's bytes into a new file (or over an existing one) with as few system calls as
// the kernel allows: no status reads, no mode changes, the data moved inside the kernel where
// the file systems can. Returns the number of bytes copied; throws Error naming both files and
// the reason.
qint64 copyFileBytes(const QString& source, const QString& destination);

// The same into a file created for it, never through a link. A file or link of that name that
// is there already is left as it was; an empty source is copied, or left alone when the caller
// has no use for an empty copy. The source is looked at once, on the descriptor it is copied
// from, so the caller need not look at it before.
enum class EmptySource
{
    Copy,
    Leave
};
enum class NewFileCopy
{
    Made,
    NameTaken,
    SourceEmpty // and, as asked, nothing made
};
NewFileCopy copyToNewFile(const QString& source, const QString& destination, EmptySource empty);

// Creates an empty file, or empties an existing one. Throws Error naming the file and the
// reason.
void createEmptyFile(const QString& path);

} // namespace ivr
