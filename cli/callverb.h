#pragma once

#include "cli/verb.h"

namespace ivr::cli {

// call [--library NAME | --set FOLDER] [--root ROOT] [--audio OUT.mp3 [--force]] KEYS: a call
// rehearsed key by key, one tab-separated line per step.
Verb callVerb();

} // namespace ivr::cli
