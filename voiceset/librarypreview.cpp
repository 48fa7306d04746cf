/*
 * Builds the plan and report for a library straight from its settings. The multi-segment type
 * loads its own configuration and plans from that, and any other type number takes the menu-tree
 * route.
 */
#include "voiceset/librarypreview.h"

#include "catalogue/catalogue.h"
#include "voiceset/menuplan.h"
#include "voiceset/segmentplan.h"

namespace ivr {

LibraryPreview previewOpenedLibrary(const Settings& settings, int libraryType)
{
    LibraryPreview preview;
    if (libraryType == LibraryType::MultiSegment) {
        SegmentConfig config(settings);
        config.load();
        preview.plan = SegmentPlan(settings.installation(), config);
        preview.report = describeSegmentPlan(settings, config, preview.plan);
        return preview;
    }
    MenuTree tree;
    tree.BuildMenuTree(settings);
    MenuMakeInputs inputs;
    inputs.nodeKeys = tree.collectionOrder();
    inputs.shown = LoadSystemSettings(settings);
    preview.plan = BuildMenuPlan(settings, inputs);
    // The report gets the same shown values the plan was built from, so the two cannot disagree.
    preview.report = describeMenuPlan(settings, tree, inputs.shown, preview.plan);
    return preview;
}

} // namespace ivr
