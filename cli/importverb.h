#pragma once

#include "cli/verb.h"

namespace ivr::cli {

Verb importVerb();

} // namespace ivr::cli
