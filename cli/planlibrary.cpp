/*
 * Settles which library a verb works on. The name is looked up in the catalogue and checked by
 * libraryRefusal before it is written into the context's installation, so a refused name leaves
 * the installation as it was. Verbs that open Settings from that installation must call this
 * first.
 */
#include "cli/planlibrary.h"

#include "catalogue/catalogue.h"
#include "catalogue/librarychoice.h"
#include "catalogue/libraryfolders.h"
#include "settings/error.h"

using namespace Qt::Literals::StringLiterals;

namespace ivr::cli {

int chooseLibrary(Context& context)
{
    QString name = context.options.library;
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
    // An empty result is taken to mean that the catalogue does not list the name, which also
    // catches a current library without an entry.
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
