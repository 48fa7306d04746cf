#pragma once

#include "cli/verb.h"

namespace ivr::cli {

// set-output [--library NAME] DIR and set-source [--library NAME] DIR: the folders of a
// menu-tree library, stored as its editor's folder page stores them.
Verb setOutputVerb();
Verb setSourceVerb();

} // namespace ivr::cli
