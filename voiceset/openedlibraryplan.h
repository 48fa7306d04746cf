#pragma once

#include "settings/settings.h"
#include "voiceset/voicesetplan.h"

namespace ivr {

// The plan of the current library as its editor's Make would write it right after the library
// is opened, before anything is selected or edited: for the menu-tree editor the tree in
// collection order with the folders and system values LoadSystemSettings shows, for the
// multi-segment editor the segments and keys it loads.
VoiceSetPlan openedLibraryPlan(const Settings& settings, int libraryType);

} // namespace ivr
