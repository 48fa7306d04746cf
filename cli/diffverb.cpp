/*
 * Compares what Make would write for a library with an existing folder and prints the result, one
 * difference a line. The exit status carries the answer too, so a script need not read the output.
 */
#include "cli/diffverb.h"

#include "cli/differenceline.h"
#include "cli/planlibrary.h"
#include "settings/settings.h"
#include "voiceset/voicesetcompare.h"

using namespace Qt::Literals::StringLiterals;

namespace ivr::cli {

namespace {

int runDiff(Context& context, const Arguments& arguments)
{
    // Exactly one folder is taken; none and several give the same message.
    if (arguments.operands.size() != 1)
        throw UsageError(u"diff needs the folder to compare with"_s);
    // The choice comes first because Settings is built from the installation it leaves behind.
    const int libraryType = chooseLibrary(context);
    const Settings settings(context.installation);
    const QList<VoiceSetDifference> differences =
        compareWithFolder(settings, libraryType, arguments.operands.first());
    for (const VoiceSetDifference& difference : differences)
        context.out << differenceLine(difference) << '\n';
    // Differences are not an error: they are printed in full, and only then does the status become
    // 1.
    return differences.isEmpty() ? 0 : 1;
}

} // namespace

Verb diffVerb()
{
    return {u"diff"_s,
            u"diff FOLDER [--library NAME]"_s,
            u"Compares the files Make of the library would write with those in FOLDER and\n"
            u"prints one line per difference: add, remove or change, tab, the file name (old\n"
            u"-> new for one setting under a new name), tab, its meaning. Exits with 0 when they\n"
            u"match and 1 when they differ or the comparison failed."_s,
            {libraryOption()},
            {},
            ValueKind::Folder,
            &runDiff};
}

} // namespace ivr::cli
