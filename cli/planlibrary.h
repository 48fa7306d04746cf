#pragma once

#include "cli/verb.h"

namespace ivr::cli {

// Takes the library a verb acts on: --library NAME, else the catalogue's current library. Sets the
// context's current and default library and returns the library's type. Throws Error for a
// library the catalogue does not list.
int chooseLibrary(Context& context);

} // namespace ivr::cli
