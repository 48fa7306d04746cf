#pragma once

#include <QString>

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
//   written last. A file the user changed and the package did not stays as the user has it.
// - The user's data (catalogue, the delivered libraries, the multi-segment prompts) is never
//   overwritten: it is only made where the folder holds no catalogue yet, each missing file
//   whole, the catalogue last, so that a kill leaves the next start the same work to finish.
//
// A folder already up to date is only looked at: nothing in it or beside it is written. Throws
// Error when the folder cannot be made or brought up to date.
void bringDeliveredData(const QString& deliveredFolder, const QString& programFolder);

// Whether the file at that path below a program folder ("config/0/config.ini", '/' separated) is
// the program's data, which a package replaces, rather than the user's.
bool isDeliveredProgramData(const QString& relativePath);

} // namespace ivr
