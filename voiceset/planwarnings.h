#pragma once

#include "editor/menutree.h"
#include "editor/segmentconfig.h"
#include "editor/systemsettings.h"
#include "voiceset/planreport.h"
#include "voiceset/voicesetplan.h"

namespace ivr {

// Warnings about meaning: what Make writes without complaint but callers will not get as meant.
// They never stop Make. Each is added to report.warnings and to its row's warning text; the
// report's rows must be those of plan, in the same order.

// In the caller menus (roots of class 0): a menu that plays nothing where callers are meant to
// choose, a key without an operation, and a root menu for which no file is made at all. In every
// menu: a transfer beyond the largest extension or group number of the system page (shown), and
// no-dial handling switched on without an operation.
void addMenuWarnings(const Settings& settings, const MenuTree& tree,
                     const SystemSettingsState& shown, const VoiceSetPlan& plan,
                     PlanReport& report);

// A ticked segment whose key section has every key "Not used".
void addSegmentWarnings(const Settings& settings, const SegmentConfig& config,
                        const VoiceSetPlan& plan, PlanReport& report);

} // namespace ivr
