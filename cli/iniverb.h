#pragma once

#include "cli/verb.h"

namespace ivr::cli {

// ini get FILE SECTION KEY [DEFAULT] / ini set FILE SECTION KEY VALUE: one entry of any settings
// file, read and written exactly as the editor does.
Verb iniVerb();

} // namespace ivr::cli
