#include "cli/makeverb.h"

#include "catalogue/catalogue.h"
#include "cli/planlibrary.h"
#include "settings/error.h"
#include "settings/settings.h"
#include "voiceset/menumake.h"
#include "voiceset/openedlibraryplan.h"
#include "voiceset/outputfolderguard.h"
#include "voiceset/segmentmake.h"

using namespace Qt::Literals::StringLiterals;

namespace ivr::cli {

namespace {

int runMake(Context& context, const QStringList& arguments)
{
    QStringList rest = arguments;
    const bool force = rest.removeAll(u"--force"_s) > 0;
    const int libraryType = chooseLibrary(context, rest);
    const Settings settings(context.installation);
    const VoiceSetPlan plan = openedLibraryPlan(settings, libraryType);
    if (const QString problem = plan.firstProblem(); !problem.isEmpty())
        throw Error(problem);
    if (!plan.foreignFiles.isEmpty() && !force) {
        throw Error(foreignFilesProblem(plan.outputFolder, plan.foreignFiles) +
                    u" Give --force to delete them with the old set."_s);
    }
    const qint32 sizeTotal =
        writeVoiceSet(plan, {}, force ? ForeignFiles::Delete : ForeignFiles::Refuse);
    if (libraryType == LibraryType::MultiSegment)
        context.out << segmentMakeSummary(context.installation, sizeTotal) << '\n';
    else
        context.out << menuMakeSummary(context.installation, sizeTotal) << '\n';
    return 0;
}

} // namespace

Verb makeVerb()
{
    return {u"make"_s, u"make [--force] [--library NAME]"_s,
            u"Writes the voice file set of the library as its editor would right after opening\n"
            u"it, and puts it in place of the output folder as a whole: killed at any moment, the\n"
            u"folder holds the old set or the new one. Refuses an output folder that holds files\n"
            u"Make did not write, naming them, unless --force is given; then they are deleted\n"
            u"with the old set. Prints the summary; on an error prints it and exits with 1,\n"
            u"leaving the output folder as it was."_s,
            &runMake};
}

} // namespace ivr::cli
