#pragma once

#include "voiceset/planreport.h"
#include "voiceset/voicesetplan.h"

namespace ivr {

// The plan of the current library and its report, as its editor would make them right after
// opening it, before anything is selected or edited: a menu-tree library (types 0 and 1) with
// the tree in collection order and the folders and system values LoadSystemSettings shows; a
// multi-segment library (type 2) with the segments and keys its editor loads.
struct LibraryPreview
{
    VoiceSetPlan plan;
    PlanReport report;
};

LibraryPreview previewOpenedLibrary(const Settings& settings, int libraryType);

} // namespace ivr
