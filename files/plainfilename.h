#pragma once

#include <QString>

namespace ivr {

// Whether a name read from a settings file or typed by the user names an entry directly inside
// a folder, so that joining it to the folder's path can never reach anywhere else: not empty, no
// separator of any platform, not "." or "..", no drive letter in front, and no NUL (which would
// end the name early at the system's edge).
bool isPlainFileName(const QString& name);

} // namespace ivr
