#pragma once

#include "cli/verb.h"

namespace ivr::cli {

Verb diffVerb();

} // namespace ivr::cli
