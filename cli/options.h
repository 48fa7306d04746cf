#pragma once

#include "cli/verb.h"
#include "settings/deliveredcopy.h"

namespace ivr::cli {

// One command line taken apart: the tool's options, the verb and what was given to it.
struct CommandLine
{
    Options options;
    const Verb* verb = nullptr; // none for "--help" or "--version" alone
    Arguments arguments;
};

// Takes the command line apart by the options of the tool and of the verbs: options may stand
// before or after the verb, as "--name value" or "--name=value"; "--" ends the options and "-"
// is an operand. Throws UsageError (naming the verb when it was found) for an unknown option,
// an option the verb does not take, a missing or empty value, or an unknown verb.
CommandLine parseCommandLine(const QStringList& arguments, const QList<Verb>& verbs);

// The options of the tool itself, which every verb takes.
const QList<OptionSpec>& toolOptions();

// The installation the options describe: --home, else the program folder for a program started
// from executableFolder (settings/programfolderchoice.h), the language of --codepage or of the
// process locale, --library as the current library; notes says what setting up the user's own
// program folder is to tell. Throws Error when there is no program folder.
Installation installationFor(const Options& options, const QString& executableFolder,
                             DeliveryNotes* notes);

} // namespace ivr::cli
