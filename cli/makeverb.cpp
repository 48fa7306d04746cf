#include "cli/makeverb.h"

#include "catalogue/catalogue.h"
#include "cli/planlibrary.h"
#include "settings/settings.h"
#include "voiceset/menumake.h"
#include "voiceset/openedlibraryplan.h"
#include "voiceset/segmentmake.h"

using namespace Qt::Literals::StringLiterals;

namespace ivr::cli {

namespace {

int runMake(Context& context, const QStringList& arguments)
{
    const int libraryType = chooseLibrary(context, arguments);
    const Settings settings(context.installation);
    const VoiceSetPlan plan = openedLibraryPlan(settings, libraryType);
    if (libraryType == LibraryType::MultiSegment)
        context.out << segmentMakeSummary(context.installation, SegmentMake(plan)) << '\n';
    else
        context.out << menuMakeSummary(context.installation, writeVoiceSet(plan)) << '\n';
    return 0;
}

} // namespace

Verb makeVerb()
{
    return {u"make"_s, u"make [--library NAME]"_s,
            u"Writes the voice file set of the library as its editor would right after opening\n"
            u"it: empties the output folder and fills it. Prints the summary; on an error,\n"
            u"prints it and exits with 1, leaving what was written."_s,
            &runMake};
}

} // namespace ivr::cli
