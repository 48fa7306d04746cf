#pragma once

#include "archive/libraryimport.h"
#include "settings/installation.h"
#include "voiceset/voicesetcompare.h"

#include <QList>
#include <QStringList>

namespace ivr {

// The words a window puts before each kind of difference, in the interface language.
struct DifferenceWords
{
    QString add;
    QString remove;
    QString change;
    QString more;       // before the count of those not shown
    QString otherBytes; // after the meaning of a file whose bytes change
};

// What Make would change in a folder, for a message box: a line per difference with its meaning
// below, so many of them and the rest counted.
QStringList differenceLines(const DifferenceWords& words,
                            const QList<VoiceSetDifference>& differences);

// The words of the main window's import results.
DifferenceWords importDifferenceWords(const Installation& installation);

// The lines that end an archive import: what Make of the new library would write differently
// from the set it made where it was exported, or why there is nothing to compare with.
QStringList exportedSetComparisonLines(const Installation& installation, const QString& library,
                                       const ImportedArchive& imported);

} // namespace ivr
