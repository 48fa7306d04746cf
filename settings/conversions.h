#pragma once

#include <QString>

namespace ivr {

// The leading number of a text: leading blanks skipped, "&H" makes the digits hexadecimal,
// then the longest run that reads as a decimal number (sign and fraction allowed); 0 when the
// text does not begin with a number.
double leadingNumber(QStringView text);

// The value of a hexadecimal digit in either letter case, or -1.
int hexDigitValue(QChar c);

// Nearest integer, a tie going to the even one (2.5 gives 2, 3.5 gives 4).
double roundHalfEven(double value);

QString NumberText(QStringView text);
qint16 WholeNumber(QStringView text); // throws OverflowError outside -32768..32767
quint8 ByteNumber(QStringView text);  // throws OverflowError outside 0..255
QString CodeDigit(qint16 n);
QString HexByte(quint8 b);
QChar HexLetter(QStringView c);
QString LetterPair(quint8 b);

} // namespace ivr
