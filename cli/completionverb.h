#pragma once

#include "cli/verb.h"

namespace ivr::cli {

// completion bash: the bash completion script of the tool.
Verb completionVerb();

} // namespace ivr::cli
