#pragma once

#include "cli/verb.h"

namespace ivr::cli {

// export [--library NAME] --out FILE.zip: writes the library into one archive file.
Verb exportVerb();

} // namespace ivr::cli
