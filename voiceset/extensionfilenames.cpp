/*
 * Spells stored digits as letters inside file names, one character at a time.
 */
#include "voiceset/extensionfilenames.h"

#include "settings/conversions.h"

using namespace Qt::Literals::StringLiterals;

namespace ivr {

namespace {

QChar letterAt(const QString& text, qsizetype position)
{
    return HexLetter(QStringView(text).mid(position, 1));
}

} // namespace

QString GroupFileName(const QString& group0, const QString& group1)
{
    return u"U0"_s + letterAt(group0, 0) + letterAt(group0, group0.size() - 1) +
           letterAt(group1, 0) + letterAt(group1, group1.size() - 1) + u"%%.mp3"_s;
}

QString RingFileName(int line, const QString& day, const QString& night)
{
    // Positions run across both values, so a one-digit day shifts the night: "1" and "23" give 1,
    // 2, 3 and an empty view.
    const QString both = day + night;
    return u'U' + QString::number(line) + letterAt(both, 0) + letterAt(both, 1) +
           letterAt(both, 2) + letterAt(both, 3) + u"%%.mp3"_s;
}

} // namespace ivr
