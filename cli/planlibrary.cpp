#include "cli/planlibrary.h"

#include "catalogue/catalogue.h"
#include "catalogue/librarychoice.h"
#include "catalogue/libraryfolders.h"
#include "settings/error.h"

using namespace Qt::Literals::StringLiterals;

namespace ivr::cli {

namespace {

QString libraryArgument(const Context& context, const QStringList& arguments)
{
    QString library = context.options.library;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (arguments[i] != u"--library"_s)
            throw UsageError(u"unexpected argument \"%1\""_s.arg(arguments[i]));
        if (i + 1 >= arguments.size())
            throw UsageError(u"--library needs a library name"_s);
        library = arguments[++i];
    }
    return library;
}

} // namespace

int chooseLibrary(Context& context, const QStringList& arguments)
{
    QString name = libraryArgument(context, arguments);
    Installation& installation = context.installation;
    const Catalogue catalogue(installation.cataloguePath());
    if (name.isEmpty()) {
        const std::optional<QString> current = catalogue.FindCurrentLibrary();
        if (!current)
            throw Error(
                u"The catalogue %1 names no current library; give one with --library."_s.arg(
                    installation.cataloguePath()));
        name = *current;
    }
    const std::optional<int> type = catalogue.GetLibraryType(name);
    if (!type) {
        throw Error(u"The library \"%1\" is not in the catalogue %2."_s.arg(
            name, installation.cataloguePath()));
    }
    if (const QString refusal = libraryRefusal(installation.programFolder, name);
        !refusal.isEmpty())
        throw Error(refusal);
    installation.currentLibrary = name;
    installation.defaultLibrary = defaultLibraryOf(catalogue.ListLibraries());
    return *type;
}

} // namespace ivr::cli
