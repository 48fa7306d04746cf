#pragma once

#include "cli/verb.h"

namespace ivr::cli {

// history [--library NAME]: the kept copies of the library's settings file.
Verb historyVerb();

} // namespace ivr::cli
