#pragma once

#include "settings/settings.h"
#include "voiceset/madelisting.h"
#include "voiceset/voicesetplan.h"

#include <QList>
#include <QString>

namespace ivr {

// One way in which Make of a library would change a folder.
struct VoiceSetDifference
{
    enum class Kind
    {
        Add,    // Make writes a file the folder does not have
        Remove, // the folder has a file Make does not write
        Change  // the same name with other bytes, or one setting's file under a new name
    };
    Kind kind = Kind::Add;
    QString fileName;        // the file Make writes; for Remove the file in the folder
    QString oldFileName;     // for a setting's file under a new name: the name in the folder
    QString meaning;         // "Day menu\Key #1: Transfer to extension, Extension #2"
    bool otherBytes = false; // a change of the file's bytes under the same name
};

// What Make of the current library (as its editor opens it) would add to, remove from and change
// in folder, each with its decoded meaning; empty when Make would write exactly the folder's
// files. A file of one setting (a node's menu or no-dial file, the system file, a group or ring
// file) that the folder has under another name is one change from the old meaning to the new.
// Reads only; throws Error when the folder cannot be read or Make could not run.
QList<VoiceSetDifference> compareWithFolder(const Settings& settings, int libraryType,
                                            const QString& folder);
// The same for a plan made from what an editor shows now, saved or not.
QList<VoiceSetDifference> comparePlanWithFolder(const Settings& settings, int libraryType,
                                                const VoiceSetPlan& plan, const QString& folder);
// The same against a list of the files another Make wrote (see madelisting.h) instead of a
// folder: an imported library, whose own prompts are in promptFolder, against the set it made
// where it was exported.
QList<VoiceSetDifference> compareWithMadeListing(const Settings& settings, int libraryType,
                                                 const MadeListing& listing,
                                                 const QString& promptFolder);

} // namespace ivr
