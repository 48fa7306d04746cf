/*
 * Fills the numbered places of a message with its arguments and turns an Error into a text that
 * can be shown in the interface language.
 */
#include "settings/languagetext.h"

namespace ivr {

QString filledText(const QString& wording, const QStringList& arguments)
{
    QString result;
    result.reserve(wording.size());
    for (qsizetype i = 0; i < wording.size(); ++i) {
        if (wording[i] == u'%' && i + 1 < wording.size() && wording[i + 1] >= u'1' &&
            wording[i + 1] <= u'9') {
            const qsizetype index = wording[i + 1].unicode() - u'1';
            // A place without an argument is copied as written. "%10" is read as "%1" followed by
            // "0".
            if (index < arguments.size()) {
                result += arguments[index];
                ++i;
                continue;
            }
        }
        result += wording[i];
    }
    return result;
}

QString englishText(const LanguageText& text)
{
    return filledText(text.english, text.arguments);
}

LanguageText languageTextOf(const Error& error)
{
    // The dynamic type decides, so an error copied into a plain Error has lost its section and
    // key.
    if (const auto* localized = dynamic_cast<const LanguageError*>(&error))
        return localized->text();
    return LanguageText{QString(), QString(), error.description()};
}

} // namespace ivr
