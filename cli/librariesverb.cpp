/*
 * Prints the library names of the catalogue: the verb opens the catalogue of the context's
 * installation and writes the names in the order ListLibraries gives them, after refusing any
 * operand as a usage error.
 */
#include "cli/librariesverb.h"

#include "catalogue/catalogue.h"

using namespace Qt::Literals::StringLiterals;

namespace ivr::cli {

namespace {

int runLibraries(Context& context, const Arguments& arguments)
{
    refuseOperands(arguments);
    const Catalogue catalogue(context.installation.cataloguePath());
    for (const LibraryEntry& library : catalogue.ListLibraries())
        context.out << library.name << '\n';
    return 0;
}

} // namespace

Verb librariesVerb()
{
    return {
        u"libraries"_s,
        u"libraries"_s,
        u"Lists the names of the catalogue's libraries, one a line, in the catalogue's order."_s,
        {},
        {},
        ValueKind::None,
        &runLibraries};
}

} // namespace ivr::cli
