/*
 * Builds the size message of a finished Make; QString::number ignores the locale, so the size has
 * a decimal point in every interface language.
 */
#include "voiceset/segmentmake.h"

#include "settings/language.h"

using namespace Qt::Literals::StringLiterals;

namespace ivr {

QString megabytesText(qint64 bytes)
{
    return QString::number(static_cast<double>(bytes) / 1024.0 / 1024.0, 'f', 2);
}

QString segmentMakeSummary(const Installation& installation, qint64 bytes)
{
    return LoadText(installation, u"frmMainMode1", u"1050") + u"\r\n"_s +
           LoadText(installation, u"frmMainMode1", u"1051") + megabytesText(bytes) + u"MB"_s;
}

} // namespace ivr
