#pragma once

#include <QString>

namespace ivr {

// The system's text for an errno value, for messages that say why a file operation failed.
QString systemErrorText(int error);

} // namespace ivr
