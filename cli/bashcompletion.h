#pragma once

#include "cli/verb.h"

namespace ivr::cli {

// The bash completion of ivrdesk-cli, made from the verb table that also makes the parsing and
// the help, so the three never disagree: verbs, the words after a verb, every option of the tool
// and of the verb (before or after the verb, "--name value" or "--name=value", none after "--"),
// and each value by its kind: code pages, voices, folders, files, and the names of the libraries
// of the catalogue the command line points at (its --home). A name with no match offers nothing.
QString bashCompletion(const QList<Verb>& verbs);

} // namespace ivr::cli
