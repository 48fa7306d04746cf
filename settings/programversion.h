#pragma once

#include <QString>

namespace ivr {

// The version of this program, "major.minor.patch": the project's version in the build, so the
// windows, ivrdesk-cli --version, library archives and the packages all say the same.
QString programVersion();

} // namespace ivr
