#pragma once

#include "archive/libraryimport.h"
#include "settings/installation.h"
#include "voiceset/voicesetcompare.h"

#include <QList>
#include <QStringList>

namespace ivr {

// What Make would change in a folder, for a message box: a line per difference with its meaning
// below, so many of them and the rest counted, in the interface language.
QStringList differenceLines(const Installation& installation,
                            const QList<VoiceSetDifference>& differences);

// The lines that end an archive import: what Make of the new library would write differently
// from the set it made where it was exported, or why there is nothing to compare with.
QStringList exportedSetComparisonLines(const Installation& installation, const QString& library,
                                       const ImportedArchive& imported);

} // namespace ivr
