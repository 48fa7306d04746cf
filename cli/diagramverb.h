#pragma once

#include "cli/verb.h"

namespace ivr::cli {

// diagram --out FILE.svg [--library NAME]: the call flow of a menu-tree library as an SVG picture.
Verb diagramVerb();

} // namespace ivr::cli
