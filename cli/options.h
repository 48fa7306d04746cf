#pragma once

#include "cli/verb.h"
#include "settings/deliveredcopy.h"

namespace ivr::cli {

// Parses the options in front of the first argument that is no option (or "--") into options
// and returns the arguments from there on. Throws UsageError for an unknown option, a missing
// or bad value.
QStringList parseLeadingOptions(const QStringList& arguments, Options& options);

// The help text of the global options.
QString optionsHelp();

// The installation the options describe: --home, else the program folder for a program started
// from executableFolder (settings/programfolderchoice.h), the language of --codepage or of the
// process locale, --library as the current library. Throws Error when there is no program folder.
// The installation the options name; notes says what setting up the user's own program folder
// is to tell.
Installation installationFor(const Options& options, const QString& executableFolder,
                             DeliveryNotes* notes);

} // namespace ivr::cli
