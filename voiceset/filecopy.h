#pragma once

#include <QString>

namespace ivr {

// Copies a file's bytes into a new file (or over an existing one) with as few system calls as
// the kernel allows: no status reads, no mode changes, the data moved inside the kernel where
// the file systems can. Returns the number of bytes copied; throws Error naming both files and
// the reason.
qint64 copyFileBytes(const QString& source, const QString& destination);

// Creates an empty file, or empties an existing one. Throws Error naming the file and the
// reason.
void createEmptyFile(const QString& path);

} // namespace ivr
