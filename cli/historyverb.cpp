/*
 * Prints the kept copies of a library's settings file as tab-separated lines, after choosing the
 * library and having its history described in that library's code page.
 */
#include "cli/historyverb.h"

#include "archive/librarycodepage.h"
#include "cli/planlibrary.h"
#include "editor/historydescription.h"

using namespace Qt::Literals::StringLiterals;

namespace ivr::cli {

namespace {

int runHistory(Context& context, const Arguments& arguments)
{
    refuseOperands(arguments);
    // The returned type is not needed, but the call is: the settings path and library name below
    // come from the installation it sets up.
    chooseLibrary(context);
    const Installation& installation = context.installation;
    const LibraryHistory history(installation.librarySettingsPath());
    const CodePage codePage = libraryCodePage(installation, installation.currentLibrary);
    for (const HistoryLine& line : describeHistory(installation, history, codePage)) {
        // Times are shown in the local zone. Several changes are joined with "; " so they stay
        // within the fourth field.
        context.out << line.entry.number << '\t'
                    << line.entry.time.toLocalTime().toString(u"yyyy-MM-dd HH:mm:ss"_s) << '\t'
                    << line.reason << '\t' << line.changes.join(u"; "_s) << '\n';
    }
    return 0;
}

} // namespace

Verb historyVerb()
{
    return {u"history"_s,
            u"history [--library NAME]"_s,
            u"Lists the kept copies of the library's settings file, oldest first: number, tab,\n"
            u"time, tab, why it was kept, tab, what changed since the copy before it."_s,
            {libraryOption()},
            {},
            ValueKind::None,
            &runHistory};
}

} // namespace ivr::cli
