#pragma once

#include "settings/codepage.h"
#include "settings/installation.h"

#include <QString>

namespace ivr {

// The code page the settings file of the library called name is read and written in.
CodePage libraryCodePage(const Installation& installation, const QString& name);

// Makes the settings file of a library being imported (at settingsPath, not yet in place) be read
// in codePage, the one its archive says it is written in: a file without the record gets it
// unless this installation reads such files in that code page anyway. Throws Error when the file
// records another code page or cannot be written.
void adoptLibraryCodePage(const Installation& installation, const QString& settingsPath,
                          CodePage codePage);

} // namespace ivr
