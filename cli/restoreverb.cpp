/*
 * Checks the operands down to a single copy number, then has the history of the chosen library
 * bring that copy back. The checks come first, so a bad command line is refused before a library
 * is chosen.
 */
#include "cli/restoreverb.h"

#include "archive/librarycodepage.h"
#include "cli/planlibrary.h"
#include "settings/libraryhistory.h"

using namespace Qt::Literals::StringLiterals;

namespace ivr::cli {

namespace {

int runRestore(Context& context, const Arguments& arguments)
{
    if (arguments.operands.isEmpty())
        throw UsageError(u"restore needs the number of a copy (see history)"_s);
    bool isNumber = false;
    const int number = arguments.operands.first().toInt(&isNumber);
    // Text that is no number, 0 and negative numbers all end here, and so does "3 4", which the
    // message quotes whole.
    if (!isNumber || number <= 0 || arguments.operands.size() > 1)
        throw UsageError(
            u"restore takes one copy number, not \"%1\""_s.arg(arguments.operands.join(u' ')));
    chooseLibrary(context);
    const Installation& installation = context.installation;
    // The code page is looked up for currentLibrary, so the library has to be chosen first.
    LibraryHistory(installation.librarySettingsPath())
        .restore(number, libraryCodePage(installation, installation.currentLibrary));
    return 0;
}

} // namespace

Verb restoreVerb()
{
    return {u"restore"_s,
            u"restore [--library NAME] N"_s,
            u"Brings back copy N of the library's settings file. The settings as they are now\n"
            u"are kept in the history first, and the restored state is kept as well."_s,
            {libraryOption()},
            {},
            ValueKind::None,
            &runRestore};
}

} // namespace ivr::cli
