#include "settings/codepage.h"

#include "settings/error.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>

namespace ivr {

namespace {

const char* converterName(CodePage codePage)
{
    switch (codePage) {
    case CodePage::Gbk:
        return "GBK";
    case CodePage::Big5:
        return "Big5";
    case CodePage::Western:
        break;
    }
    return "windows-1252";
}

// Qt converts the Chinese code pages only when built with ICU; without it every Chinese text
// would be lost, so say so instead.
void requireValid(const QStringConverter& converter, CodePage codePage)
{
    if (!converter.isValid()) {
        throw Error(QStringLiteral("This system cannot convert text to or from code page %1 (%2).")
                        .arg(static_cast<int>(codePage))
                        .arg(QLatin1StringView(converterName(codePage))));
    }
}

bool isAscii(QByteArrayView bytes)
{
    return std::all_of(bytes.begin(), bytes.end(),
                       [](char byte) { return static_cast<unsigned char>(byte) < 0x80; });
}

bool isAscii(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

} // namespace

CodePage codePageForLanguage(int languageIndex)
{
    switch (languageIndex) {
    case 1:
        return CodePage::Gbk;
    case 2:
        return CodePage::Big5;
    default:
        return CodePage::Western;
    }
}

bool isLeadByte(char byte, CodePage codePage)
{
    const auto value = static_cast<unsigned char>(byte);
    return codePage != CodePage::Western && value >= 0x81 && value <= 0xFE;
}

std::optional<CodePage> codePageFromNumber(int number)
{
    switch (number) {
    case 936:
        return CodePage::Gbk;
    case 950:
        return CodePage::Big5;
    case 1252:
        return CodePage::Western;
    default:
        return std::nullopt;
    }
}

namespace {

// Whether the last byte is a lead byte without its second byte.
bool endsInHalfCharacter(QByteArrayView bytes, CodePage codePage)
{
    qsizetype position = 0;
    while (position < bytes.size())
        position += isLeadByte(bytes[position], codePage) ? 2 : 1;
    return position > bytes.size();
}

} // namespace

QString decodeText(QByteArrayView bytes, CodePage codePage)
{
    // All three code pages hold ASCII unchanged, and most names and values are ASCII.
    if (isAscii(bytes))
        return QString::fromLatin1(bytes);
    QStringDecoder decoder(converterName(codePage), QStringConverter::Flag::Stateless);
    requireValid(decoder, codePage);
    // The decoder drops a half character at the end without a trace; keep a mark of it.
    if (endsInHalfCharacter(bytes, codePage))
        return decoder.decode(bytes.chopped(1)) + QChar(QChar::ReplacementCharacter);
    return decoder.decode(bytes);
}

QByteArray encodeText(QStringView text, CodePage codePage)
{
    if (isAscii(text))
        return text.toLatin1();
    QStringEncoder encoder(converterName(codePage), QStringConverter::Flag::Stateless);
    requireValid(encoder, codePage);
    return encoder.encode(text);
}

bool isEncodable(QStringView text, CodePage codePage)
{
    if (isAscii(text))
        return true;
    QStringEncoder encoder(converterName(codePage), QStringConverter::Flag::Stateless);
    requireValid(encoder, codePage);
    const QByteArray bytes = encoder.encode(text);
    return !encoder.hasError();
}

QByteArray cutToBytes(QByteArrayView bytes, qsizetype maxBytes, CodePage codePage)
{
    if (bytes.size() <= maxBytes)
        return bytes.toByteArray();
    qsizetype end = 0;
    while (end < maxBytes) {
        const qsizetype width = isLeadByte(bytes[end], codePage) ? 2 : 1;
        if (end + width > maxBytes)
            break;
        end += width;
    }
    return bytes.first(end).toByteArray();
}

} // namespace ivr
