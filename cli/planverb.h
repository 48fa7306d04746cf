#pragma once

#include "cli/verb.h"

namespace ivr::cli {

// plan [--library NAME]: the files Make would write, in its order, without writing anything.
Verb planVerb();

} // namespace ivr::cli
