#pragma once

#include "settings/installation.h"
#include "voiceset/menusetdecoder.h"
#include "voiceset/voicesetcompare.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace ivr {

// What an import made and what it had to leave out.
struct ImportReport
{
    QString library;
    int libraryType = 0;
    int modelIndex = 0;
    QStringList imported; // "file name: what it means", in name order
    QStringList prompts;  // the prompts copied, as paths below the program folder
    QList<DecodeNote> notImported;
    QList<DecodeNote> notes; // read with a choice among several, or added to make the tree whole
    // What Make of the new library would add to, remove from and change in the set's folder:
    // empty when it writes exactly the files of the set. Not compared when Make could not run;
    // a note then says why.
    bool compared = false;
    QList<VoiceSetDifference> differences;
};

// Makes the new voice library name from the voice file set in folder, as New library does from
// the model's template, then stores what the file names say and copies every prompt into the
// library's source folder under a name made of the node's path (a multi-segment library's into
// the shared ogm source folder, never over a file that is there). Built-in prompts of the tone
// folder and empty marker files are recognised and not copied.
//
// The model is modelIndex when given; otherwise the one whose template reads the most names.
// The folder read is never written. The library is built in a staging folder beside its final
// place and renamed into place, and only then listed in the catalogue, so a failed import leaves
// no half-made library. Throws Error, having removed what it made, when the library cannot be
// made. A killed import leaves nothing either once the next import has started: its staging
// folder and the prompts it put into the shared ogm source folder go. The report ends with the
// comparison of Make of the new library with the folder.
ImportReport importVoiceSet(const Installation& installation, const QString& folder,
                            const QString& name, std::optional<int> modelIndex);

// The file names directly in a folder (subfolders are reported in problems), sorted.
QStringList voiceSetFileNames(const QString& folder, QList<DecodeNote>* problems = nullptr);

} // namespace ivr
