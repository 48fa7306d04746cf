#pragma once

#include "cli/verb.h"

namespace ivr::cli {

// help [VERB]: the help of the tool, or of one verb.
Verb helpVerb();

} // namespace ivr::cli
