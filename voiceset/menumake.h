#pragma once

#include "voiceset/menuplan.h"
#include "voiceset/voicesetwriter.h"

#include <QString>

namespace ivr {

// Make of the menu-tree editor: plans the voice file set from the library's settings file and
// the shown values, then replaces the output folder with it. Throws Error on the first problem;
// returns the size total in bytes.
qint32 MenuMake(const Settings& settings, const MenuMakeInputs& inputs,
                const WriteProgress& progress = {});

// The text and title of the box that reports a finished Make.
QString menuMakeSummary(const Installation& installation, qint32 sizeTotal);
QString menuMakeSummaryTitle(const Installation& installation);

} // namespace ivr
