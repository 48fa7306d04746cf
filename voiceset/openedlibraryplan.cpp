/*
 * Builds the plan from stored settings, with a fresh menu tree for libraries that are not
 * multi-segment because their plan needs the node order.
 */
#include "voiceset/openedlibraryplan.h"

#include "catalogue/catalogue.h"
#include "editor/menutree.h"
#include "editor/systemsettings.h"
#include "settings/profilestore.h"
#include "voiceset/menuplan.h"
#include "voiceset/segmentplan.h"

namespace ivr {

VoiceSetPlan openedLibraryPlan(const Settings& settings, int libraryType)
{
    // Lives until the function returns, so both branches read inside it.
    const ProfileStore::ReadScope readScope;
    if (libraryType == LibraryType::MultiSegment)
        return storedSegmentPlan(settings);
    MenuTree tree;
    tree.BuildMenuTree(settings);
    MenuMakeInputs inputs;
    inputs.nodeKeys = tree.collectionOrder();
    inputs.shown = LoadSystemSettings(settings);
    return BuildMenuPlan(settings, inputs);
}

} // namespace ivr
