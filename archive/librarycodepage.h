#pragma once

#include "settings/codepage.h"
#include "settings/installation.h"

#include <QString>

namespace ivr {

// The code page the settings file of the library called name is read and written in.
CodePage libraryCodePage(const Installation& installation, const QString& name);

// Makes the settings file of a library being imported (at settingsPath, not yet in place) be
// read in codePage once it is. Throws Error when this installation cannot read it so.
void adoptLibraryCodePage(const Installation& installation, const QString& settingsPath,
                          CodePage codePage);

} // namespace ivr
