#pragma once

#include "settings/deliveredcopy.h"

#include <QString>

namespace ivr {

// Where the program keeps its data. A portable copy (the executable's folder is writable and
// holds config/) keeps it beside itself, as the build's program folder and the unpacked tarball
// do. An installed program (read-only, its data delivered under share/ivrdesk) keeps each user's
// in that user's own folder, $XDG_DATA_HOME/ivrdesk, made from the delivered data on the first
// start and given the data of each newer package (deliveredcopy.h).
//
// The program folder for a program started from executableFolder; an installed program's folder
// (or a portable copy's that its user cannot write) is made or brought up to date first, and
// notes, when given, says what the user is to be told of that. Throws Error when the program's
// data cannot be found or the user's folder cannot be set up.
QString chooseProgramFolder(const QString& executableFolder, DeliveryNotes* notes = nullptr);

// Whether folder is a program folder the program may keep its data in as it is.
bool isWritableProgramFolder(const QString& folder);

// Where the delivered data of a program started from executableFolder is: the folder itself when
// it holds config/ (a portable copy, perhaps on a read-only medium), else share/ivrdesk of the
// installation; "" when neither holds it.
QString deliveredDataFolder(const QString& executableFolder);

// The user's own program folder: $XDG_DATA_HOME/ivrdesk, or ~/.local/share/ivrdesk when
// XDG_DATA_HOME is unset, empty or relative (as the XDG base directory rules say).
QString userProgramFolder();

} // namespace ivr
