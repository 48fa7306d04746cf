#pragma once

#include "settings/error.h"

#include <QString>
#include <QStringList>

namespace ivr {

// A message that the windows show in the interface language and the command line in English:
// where the language files keep its wording ([section] key), its English wording (what the
// command line prints, and what stands in for a language file that lacks the key) and the values
// that fill %1, %2 and so on, as they are in every language. A text without a key is English only.
struct LanguageText
{
    QString section;
    QString key;
    QString english;
    QStringList arguments = {};

    bool operator==(const LanguageText&) const = default;
};

// Fills %1 to %9 in one pass: a value that holds "%1" itself, as a file name may, stays as it is.
QString filledText(const QString& wording, const QStringList& arguments);

// The English wording filled in.
QString englishText(const LanguageText& text);

// An error whose message the windows can show in the interface language (settings/language:
// errorText); its description is the English one.
class LanguageError : public Error
{
public:
    explicit LanguageError(LanguageText text) : Error(englishText(text)), m_text(std::move(text)) {}
    const LanguageText& text() const { return m_text; }

private:
    LanguageText m_text;
};

// The error's text: a LanguageError's own, any other's description as English only.
LanguageText languageTextOf(const Error& error);

} // namespace ivr
