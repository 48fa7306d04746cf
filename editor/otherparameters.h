#pragma once

#include "editor/valuerefusal.h"
#include "settings/settings.h"

#include <QString>
#include <QStringList>

namespace ivr {

// The ten rows of the other-parameters page (exchanges of model index 2): two extension
// groups, then the day and the night ring extensions of outside lines 1 to 4. Each row is a
// byte stored as two hexadecimal digits; bit i stands for extension i + 1.
constexpr int otherParameterRowCount = 10;

// The [SYS] key of a row, 0 to 9: extGroup0, extGroup1, coRingExt00..03, coRingExt10..13.
QString otherParameterKey(int row);

// Eight "1"/"0" characters, the character at position i + 1 telling whether bit i is set in
// the hexadecimal number the text begins with (0 when it begins with no hexadecimal digit).
QString HexToBits(QStringView text);
// The two hexadecimal digits of the byte whose bit p - 1 is set where character p is "1".
QString BitsToHex(QStringView bits);

// The rows as HexToBits of the stored values (missing keys read "03").
QStringList LoadOtherParameters(const Settings& settings);
// Stores every row, in row order, as BitsToHex of its eight characters; the rows whose write
// failed.
QList<ValueRefusal> storeOtherParameters(const Settings& settings, const QStringList& rowBits);

} // namespace ivr
