/*
 * Lists what Make would write, using the plan that make works from. runPlan picks the library,
 * opens its settings and stops at a problem of the set, of the output folder or of foreign files
 * before it prints a line. There is no --force here, so foreign files always end it with an error.
 */
#include "cli/planverb.h"

#include "cli/planlibrary.h"
#include "settings/error.h"
#include "settings/settings.h"
#include "voiceset/openedlibraryplan.h"
#include "voiceset/outputfolderguard.h"

using namespace Qt::Literals::StringLiterals;

namespace ivr::cli {

namespace {

int runPlan(Context& context, const Arguments& arguments)
{
    refuseOperands(arguments);
    const int libraryType = chooseLibrary(context);
    const Settings settings(context.installation);
    const VoiceSetPlan plan = openedLibraryPlan(settings, libraryType);
    if (!plan.setProblems.isEmpty())
        throw Error(plan.setProblems.first());
    if (!plan.outputFolderProblem.isEmpty())
        throw Error(plan.outputFolderProblem);
    if (!plan.foreignFiles.isEmpty())
        throw Error(foreignFilesProblem(plan.outputFolder, plan.foreignFiles));
    for (const VoiceSetEntry& entry : plan.entries) {
        // Entries are checked as they are reached, so a problem in the third one ends the verb
        // after two lines.
        if (!entry.problem.isEmpty())
            throw Error(entry.problem);
        // An entry that is not a copy gets a dash for its source, so each line keeps three fields.
        context.out << entry.fileName << '\t' << (entry.isCopy() ? "copy" : "empty") << '\t'
                    << (entry.isCopy() ? entry.sourcePath : u"-"_s) << '\n';
    }
    return 0;
}

} // namespace

Verb planVerb()
{
    return {u"plan"_s,
            u"plan [--library NAME]"_s,
            u"Prints the files Make would write for the library as its editor opens it, in\n"
            u"Make's order: name, tab, copy or empty, tab, source file or -. Writes nothing.\n"
            u"Where Make would stop, prints the error and exits with 1."_s,
            {libraryOption()},
            {},
            ValueKind::None,
            &runPlan};
}

} // namespace ivr::cli
