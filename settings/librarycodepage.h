#pragma once

#include "settings/codepage.h"

#include <QString>

namespace ivr {

// A library settings file records the code page it is written in ([Library] CodePage), so that
// it reads the same under every interface language. A file without the record is in the
// interface's code page, as every library was before it had one.

// The code page the library settings file at that path is read and written in.
CodePage libraryFileCodePage(const QString& settingsFilePath, CodePage interfaceCodePage);

// Gives a new library's settings file (a copy of a template) the record of the interface's code
// page; a template that records its own keeps it. False, with the reason in error, when the
// file cannot be read or written.
bool recordLibraryCodePage(const QString& settingsFilePath, CodePage interfaceCodePage,
                           QString* error);

} // namespace ivr
