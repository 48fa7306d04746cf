#pragma once

#include <QString>
#include <optional>

namespace ivr {

// Whether two regular files hold the same bytes, read side by side in small pieces so that two
// long files cost no more memory than two short ones. Nothing when either cannot be read or is no
// regular file (files/regularfile: such a file is never opened for reading).
std::optional<bool> sameFileBytes(const QString& first, const QString& second);

} // namespace ivr
