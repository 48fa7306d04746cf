#include "cli/restoreverb.h"

#include "archive/librarycodepage.h"
#include "cli/planlibrary.h"
#include "settings/libraryhistory.h"

using namespace Qt::Literals::StringLiterals;

namespace ivr::cli {

namespace {

int runRestore(Context& context, const QStringList& arguments)
{
    QStringList libraryArguments;
    std::optional<int> number;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == u"--library"_s && i + 1 < arguments.size()) {
            libraryArguments << arguments[i] << arguments[i + 1];
            ++i;
            continue;
        }
        bool isNumber = false;
        const int value = arguments[i].toInt(&isNumber);
        if (!isNumber || value <= 0 || number)
            throw UsageError(u"restore takes one copy number, not \"%1\""_s.arg(arguments[i]));
        number = value;
    }
    if (!number)
        throw UsageError(u"restore needs the number of a copy (see history)"_s);
    chooseLibrary(context, libraryArguments);
    const Installation& installation = context.installation;
    LibraryHistory(installation.librarySettingsPath())
        .restore(*number, libraryCodePage(installation, installation.currentLibrary));
    return 0;
}

} // namespace

Verb restoreVerb()
{
    return {u"restore"_s, u"restore [--library NAME] N"_s,
            u"Brings back copy N of the library's settings file. The settings as they are now\n"
            u"are kept in the history first, and the restored state is kept as well."_s,
            &runRestore};
}

} // namespace ivr::cli
