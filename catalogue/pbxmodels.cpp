/*
 * Reads the global PBX entries p0, p1 and so on, up to the index that num gives.
 */
#include "catalogue/pbxmodels.h"

#include "settings/conversions.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace ivr {

namespace {

constexpr int highestModelIndex = 254;

} // namespace

QStringList pbxModelNames(const Settings& settings)
{
    const double num = roundHalfEven(leadingNumber(settings.ReadGlobalPbxValue(u"num"_s, u"0"_s)));
    // Clamped while still a double, because casting one beyond int's range is undefined: 300 gives
    // 254.
    const int last = int(std::clamp(num, 0.0, double(highestModelIndex)));
    QStringList models;
    for (int i = 0; i <= last; ++i)
        models.append(settings.ReadGlobalPbxValue(u"p"_s + QString::number(i), u"M408J-TQ"_s));
    return models;
}

} // namespace ivr
