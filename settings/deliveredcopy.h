#pragma once

#include "settings/languagetext.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace ivr {

// Puts the data an installed program delivers (deliveredFolder, laid out as a program folder)
// into a user's own program folder, under one lock held from the first look to the last write,
// so that two programs starting at once take turns.
//
// - A folder that does not exist yet is made whole in one step (files/stagedfolder.h): killed at
//   any moment, there is no folder or all of it.
// - The program's data (global settings file, model templates, language files, tones) follows
//   the package: a file the package brings anew or changed since the folder last had it is put
//   in place whole, and the files of the last delivery are recorded in config/delivered.sha256,
//   written last. A file the user changed is never replaced: the package's new one is put beside
//   it under the name with ".delivered" added. A file the user removed stays removed; the paths
//   already told of are noted in config/delivered.removed.
// - The user's data (catalogue, the delivered libraries, the multi-segment prompts) is never
//   overwritten: it is only made where the folder holds no catalogue (a new folder, or one whose
//   catalogue the user removed), each missing file whole, the catalogue last, so that a kill
//   leaves the next start the same work to finish.
//
// A folder already up to date is only looked at: nothing in it or beside it is written. The lock
// file beside the folder is never followed through a link. Throws Error when the folder cannot
// be made or brought up to date.
//
// Returns what the user is to be told once, as paths below the folder ('/' separated).
struct DeliveryNotes
{
    QStringList kept;    // changed by the user and by the package: the new one is beside it
    QStringList removed; // removed by the user, newly found: they stay removed
    bool catalogueRestored = false; // the folder had lost its catalogue; the delivered one is back

    bool isEmpty() const { return kept.isEmpty() && removed.isEmpty() && !catalogueRestored; }
};
DeliveryNotes bringDeliveredData(const QString& deliveredFolder, const QString& programFolder);

// The name the package's new version of a file the user changed is put under.
QString deliveredBeside(const QString& relativePath);

// What to tell the user of the notes, a message each, naming the files in programFolder.
QList<LanguageText> deliveryNoteTexts(const DeliveryNotes& notes, const QString& programFolder);

// Whether the file at that path below a program folder ("config/0/config.ini", '/' separated) is
// the program's data, which a package replaces, rather than the user's.
bool isDeliveredProgramData(const QString& relativePath);

} // namespace ivr
