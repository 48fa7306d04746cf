#pragma once

#include "voiceset/voicesetplan.h"

#include <QString>
#include <functional>

namespace ivr {

// Called before each entry is written: its position, the number of entries, the entry.
using WriteProgress = std::function<void(qsizetype index, qsizetype count, const VoiceSetEntry&)>;

// What Make does with the foreign files of its plan: the files in the output folder it did not
// write.
enum class ForeignFiles
{
    Refuse, // any foreign file stops Make
    Delete  // the plan's foreign files go with the old set; any that came since stop Make
};

// Writes a planned voice file set in place of the output folder, all or nothing. A problem of
// the plan stops it before anything is written; then the entries are written in order into a
// staging folder beside the output folder, which replaces the output folder whole once every
// file is written. The first failure throws Error and leaves the output folder as it was.
// Returns the size total in bytes: the tone file's size plus every copy measured after copying.
// Past 2147483647 bytes: OverflowError.
qint32 writeVoiceSet(const VoiceSetPlan& plan, const WriteProgress& progress = {},
                     ForeignFiles foreignFiles = ForeignFiles::Refuse);

// The size total after one more file: a signed 32-bit count, so past 2147483647 bytes it throws
// OverflowError.
qint32 addToSizeTotal(qint32 sizeTotal, qint64 fileSize);

// Gives every copy of plan that Make can make its source's size now, and says why Make would
// stop at the size total with the sources as they are, by the same count: "" when the set fits.
QString measureSources(VoiceSetPlan& plan);

} // namespace ivr
