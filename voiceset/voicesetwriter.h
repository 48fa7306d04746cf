#pragma once

#include "voiceset/voicesetplan.h"

#include <QString>
#include <functional>

namespace ivr {

// Called before each entry is written: its position, the number of entries, the entry.
using WriteProgress = std::function<void(qsizetype index, qsizetype count, const VoiceSetEntry&)>;

// Writes a planned voice file set: deletes the output folder with everything in it, creates it
// again and writes the entries in order. The first problem or failure throws Error and ends the
// run; what was deleted or written up to then stays. Returns the size total in bytes: the tone
// file's size plus every copy measured after copying. Past 2147483647 bytes: OverflowError.
qint32 writeVoiceSet(const VoiceSetPlan& plan, const WriteProgress& progress = {});

// The size total after one more file: a signed 32-bit count, so past 2147483647 bytes it throws
// OverflowError.
qint32 addToSizeTotal(qint32 sizeTotal, qint64 fileSize);

} // namespace ivr
