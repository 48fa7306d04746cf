/*
 * Turns the description of a library archive into JSON and back. Writing puts every field out as
 * it stands, while reading trusts nothing: the format name and version are settled first, then
 * each field passes a check on its type, and numbers one on their range. The first check that
 * fails ends the reading with an Error, so a caller gets a manifest only when all checks passed.
 */
#include "archive/archivemanifest.h"

#include "settings/error.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::Literals::StringLiterals;

namespace ivr {

namespace {

// Written by toJson and compared exactly by fromJson, so changing it makes existing archives
// unreadable.
const QString formatName = u"ivrdesk voice library"_s;

[[noreturn]] void refuse(const QString& reason)
{
    throw Error(u"The archive's manifest is not usable: %1"_s.arg(reason));
}

int wholeField(const QJsonObject& object, const QString& key, int lowest, int highest)
{
    // A missing key or a string fails isDouble. 2.5 fails because int(2.5) is 2, and 2.0 differs
    // from 2.5.
    const QJsonValue value = object.value(key);
    const double number = value.toDouble(-1.0);
    if (!value.isDouble() || number != double(int(number)) || number < lowest || number > highest)
        refuse(u"\"%1\" is not a whole number from %2 to %3."_s.arg(key).arg(lowest).arg(highest));
    return int(number);
}

QString textField(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    if (!value.isString())
        refuse(u"\"%1\" is missing."_s.arg(key));
    return value.toString();
}

} // namespace

QByteArray ArchiveManifest::toJson() const
{
    const QJsonObject object{
        {u"format"_s, formatName},
        {u"formatVersion"_s, formatVersion},
        {u"library"_s, libraryName},
        {u"libraryType"_s, libraryType},
        {u"pbxModel"_s, modelIndex},
        {u"pbxModelName"_s, modelName},
        {u"codePage"_s, int(codePage)},
        {u"programVersion"_s, programVersion},
        {u"exported"_s, exported.toUTC().toString(Qt::ISODate)},
    };
    return QJsonDocument(object).toJson();
}

ArchiveManifest ArchiveManifest::fromJson(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        refuse(error.errorString());
    if (!document.isObject())
        refuse(u"it is not a JSON object."_s);
    const QJsonObject object = document.object();
    if (object.value(u"format"_s).toString() != formatName)
        refuse(u"it does not describe a voice library."_s);
    // The version is judged before the other fields, so an archive in format 3 is refused for its
    // version and not for some field that changed. Format 1 is still read.
    const int version = wholeField(object, u"formatVersion"_s, 1, 1000000);
    if (version > formatVersion) {
        refuse(u"it was written in format %1 by a newer program; this one reads format %2."_s
                   .arg(version)
                   .arg(formatVersion));
    }
    ArchiveManifest manifest;
    manifest.libraryName = textField(object, u"library"_s);
    manifest.libraryType = wholeField(object, u"libraryType"_s, 0, 2);
    manifest.modelIndex = wholeField(object, u"pbxModel"_s, 0, 254);
    manifest.modelName = textField(object, u"pbxModelName"_s);
    // The range only bounds the number; codePageFromNumber then decides whether it is a code page
    // the program knows.
    const auto codePage = codePageFromNumber(wholeField(object, u"codePage"_s, 0, 65535));
    if (!codePage)
        refuse(u"\"codePage\" is none of 936, 950 and 1252."_s);
    manifest.codePage = *codePage;
    manifest.programVersion = textField(object, u"programVersion"_s);
    manifest.exported = QDateTime::fromString(textField(object, u"exported"_s), Qt::ISODate);
    return manifest;
}

} // namespace ivr
