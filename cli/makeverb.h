#pragma once

#include "cli/verb.h"

namespace ivr::cli {

// make [--library NAME]: Make of the library as its editor opens it; prints the summary.
Verb makeVerb();

} // namespace ivr::cli
