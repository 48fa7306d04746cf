#pragma once

#include "cli/verb.h"

namespace ivr::cli {

// What --help says, made from the verb table so the help, the manual page (made from the help)
// and tab completion cannot say different things. No line is wider than 80 columns.

// The whole tool: every verb with its options, exit status, files, environment and examples.
QString toolHelp(const QList<Verb>& verbs);

// One verb: its synopsis, what it does and its options.
QString verbHelp(const Verb& verb);

// --version: the version, copyright, licence and where to report bugs.
QString versionText();

// The line under a usage error: where the help is.
QString usageHint(const QString& verb);

} // namespace ivr::cli
