#pragma once

#include "editor/systemsettings.h"

#include <QString>

namespace ivr {

// "Y" + the seven system values as the system page shows them + ".mp3". A list without a
// selection (position -1) is written as it is, not clamped: the name then grows by a character.
// Throws OverflowError when a time text does not fit a 16-bit number.
QString SystemFileName(const SystemSettingsState& shown);

} // namespace ivr
