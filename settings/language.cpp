#include "settings/language.h"

#include "settings/conversions.h"
#include "settings/error.h"
#include "settings/profiledocument.h"
#include "settings/profilestore.h"

#include <QHash>
#include <QLocale>

using namespace Qt::Literals::StringLiterals;

namespace ivr {

namespace {

constexpr int englishUnitedStates = 1033;

// Windows locale identifiers of POSIX locale names: country-specific names first, then the
// language alone. Chinese is complete; other languages are the common ones.
const QHash<QString, int>& localeIds()
{
    static const QHash<QString, int> ids = {
        {u"zh_CN"_s, 2052}, {u"zh_SG"_s, 4100}, {u"zh_TW"_s, 1028}, {u"zh_HK"_s, 3076},
        {u"zh_MO"_s, 5124}, {u"zh"_s, 4},       {u"en_US"_s, 1033}, {u"en_GB"_s, 2057},
        {u"en_AU"_s, 3081}, {u"en_CA"_s, 4105}, {u"en"_s, 9},       {u"de_DE"_s, 1031},
        {u"de"_s, 7},       {u"fr_FR"_s, 1036}, {u"fr"_s, 12},      {u"es_ES"_s, 3082},
        {u"es"_s, 10},      {u"it_IT"_s, 1040}, {u"it"_s, 16},      {u"ja_JP"_s, 1041},
        {u"ja"_s, 17},      {u"ko_KR"_s, 1042}, {u"ko"_s, 18},      {u"ru_RU"_s, 1049},
        {u"ru"_s, 25},      {u"pt_BR"_s, 1046}, {u"pt_PT"_s, 2070}, {u"pt"_s, 22},
        {u"nl_NL"_s, 1043}, {u"nl"_s, 19},
    };
    return ids;
}

// "zh_CN.UTF-8@euro" without its encoding and modifier: "zh_CN".
QStringView withoutEncodingAndModifier(QStringView name)
{
    for (const QChar stop : {u'.', u'@'}) {
        const qsizetype at = name.indexOf(stop);
        if (at >= 0)
            name = name.first(at);
    }
    return name;
}

} // namespace

int DetectLanguage(int localeId)
{
    switch (localeId) {
    case 2052:
    case 4:
    case 4100:
        return 1;
    case 1028:
    case 3076:
        return 2;
    default:
        return 0;
    }
}

int localeIdForName(QStringView localeName)
{
    const QString name = withoutEncodingAndModifier(localeName).toString();
    const auto& ids = localeIds();
    if (const auto found = ids.constFind(name); found != ids.cend())
        return *found;
    const QString language = name.section(u'_', 0, 0);
    if (const auto found = ids.constFind(language); found != ids.cend())
        return *found;
    return englishUnitedStates;
}

int systemLocaleId()
{
    // An empty variable counts as unset, as for the C library.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString value = qEnvironmentVariable(variable);
        if (!value.isEmpty())
            return localeIdForName(value);
    }
    return englishUnitedStates;
}

QString languageFileName(int languageIndex)
{
    switch (languageIndex) {
    case 1:
        return u"chinese.lng"_s;
    case 2:
        return u"big5.lng"_s;
    default:
        return u"english.lng"_s;
    }
}

QString LoadText(const Installation& installation, QStringView section, QStringView key,
                 int keyLength)
{
    const QStringView shortKey =
        keyLength >= 0 && keyLength < key.size() ? key.first(keyLength) : key;
    // A text that cannot be had is an empty text; nothing stops for it.
    try {
        // Only blanks and tabs go: an ideographic space that a text begins or ends with is part
        // of it.
        return trimmedBlanks(ProfileStore::shared().read(installation.languageFilePath(), section,
                                                         shortKey, QString(),
                                                         installation.codePage()))
            .toString();
    } catch (const Error&) {
        return QString();
    }
}

QString textIn(const Installation& installation, const LanguageText& text)
{
    const QString wording =
        text.key.isEmpty() ? QString() : LoadText(installation, text.section, text.key);
    return filledText(wording.isEmpty() ? text.english : wording, text.arguments);
}

QString errorText(const Installation& installation, const Error& error)
{
    return textIn(installation, languageTextOf(error));
}

std::optional<QString> localizedCaptionKey(const QString& caption)
{
    if (caption.isEmpty() || caption == u"-"_s || leadingNumber(caption) == 0)
        return std::nullopt;
    return caption.first(std::min<qsizetype>(4, caption.size()));
}

QString withTrailingSeparator(const QString& path)
{
    return path.endsWith(u'/') ? path : path + u'/';
}

QString shortDateTimeText(int languageIndex, const QDateTime& time)
{
    const QLocale locale(languageIndex == 1   ? QLocale::Chinese
                         : languageIndex == 2 ? QLocale::Chinese
                                              : QLocale::English,
                         languageIndex == 1   ? QLocale::China
                         : languageIndex == 2 ? QLocale::Taiwan
                                              : QLocale::UnitedStates);
    QString format = locale.dateTimeFormat(QLocale::ShortFormat);
    // Traditional Chinese asks for "Bh:mm" (a day period Qt prints as a letter B).
    if (format.contains(u'B'))
        format.replace(u"Bh"_s, u"HH"_s).remove(u'B');
    return locale.toString(time, format);
}

} // namespace ivr
