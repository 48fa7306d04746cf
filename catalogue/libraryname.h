#pragma once

#include <QString>

namespace ivr {

// Whether a name can be a voice library: one folder name that every system the voice libraries
// travel to can hold. Not empty, not only blanks, none of \ / : * ? " < > | nor a control
// character, not "." or "..", and not ending in a dot or a blank.
bool isValidLibraryName(const QString& name);

} // namespace ivr
