/*
 * Plans a library without writing it, prints the problems and warnings found, and turns the
 * outcome into exit code 0 or 1. A single library and --all take the same path: chooseLibrary
 * opens the library named in context.options, then checkLibrary previews and reports it. Under
 * --all that name is set anew for each catalogue entry.
 */
#include "cli/checkverb.h"

#include "catalogue/catalogue.h"
#include "cli/planlibrary.h"
#include "settings/error.h"
#include "settings/settings.h"
#include "voiceset/librarypreview.h"
#include "voiceset/planreport.h"

using namespace Qt::Literals::StringLiterals;

namespace ivr::cli {

namespace {

// Every problem, then every warning with its prefix; true when the library passes.
bool checkLibrary(Context& context, int libraryType, bool strict, const QString& indent)
{
    const Settings settings(context.installation);
    const LibraryPreview preview = previewOpenedLibrary(settings, libraryType);
    const QStringList problems = planProblems(preview.plan);
    for (const QString& problem : problems)
        context.out << indent << problem << '\n';
    for (const PlanWarning& warning : preview.report.warnings)
        context.out << indent << "warning: " << warning.line() << '\n';
    // Problems always fail the library, warnings only under strict: two warnings and no problem
    // give true without --strict and false with it.
    return problems.isEmpty() && !(strict && !preview.report.warnings.isEmpty());
}

int runCheck(Context& context, const Arguments& arguments)
{
    refuseOperands(arguments);
    const bool strict = arguments.flag(u"--strict"_s);
    if (!arguments.flag(u"--all"_s)) {
        const int libraryType = chooseLibrary(context);
        return checkLibrary(context, libraryType, strict, QString()) ? 0 : 1;
    }
    // Refused because the loop below uses options.library itself to hand each name to
    // chooseLibrary.
    if (!context.options.library.isEmpty())
        throw UsageError(u"check --all takes no --library"_s);
    const QList<LibraryEntry> libraries =
        Catalogue(context.installation.cataloguePath()).ListLibraries();
    // Starts as true, so an empty catalogue prints nothing and exits with 0.
    bool passed = true;
    for (const LibraryEntry& library : libraries) {
        context.out << library.name << '\n';
        // One library that cannot be opened (its folder gone, say) fails only its own block.
        try {
            context.options.library = library.name;
            const int libraryType = chooseLibrary(context);
            // checkLibrary stands left of && so that it still runs and prints after an earlier
            // library has failed.
            passed = checkLibrary(context, libraryType, strict, u"  "_s) && passed;
        } catch (const Error& error) {
            // Goes to the same stream and indent as the problems, so the reason stands under the
            // library's name.
            context.out << u"  "_s << error.description() << '\n';
            passed = false;
        }
    }
    return passed ? 0 : 1;
}

} // namespace

Verb checkVerb()
{
    return {
        u"check"_s,
        u"check [--strict] [--library NAME | --all]"_s,
        u"Checks the library as its editor opens it without writing anything: prints every\n"
        u"problem that would stop Make, one a line, then every warning (a prompt that is not\n"
        u"MP3 audio, a menu callers hear nothing of, a key without an operation...) prefixed\n"
        u"with \"warning: \". Exits with 1 when there is a problem, or with --strict a warning;\n"
        u"prints nothing and exits with 0 when Make would succeed and nothing is odd.\n"
        u"--all checks every library of the catalogue: its name, then its lines indented."_s,
        {libraryOption(),
         {u"--all"_s, QString(), ValueKind::None, u"check every library of the catalogue"_s},
         {u"--strict"_s, QString(), ValueKind::None, u"a warning fails the check too"_s}},
        {},
        ValueKind::None,
        &runCheck};
}

} // namespace ivr::cli
