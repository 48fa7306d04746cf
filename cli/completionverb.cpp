/*
 * Answers with a script built from the verb table when the command runs, so no copy of it is kept
 * here.
 */
#include "cli/completionverb.h"

#include "cli/bashcompletion.h"
#include "cli/verbtable.h"

using namespace Qt::Literals::StringLiterals;

namespace ivr::cli {

namespace {

int runCompletion(Context& context, const Arguments& arguments)
{
    // The whole operand list is compared, so no operand, another shell, or "bash" followed by
    // anything else all end in this one error.
    if (arguments.operands != QStringList{u"bash"_s})
        throw UsageError(u"completion takes bash, the one shell it writes for"_s);
    context.out << bashCompletion(verbs());
    return 0;
}

} // namespace

Verb completionVerb()
{
    return {u"completion"_s,
            u"completion bash"_s,
            u"Prints the bash completion of ivrdesk-cli, which the Debian package installs; "
            u"for a portable copy: source <(./ivrdesk-cli completion bash)."_s,
            {},
            {u"bash"_s},
            ValueKind::None,
            &runCompletion};
}

} // namespace ivr::cli
