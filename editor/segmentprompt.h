#pragma once

#include "settings/installation.h"

#include <QString>

namespace ivr {

// The path of the prompt called name directly in folder: the exact name, else the one file whose
// name differs from it only in letter case (users name prompts without regard to case). "" when
// there is none, or when name is not a plain file name (empty, a path, "." or "..").
QString findOgmPrompt(const QString& folder, const QString& name);

// The file a click on a segment title plays for the text of its box: the trimmed name, with
// ".mp3" appended when it holds no ".mp3" in any case, found in the ogm source folder; "" when
// there is nothing to play.
QString segmentPreviewPath(const Installation& installation, const QString& boxText);

// Puts a picked prompt into the ogm source folder under its own name (or targetName when given),
// replacing a file of that name, and returns the name. A file already in that folder under that
// name is left as it is. The old file is replaced only once the copy is complete. Throws Error
// when the copy fails.
QString copyPromptIntoOgmSource(const Installation& installation, const QString& pickedPath,
                                const QString& targetName = QString());

} // namespace ivr
