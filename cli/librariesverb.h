#pragma once

#include "cli/verb.h"

namespace ivr::cli {

// libraries: the names of the catalogue's libraries, one a line, for scripts and completion.
Verb librariesVerb();

} // namespace ivr::cli
