/*
 * Looks up a problem text and falls back to the English one when the entry is missing or blank.
 */
#include "voiceset/problemtext.h"

#include "settings/language.h"

namespace ivr {

QString problemText(const Installation& installation, QStringView key, const QString& english)
{
    const QString text = LoadText(installation, u"public", key);
    return text.trimmed().isEmpty() ? english : text;
}

} // namespace ivr
