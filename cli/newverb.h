#pragma once

#include "cli/verb.h"

namespace ivr::cli {

// new NAME --model N [--from-set FOLDER]: a new library, as the window's New library makes it.
Verb newVerb();

} // namespace ivr::cli
