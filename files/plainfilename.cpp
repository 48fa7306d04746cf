#include "files/plainfilename.h"

using namespace Qt::Literals::StringLiterals;

namespace ivr {

bool isPlainFileName(const QString& name)
{
    if (name.isEmpty() || name == u"."_s || name == u".."_s)
        return false;
    if (name.contains(u'/') || name.contains(u'\\') || name.contains(QChar(u'\0')))
        return false;
    // "C:name" is a file relative to drive C's current folder wherever the settings travel.
    const bool driveLetter = name.size() >= 2 && name.at(1) == u':' && name.at(0).isLetter() &&
                             name.at(0).unicode() < 128;
    return !driveLetter;
}

} // namespace ivr
