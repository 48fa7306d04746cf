#pragma once

#include "settings/installation.h"

#include <QString>
#include <QStringView>

namespace ivr {

// A text of [public] that says why Make stops, in the interface language, so that the preview,
// Make's message and check read like every other text. The English text given stands in when
// the language file lacks the key: a problem must never read as empty, which would let it pass.
QString problemText(const Installation& installation, QStringView key, const QString& english);

} // namespace ivr
