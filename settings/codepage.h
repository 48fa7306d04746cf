#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace ivr {

// The Windows ANSI code pages that settings and language files are stored in.
enum class CodePage
{
    Gbk = 936,
    Big5 = 950,
    Western = 1252
};

// 936 for Simplified Chinese (1), 950 for Traditional Chinese (2), 1252 otherwise.
CodePage codePageForLanguage(int languageIndex);
std::optional<CodePage> codePageFromNumber(int number);

// Whether a byte starts a double-byte character; the byte after it belongs to the same one.
bool isLeadByte(char byte, CodePage codePage);

// Bytes that are invalid in the code page become U+FFFD. The conversions throw Error when
// this system has no converter for the code page.
QString decodeText(QByteArrayView bytes, CodePage codePage);
// Characters the code page cannot hold become "?" (or the code page's substitute byte).
QByteArray encodeText(QStringView text, CodePage codePage);
// Whether every character of text has a place in the code page.
bool isEncodable(QStringView text, CodePage codePage);

// The longest prefix of at most maxBytes bytes that does not split a double-byte character.
QByteArray cutToBytes(QByteArrayView bytes, qsizetype maxBytes, CodePage codePage);

} // namespace ivr
