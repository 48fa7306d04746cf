#pragma once

#include "settings/installation.h"

#include <QString>
#include <optional>

class QWidget;

namespace ivr {

// The name under which a picked prompt file goes into folder. Its own name when the library's
// settings file can hold it; otherwise the user is offered a name it can hold, and may change it
// until it can be used. Nothing when the user declines: then nothing is copied.
std::optional<QString> promptNameForCopy(QWidget* parent, const Installation& installation,
                                         const QString& pickedPath, const QString& folder,
                                         CodePage codePage);

} // namespace ivr
