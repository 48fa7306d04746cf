/*
 * Decides whether a value fits the library's settings file before it is written, and words the
 * answer for the user. storeValue runs valueRefusal first and calls the caller's write only when
 * that finds nothing wrong, so a refused value never reaches the file. The ValueRefusal it returns
 * carries what refusalText needs to fill in a translated sentence, and refusalMessage adds a
 * second sentence to that one.
 */
#include "editor/valuerefusal.h"

#include "settings/language.h"

using namespace Qt::Literals::StringLiterals;

namespace ivr {

namespace {

const QString textSection = u"public"_s;

// Line breaks and NUL would split or end the line the value is written on.
bool breaksTheLine(char32_t c)
{
    return c == U'\r' || c == U'\n' || c == 0;
}

// What the user is shown for a character that cannot be stored; control characters are invisible.
QString shownCharacter(char32_t c)
{
    // A line feed, for example, comes out as U+000A: four hex digits, padded with zeros and raised
    // to capitals.
    if (c < 0x20 || c == 0x7F)
        return u"U+%1"_s.arg(uint(c), 4, 16, QChar(u'0')).toUpper();
    return QString::fromUcs4(&c, 1);
}

QString unholdableCharacters(const QString& value, CodePage codePage)
{
    QString characters;
    QList<char32_t> seen;
    // Walking code points rather than UTF-16 units keeps a surrogate pair together, so a character
    // outside the basic plane is tested and reported as one.
    for (const char32_t c : value.toUcs4()) {
        const QString one = QString::fromUcs4(&c, 1);
        if (!breaksTheLine(c) && isEncodable(one, codePage))
            continue;
        if (seen.contains(c))
            continue;
        seen.append(c);
        characters += shownCharacter(c);
    }
    return characters;
}

// The text with %1, %2 ... replaced in one pass, so that a value holding "%2" stays as it is and
// a translation may leave a placeholder out.
QString withArguments(const QString& text, const QStringList& arguments)
{
    QString result;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A placeholder is a percent sign and a single digit: with two arguments, "%2" is
        // replaced, "%3" and "%0" stay as written, and "%12" becomes the first argument followed
        // by 2.
        const qsizetype number = i + 1 < text.size() ? text[i + 1].digitValue() : -1;
        if (text[i] == u'%' && number >= 1 && number <= arguments.size()) {
            result += arguments[number - 1];
            ++i;
        } else {
            result += text[i];
        }
    }
    return result;
}

} // namespace

std::optional<ValueRefusal> valueRefusal(const QString& key, const QString& value,
                                         CodePage codePage)
{
    ValueRefusal refusal;
    refusal.key = key;
    refusal.value = value;
    refusal.codePage = codePage;
    refusal.characters = unholdableCharacters(value, codePage);
    if (!refusal.characters.isEmpty()) {
        refusal.reason = ValueRefusal::Reason::Characters;
        return refusal;
    }
    // Length is measured in encoded bytes, not characters, and only once every character is known
    // to have a place in the code page. A value of exactly maxStoredValueBytes still passes.
    refusal.bytes = encodeText(value, codePage).size();
    if (refusal.bytes > maxStoredValueBytes) {
        refusal.reason = ValueRefusal::Reason::TooLong;
        return refusal;
    }
    return std::nullopt;
}

std::optional<ValueRefusal> storeValue(const Settings& settings, const QString& key,
                                       const QString& value, const std::function<bool()>& write)
{
    const CodePage codePage = settings.libraryCodePage();
    if (auto refusal = valueRefusal(key, value, codePage))
        return refusal;
    if (write())
        return std::nullopt;
    // The reason keeps its default, NotWritten, since the value itself passed the check.
    ValueRefusal refusal;
    refusal.key = key;
    refusal.value = value;
    refusal.codePage = codePage;
    return refusal;
}

QString refusalText(const Installation& installation, const ValueRefusal& refusal)
{
    switch (refusal.reason) {
    case ValueRefusal::Reason::Characters:
        return withArguments(
            LoadText(installation, textSection, u"3000"),
            {refusal.value, QString::number(int(refusal.codePage)), refusal.characters});
    case ValueRefusal::Reason::TooLong:
        return withArguments(
            LoadText(installation, textSection, u"3001"),
            {refusal.value, QString::number(refusal.bytes), QString::number(maxStoredValueBytes)});
    case ValueRefusal::Reason::NotWritten:
        break;
    }
    return withArguments(LoadText(installation, textSection, u"3002"), {refusal.value});
}

QString refusalMessage(const Installation& installation, const ValueRefusal& refusal)
{
    return refusalText(installation, refusal) + u'\n' +
           LoadText(installation, textSection, u"3003");
}

} // namespace ivr
