#pragma once

#include "cli/verb.h"

namespace ivr::cli {

// prompt convert IN OUT.mp3 | prompt speak [--lang en|zh|yue] TEXT OUT.mp3: prompt files made
// with the encoding of the global settings file.
Verb promptVerb();

} // namespace ivr::cli
