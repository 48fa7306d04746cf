/*
 * Converts the rows of the other-parameters page between bytes stored as hexadecimal text and
 * strings of eight "1"/"0" characters. Loading and storing go through otherParameterKey, so a row
 * number means the same key both ways.
 */
#include "editor/otherparameters.h"

#include "settings/conversions.h"

using namespace Qt::Literals::StringLiterals;

namespace ivr {

QString otherParameterKey(int row)
{
    if (row < 2)
        return u"extGroup"_s + QString::number(row);
    const int line = row - 2;
    return u"coRingExt"_s + QString::number(line / 4) + QString::number(line % 4);
}

QString HexToBits(QStringView text)
{
    // Only bits 0 to 7 count, so the low byte is kept however many digits follow.
    unsigned lowByte = 0;
    for (const QChar c : text) {
        const int digit = hexDigitValue(c);
        if (digit < 0)
            break;
        lowByte = (lowByte * 16 + unsigned(digit)) & 0xFFu;
    }
    // The lowest bit comes first, the reverse of written binary: "03" becomes "11000000".
    QString bits;
    for (int bit = 0; bit < 8; ++bit)
        bits.append((lowByte >> bit) & 1u ? u'1' : u'0');
    return bits;
}

QString BitsToHex(QStringView bits)
{
    quint8 byte = 0;
    // Missing characters count as 0 and those past the eighth are ignored.
    for (int position = 0; position < 8 && position < bits.size(); ++position) {
        if (bits[position] == u'1')
            byte |= quint8(1u << position);
    }
    return HexByte(byte);
}

QStringList LoadOtherParameters(const Settings& settings)
{
    QStringList rows;
    for (int row = 0; row < otherParameterRowCount; ++row)
        rows.append(
            HexToBits(settings.ReadLibraryValue(u"SYS"_s, otherParameterKey(row), u"03"_s)));
    return rows;
}

QList<ValueRefusal> storeOtherParameters(const Settings& settings, const QStringList& rowBits)
{
    QList<ValueRefusal> refusals;
    for (int row = 0; row < otherParameterRowCount && row < rowBits.size(); ++row) {
        const QString key = otherParameterKey(row);
        const QString value = BitsToHex(rowBits[row]);
        // A failed row is noted and the loop goes on, so the rows after it are still written.
        if (auto refusal = storeValue(settings, key, value,
                                      [&] { return settings.WriteSysValue(key, value); }))
            refusals.append(*refusal);
    }
    return refusals;
}

} // namespace ivr
