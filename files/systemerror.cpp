/*
 * Decodes strerror's locale-encoded text into a QString, which later strerror calls cannot
 * overwrite.
 */
#include "files/systemerror.h"

#include <cstring>

namespace ivr {

QString systemErrorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace ivr
