#pragma once

#include "archive/libraryimport.h"
#include "settings/installation.h"
#include "voiceset/voicesetcompare.h"

#include <QList>
#include <QString>

namespace ivr {

// What Make of an imported library would write differently from the set it made where it was
// exported: another computer's tone file, template or code page shows here, before the set
// reaches the exchange.
struct ExportedSetComparison
{
    bool listed = false;     // the archive lists what Make wrote there
    qsizetype fileCount = 0; // how many files it lists
    QList<VoiceSetDifference> differences;
};

// Reads only; throws Error when the list is not readable or Make of the library could not run.
ExportedSetComparison compareWithExportedSet(const Installation& installation,
                                             const QString& library,
                                             const ImportedArchive& imported);

} // namespace ivr
