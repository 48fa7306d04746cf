#pragma once

#include "voiceset/voicesetcompare.h"

#include <QString>

namespace ivr::cli {

// One difference as diff prints it: what Make does (add, remove, change), the file (a setting's
// file under a new name as "old -> new") and its meaning, separated by tabs.
QString differenceLine(const VoiceSetDifference& difference);

} // namespace ivr::cli
