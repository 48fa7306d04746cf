/*
 * Chooses between the help of the whole tool and that of one verb, and prints the text the help
 * functions build.
 */
#include "cli/helpverb.h"

#include "cli/helptext.h"
#include "cli/verbtable.h"

using namespace Qt::Literals::StringLiterals;

namespace ivr::cli {

namespace {

int runHelp(Context& context, const Arguments& arguments)
{
    if (arguments.operands.size() > 1)
        throw UsageError(u"help takes one verb"_s);
    if (arguments.operands.isEmpty()) {
        context.out << toolHelp(verbs());
        return 0;
    }
    // findVerb gives null for a name it does not know, which has to be caught before the pointer
    // is dereferenced below.
    const Verb* verb = findVerb(arguments.operands.first());
    if (!verb)
        throw UsageError(u"unknown verb \"%1\""_s.arg(arguments.operands.first()));
    context.out << verbHelp(*verb);
    return 0;
}

} // namespace

Verb helpVerb()
{
    return {u"help"_s,
            u"help [VERB]"_s,
            u"Prints the help of VERB, as \"ivrdesk-cli VERB --help\" does, or of the tool."_s,
            {},
            {},
            ValueKind::Verb,
            &runHelp};
}

} // namespace ivr::cli
