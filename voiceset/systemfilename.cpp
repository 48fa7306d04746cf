/*
 * Writes the seven values one after another without separators, which is why the decoder may find
 * several readings; the two counts go in one higher than stored.
 */
#include "voiceset/systemfilename.h"

#include "settings/conversions.h"

using namespace Qt::Literals::StringLiterals;

namespace ivr {

QString SystemFileName(const SystemSettingsState& shown)
{
    return u'Y' + QString::number(shown.operErrCnt + 1) + QString::number(shown.ringDealMode) +
           QString::number(shown.followMe) + QString::number(shown.cuiGua) +
           CodeDigit(qint16(shown.waitDialTime + 1)) + CodeDigit(WholeNumber(shown.holdTime)) +
           CodeDigit(WholeNumber(shown.noAnsTime)) + u".mp3"_s;
}

} // namespace ivr
