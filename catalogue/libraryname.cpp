/*
 * Judges a name by its text alone, without looking at the disk or the catalogue.
 */
#include "catalogue/libraryname.h"

using namespace Qt::Literals::StringLiterals;

namespace ivr {

namespace {

bool isForbiddenCharacter(QChar c)
{
    return c.unicode() < 0x20 || u"\\/:*?\"<>|"_s.contains(c);
}

} // namespace

bool isValidLibraryName(const QString& name)
{
    if (name.trimmed().isEmpty())
        return false;
    // Also refuses "." and "..", which both end in a dot.
    if (name.endsWith(u'.') || name.endsWith(u' '))
        return false;
    for (QChar c : name) {
        if (isForbiddenCharacter(c))
            return false;
    }
    return true;
}

} // namespace ivr
