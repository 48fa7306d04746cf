#pragma once

#include <QString>

namespace ivr {

// Moves a file or folder to another name on the same filesystem unless something (even a broken
// link) already has that name: nothing is ever replaced or merged into, even when the name is
// taken between a look and the move. False, with errno set, when it was not moved.
bool moveWithoutReplacing(const QString& from, const QString& to);

} // namespace ivr
