/*
 * Gathers the verbs from their factory functions into one shared list and finds a verb in it by
 * its exact name.
 */
#include "cli/verbtable.h"

#include "cli/callverb.h"
#include "cli/checkverb.h"
#include "cli/completionverb.h"
#include "cli/diagramverb.h"
#include "cli/diffverb.h"
#include "cli/exportverb.h"
#include "cli/helpverb.h"
#include "cli/historyverb.h"
#include "cli/importarchiveverb.h"
#include "cli/importverb.h"
#include "cli/iniverb.h"
#include "cli/librariesverb.h"
#include "cli/libraryfolderverbs.h"
#include "cli/makeverb.h"
#include "cli/newverb.h"
#include "cli/planverb.h"
#include "cli/promptverb.h"
#include "cli/restoreverb.h"
#include "cli/useverb.h"

namespace ivr::cli {

const QList<Verb>& verbs()
{
    // Built on the first call and kept for the rest of the program, so pointers into it stay
    // valid.
    static const QList<Verb> all = {
        iniVerb(),       planVerb(),          makeVerb(),      checkVerb(),      diagramVerb(),
        exportVerb(),    importArchiveVerb(), historyVerb(),   restoreVerb(),    importVerb(),
        diffVerb(),      promptVerb(),        librariesVerb(), newVerb(),        useVerb(),
        setOutputVerb(), setSourceVerb(),     callVerb(),      completionVerb(), helpVerb(),
    };
    return all;
}

const Verb* findVerb(const QString& name)
{
    // The loop must go by reference, since the address of a copy would dangle. Case counts: "Use"
    // does not find "use", and gives nullptr.
    for (const Verb& verb : verbs()) {
        if (verb.name == name)
            return &verb;
    }
    return nullptr;
}

} // namespace ivr::cli
