#pragma once

#include "settings/installation.h"
#include "voiceset/voicesetplan.h"

#include <QString>

namespace ivr {

// Writes the multi-segment voice file set the same way as the menu-tree one. Ends
// with Error at the first problem or failure, leaving what was written. Returns the bytes
// copied: the tone and every prompt copy, a prompt copied twice counted twice.
qint64 SegmentMake(const VoiceSetPlan& plan);

// Megabytes with two decimals and a point: 1572864 bytes give "1.50".
QString megabytesText(qint64 bytes);

// The message shown after a successful Make: text 1050, a line break, text 1051, the size, "MB".
QString segmentMakeSummary(const Installation& installation, qint64 bytes);

} // namespace ivr
