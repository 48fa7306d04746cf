/*
 * Turns setting text into numbers and back without ever refusing malformed text: what cannot be
 * read counts as 0 or as a fallback character, and an exception comes only from a value outside an
 * integer's range. Text goes through leadingNumber, which picks the hexadecimal or decimal reader,
 * and then, for the integer types, through rounding and a range check. The functions share no
 * state.
 */
#include "settings/conversions.h"

#include "settings/error.h"

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace ivr {

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

bool isDecimalDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Stops at the first character that is no hexadecimal digit, so "&H1Fz" gives 31 and a bare "&H"
// gives 0. There is no sign: "&HFFFF" is 65535.
double hexadecimalNumber(QStringView digits)
{
    double value = 0;
    for (const QChar c : digits) {
        const int digit = hexDigitValue(c);
        if (digit < 0)
            break;
        value = value * 16 + digit;
    }
    return value;
}

// Sign, digits, an optional fraction: the longest prefix that reads as a decimal number.
double decimalNumber(QStringView text)
{
    qsizetype position = 0;
    bool negative = false;
    if (position < text.size() && (text[position] == u'-' || text[position] == u'+')) {
        negative = text[position] == u'-';
        ++position;
    }
    // Exponents are not read: "1e3" gives 1. With no digits at all the value stays 0.
    double value = 0;
    for (; position < text.size() && isDecimalDigit(text[position]); ++position)
        value = value * 10 + (text[position].unicode() - u'0');
    if (position < text.size() && text[position] == u'.') {
        double scale = 0.1;
        for (++position; position < text.size() && isDecimalDigit(text[position]); ++position) {
            value += scale * (text[position].unicode() - u'0');
            scale /= 10;
        }
    }
    return negative ? -value : value;
}

// Rounds before it checks, so "255.4" still fits a byte while "255.5" is a tie that goes to 256
// and throws.
double roundedInRange(QStringView text, double lowest, double highest, const char* typeName)
{
    const double value = roundHalfEven(leadingNumber(text));
    if (value < lowest || value > highest) {
        throw OverflowError(u"Overflow: \"%1\" is %2, outside the range %3 to %4 of a %5."_s.arg(
            text, QString::number(value, 'f', 0), QString::number(lowest, 'f', 0),
            QString::number(highest, 'f', 0), QLatin1StringView(typeName)));
    }
    return value;
}

} // namespace

int hexDigitValue(QChar c)
{
    if (c >= u'0' && c <= u'9')
        return c.unicode() - u'0';
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    if (c >= u'a' && c <= u'f')
        return c.unicode() - u'a' + 10;
    return -1;
}

double leadingNumber(QStringView text)
{
    qsizetype start = 0;
    while (start < text.size() && isBlank(text[start]))
        ++start;
    const QStringView rest = text.sliced(start);
    if (rest.startsWith(u"&H", Qt::CaseInsensitive))
        return hexadecimalNumber(rest.sliced(2));
    return decimalNumber(rest);
}

double roundHalfEven(double value)
{
    // floor goes down for negative values too, so the fraction is never negative: -2.5 gives lower
    // -3, a tie, and as -3 is odd the result is -2.
    const double lower = std::floor(value);
    const double fraction = value - lower;
    if (fraction < 0.5)
        return lower;
    if (fraction > 0.5)
        return lower + 1;
    return std::fmod(lower, 2.0) == 0 ? lower : lower + 1;
}

QString NumberText(QStringView text)
{
    const double value = leadingNumber(text);
    if (value == 0)
        return u"0"_s; // also for "-0"
    if (value == std::trunc(value))
        return QString::number(value, 'f', 0);
    // Fifteen digits hide the rounding of binary fractions: "0.3" is summed as 0.30000000000000004
    // and still comes out as "0.3".
    return QString::number(value, 'g', 15);
}

qint16 WholeNumber(QStringView text)
{
    return static_cast<qint16>(roundedInRange(text, -32768, 32767, "16-bit integer"));
}

quint8 ByteNumber(QStringView text)
{
    return static_cast<quint8>(roundedInRange(text, 0, 255, "byte"));
}

// 0 to 9 stay digits and 10 to 31 become "A" to "V"; larger values share "%", so they cannot be
// told apart afterwards.
QString CodeDigit(qint16 n)
{
    if (n < 0)
        return QString::number(n);
    if (n <= 9)
        return QString(QChar(u'0' + n));
    if (n <= 31)
        return QString(QChar(u'A' + (n - 10)));
    return u"%"_s;
}

QString HexByte(quint8 b)
{
    return QString::number(b, 16).toUpper().rightJustified(2, u'0');
}

QChar HexLetter(QStringView c)
{
    const int value = c.isEmpty() ? -1 : hexDigitValue(c.front());
    // Counts up from "@", so 1 is "A" and 15 is "O". Empty or invalid input gives "@", the same as
    // the digit 0.
    return QChar(u'@' + (value < 0 ? 0 : value));
}

// Relies on HexByte's padding to two digits: 0x1F becomes "1F" and then "AO", 5 becomes "05" and
// then "@E".
QString LetterPair(quint8 b)
{
    const QString digits = HexByte(b);
    return QString(HexLetter(QStringView(digits).first(1))) +
           HexLetter(QStringView(digits).sliced(1));
}

} // namespace ivr
