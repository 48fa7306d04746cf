#pragma once

#include "cli/verb.h"

namespace ivr::cli {

// import-archive FILE.zip [--name NAME]: adds the library of an archive as a new library.
Verb importArchiveVerb();

} // namespace ivr::cli
