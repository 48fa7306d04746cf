#pragma once

#include "editor/systemsettings.h"
#include "settings/settings.h"
#include "voiceset/voicesetplan.h"

#include <QString>
#include <QStringList>

namespace ivr {

// What the menu-tree editor hands to Make at the moment it is pressed.
struct MenuMakeInputs
{
    QStringList nodeKeys;      // in the tree's collection order
    SystemSettingsState shown; // folders and system values as the window shows them, saved or not
};

// The voice file set of a menu-tree library, read from its settings file now: the tone file, per
// node its menu file and no-dial file, the system file and, for model index 2, the group and ring
// files. An entry that cannot be made carries its problem and planning goes on, so that every
// problem is known; Make stops at the first.
VoiceSetPlan BuildMenuPlan(const Settings& settings, const MenuMakeInputs& inputs);

// The library's model index ([PbxType] jx). Throws Error when it is not a number and
// OverflowError outside the 16-bit range.
qint16 menuModelIndex(const Settings& settings);

} // namespace ivr
