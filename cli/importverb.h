#pragma once

#include "cli/verb.h"

namespace ivr {
struct ImportReport;
}

namespace ivr::cli {

Verb importVerb();

// What an import of a voice file set made, as import and new --from-set print it; the exit
// status: 1 when a file could not be imported.
int printImportReport(Context& context, const ImportReport& report);

} // namespace ivr::cli
