/*
 * Makes one library the current one: the operand takes the place of --library, the library is
 * chosen as for other verbs, and then its name goes to the catalogue.
 */
#include "cli/useverb.h"

#include "catalogue/catalogue.h"
#include "cli/planlibrary.h"

using namespace Qt::Literals::StringLiterals;

namespace ivr::cli {

namespace {

int runUse(Context& context, const Arguments& arguments)
{
    if (arguments.operands.size() != 1)
        throw UsageError(u"use needs the name of one library"_s);
    // Refused as every verb refuses a library it cannot open.
    context.options.library = arguments.operands.first();
    // Has to stay ahead of the write below: when the library is refused here, the catalogue keeps
    // its current one.
    chooseLibrary(context);
    Catalogue(context.installation.cataloguePath()).SetCurrentLibrary(arguments.operands.first());
    return 0;
}

} // namespace

Verb useVerb()
{
    return {u"use"_s,
            u"use NAME"_s,
            u"Makes the library NAME the current one: the library the window opens on and the "
            u"verbs work on when no --library is given. Refuses a library the catalogue does not "
            u"list or whose folder is not its own."_s,
            {},
            {},
            ValueKind::Library,
            &runUse};
}

} // namespace ivr::cli
