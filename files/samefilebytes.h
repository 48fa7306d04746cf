#pragma once

#include <QString>
#include <optional>

namespace ivr {

// Whether two regular files hold the same bytes, read side by side in pieces so that two long
// files cost no more memory than two short ones. Nothing when either cannot be read or is no
// regular file (files/regularfile: such a file is never opened for reading).
std::optional<bool> sameFileBytes(const QString& first, const QString& second);

// The same for a comparison of many pairs whose files were looked at already: a listing or a
// plan said each is a regular file, and firstSize is what the first measured then. Neither is
// looked at again, so a pair costs two opens, two reads and two closes; the first is never
// opened through a link, both are opened without blocking, and neither is read further than
// one byte past firstSize, so a FIFO or device put in a file's place since it was looked at is
// neither waited on nor read without end. A first file whose size changed since is compared as
// it is now. Nothing when either cannot be opened or read.
std::optional<bool> sameFileBytes(const QString& first, qint64 firstSize, const QString& second);

} // namespace ivr
