#pragma once

#include "cli/verb.h"

namespace ivr::cli {

// restore [--library NAME] N: brings back kept copy N of the library's settings file.
Verb restoreVerb();

} // namespace ivr::cli
