#pragma once

#include <QString>
#include <optional>

namespace ivr {

// Whether two regular files hold the same bytes, each read through once: a handful of system
// calls for the pair, however many pairs a comparison holds.
//
// The first is never opened through a link and must be a regular file (it is looked at once,
// on its descriptor); of the second, which may be reached through a link, no more than one byte
// past the first's size is ever read, and a FIFO is never waited on, so a device or a file grown
// huge costs no more than the first file does.
//
// Nothing when the first cannot be read whole or is no regular file, or the second cannot be
// opened: the caller says which file and why.
std::optional<bool> sameFileBytes(const QString& first, const QString& second);

// The same for a first file whose size the caller has just measured: the first is then not
// looked at again unless it no longer has that size. Neither file is ever read further than one
// byte past that size, nor waited on.
std::optional<bool> sameFileBytes(const QString& first, qint64 firstSize, const QString& second);

} // namespace ivr
