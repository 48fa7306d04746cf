/*
 * Returns the version text that the build defines as IVR_VERSION.
 */
#include "settings/programversion.h"

namespace ivr {

QString programVersion()
{
    return QStringLiteral(IVR_VERSION);
}

} // namespace ivr
