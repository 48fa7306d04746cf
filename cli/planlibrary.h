#pragma once

#include "cli/verb.h"

namespace ivr::cli {

// Takes the library that plan and make act on: --library NAME after the verb (or before it), else
// the catalogue's current library. Sets the context's current and default library and returns
// the library's type. Throws Error for a library the catalogue does not list.
int chooseLibrary(Context& context, const QStringList& arguments);

} // namespace ivr::cli
