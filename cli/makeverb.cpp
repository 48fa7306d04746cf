/*
 * Makes the voice file set of one library and reports what was written. runMake picks the library,
 * opens its settings and has the plan worked out from them; the plan reaches writeVoiceSet only
 * when it has no problem and no foreign file stands in the way. The library's type picks the
 * wording of the summary, and the lines after it are the same for both kinds.
 */
#include "cli/makeverb.h"

#include "catalogue/catalogue.h"
#include "cli/planlibrary.h"
#include "settings/error.h"
#include "settings/settings.h"
#include "voiceset/menumake.h"
#include "voiceset/openedlibraryplan.h"
#include "voiceset/outputfolderguard.h"
#include "voiceset/segmentmake.h"

#include <QDir>
#include <QElapsedTimer>

using namespace Qt::Literals::StringLiterals;

namespace ivr::cli {

namespace {

int runMake(Context& context, const Arguments& arguments)
{
    refuseOperands(arguments);
    const bool force = arguments.flag(u"--force"_s);
    // This must come before the settings are opened: it writes the current and default library
    // into context.installation, from which Settings is built.
    const int libraryType = chooseLibrary(context);
    const Settings settings(context.installation);
    const VoiceSetPlan plan = openedLibraryPlan(settings, libraryType);
    if (const QString problem = plan.firstProblem(); !problem.isEmpty())
        throw Error(problem);
    // Foreign files are tested apart from firstProblem because --force lifts this refusal alone; a
    // plan with another problem has stopped above, with or without it.
    if (!plan.foreignFiles.isEmpty() && !force) {
        throw Error(foreignFilesProblem(plan.outputFolder, plan.foreignFiles) +
                    u" Give --force to delete them with the old set."_s);
    }
    // The clock starts after the plan is complete, so the time printed covers the writing and not
    // the reading of settings or the checks.
    QElapsedTimer clock;
    clock.start();
    // The choice of --force is passed on as well, so the writing is told for itself whether
    // foreign files are to be deleted or refused, and does not depend on the test above.
    const qint32 sizeTotal =
        writeVoiceSet(plan, {}, force ? ForeignFiles::Delete : ForeignFiles::Refuse);
    const qint64 elapsedMs = clock.elapsed();
    if (libraryType == LibraryType::MultiSegment)
        context.out << segmentMakeSummary(context.installation, sizeTotal) << '\n';
    else
        context.out << menuMakeSummary(context.installation, sizeTotal) << '\n';
    // What a script needs to carry the set to the exchange, one fact a line.
    context.out << "Output folder: " << QDir::toNativeSeparators(plan.outputFolder) << '\n'
                << "Files: " << plan.entries.size() << '\n'
                << "Bytes: " << sizeTotal << '\n'
                << "Time: " << elapsedMs << " ms\n";
    return 0;
}

} // namespace

Verb makeVerb()
{
    return {u"make"_s,
            u"make [--force] [--library NAME]"_s,
            u"Writes the voice file set of the library as its editor would right after opening\n"
            u"it, and puts it in place of the output folder as a whole: killed at any moment, the\n"
            u"folder holds the old set or the new one. Refuses an output folder that holds files\n"
            u"Make did not write, naming them, unless --force is given; then they are deleted\n"
            u"with the old set. Prints the editor's summary, then one fact a line: \"Output\n"
            u"folder: \" and its path, \"Files: \" and their number, \"Bytes: \" and their\n"
            u"total, \"Time: \" and the milliseconds Make took. On an error prints it and exits\n"
            u"with 1, leaving the output folder as it was. Make takes no --out: the output\n"
            u"folder is the library's own ([FilePath] des of its settings file)."_s,
            {libraryOption(), forceOption(u"delete files in the output folder that Make\n"
                                          u"did not write"_s)},
            {},
            ValueKind::None,
            &runMake};
}

} // namespace ivr::cli
