#include "cli/checkverb.h"

#include "cli/planlibrary.h"
#include "settings/settings.h"
#include "voiceset/openedlibraryplan.h"
#include "voiceset/planreport.h"

using namespace Qt::Literals::StringLiterals;

namespace ivr::cli {

namespace {

int runCheck(Context& context, const QStringList& arguments)
{
    const int libraryType = chooseLibrary(context, arguments);
    const Settings settings(context.installation);
    const QStringList problems = planProblems(openedLibraryPlan(settings, libraryType));
    for (const QString& problem : problems)
        context.out << problem << '\n';
    return problems.isEmpty() ? 0 : 1;
}

} // namespace

Verb checkVerb()
{
    return {u"check"_s, u"check [--library NAME]"_s,
            u"Checks the library as its editor opens it without writing anything: prints every\n"
            u"problem that would stop Make, one a line, and exits with 1 when there is any;\n"
            u"prints nothing and exits with 0 when Make would succeed."_s,
            &runCheck};
}

} // namespace ivr::cli
