#pragma once

#include "cli/verb.h"

namespace ivr::cli {

// Every verb of the tool in the order the help lists them; a verb lives in its own
// cli/<name>verb.cpp.
const QList<Verb>& verbs();

const Verb* findVerb(const QString& name);

} // namespace ivr::cli
