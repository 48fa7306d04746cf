#pragma once

#include "settings/installation.h"

#include <QString>

namespace ivr {

// Megabytes with two decimals and a point: 1572864 bytes give "1.50".
QString megabytesText(qint64 bytes);

// The message shown after a successful Make: text 1050, a line break, text 1051, the size, "MB".
QString segmentMakeSummary(const Installation& installation, qint64 bytes);

} // namespace ivr
