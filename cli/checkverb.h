#pragma once

#include "cli/verb.h"

namespace ivr::cli {

// check [--library NAME]: every problem that would stop Make, one a line; exit 1 when any.
Verb checkVerb();

} // namespace ivr::cli
