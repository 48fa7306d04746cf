#pragma once

#include <optional>

namespace ivr {

// Answers "ivrdesk --help" and "ivrdesk --version" on standard output, and refuses an unknown
// option or argument (exit 2, as ivrdesk-cli does), without starting the
// windows, so that they work without a display (the build makes the manual page from them).
// The exit status when the arguments asked for one of them; nothing otherwise.
std::optional<int> answerInformationRequest(int argc, char* argv[]);

} // namespace ivr
