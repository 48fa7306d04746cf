#pragma once

#include "settings/settings.h"

#include <QStringList>

namespace ivr {

// The PBX models offered for a new library, in model-index order: the global entries p0 to
// p<num>, each "M408J-TQ" when missing. num is a whole number from 0 to 254; a value outside is
// taken as the nearest end of that range, so the list is never empty nor longer than 255.
QStringList pbxModelNames(const Settings& settings);

} // namespace ivr
