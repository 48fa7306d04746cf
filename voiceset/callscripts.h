#pragma once

#include "editor/callrehearsal.h"
#include "settings/installation.h"
#include "settings/settings.h"

#include <QString>
#include <optional>

namespace ivr {

// The menus a call meets, made from the file names the exchange reads, so that a library and the
// set its Make writes are rehearsed alike: the library's through the names its Make would write
// (read against the library's own settings), a folder's through its names (read against the
// template of its model). Words are in the installation's interface language. Nothing is written.

// The fixed words of the steps in the installation's language.
CallTexts callTexts(const Installation& installation);

// The current library of settings, of the catalogue's type libraryType (menu tree or
// multi-segment). Throws Error when it cannot be read.
CallScript libraryCallScript(const Settings& settings, int libraryType);

// The voice file set in folder. The model is modelIndex when given, otherwise the one whose
// template reads the most names, as an import takes it. Throws Error when the folder cannot be
// read or is no voice file set.
CallScript voiceSetCallScript(const Installation& installation, const QString& folder,
                              std::optional<int> modelIndex = std::nullopt);

} // namespace ivr
