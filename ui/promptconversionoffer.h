#pragma once

#include "settings/installation.h"

#include <QString>
#include <optional>

class QWidget;

namespace ivr {

// A picked prompt that is not MP3: offers (a question box) to convert it into the source
// folder as MP3 with the encoding of the global settings, under a name no file has yet. The name
// of the MP3 written, or nothing when the offer was declined or the conversion failed (shown).
std::optional<QString> offerPromptConversion(QWidget* parent, const Installation& installation,
                                             const QString& pickedPath,
                                             const QString& sourceFolder);

// Converts every audio file of the source folder that has no MP3 yet, with a progress dialog
// (dlgConvertProgress) that can cancel between files, and reports what was done.
void convertSourceFolder(QWidget* parent, const Installation& installation,
                         const QString& sourceFolder);

} // namespace ivr
