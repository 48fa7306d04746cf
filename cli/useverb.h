#pragma once

#include "cli/verb.h"

namespace ivr::cli {

// use NAME: makes a listed library the current one.
Verb useVerb();

} // namespace ivr::cli
