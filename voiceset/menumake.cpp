/*
 * Runs Make for a menu-tree library by handing a freshly built plan straight to the writer, and
 * composes the texts that report the result.
 */
#include "voiceset/menumake.h"

#include "settings/language.h"
#include "voiceset/segmentmake.h"

using namespace Qt::Literals::StringLiterals;

namespace ivr {

qint32 MenuMake(const Settings& settings, const MenuMakeInputs& inputs,
                const WriteProgress& progress)
{
    return writeVoiceSet(BuildMenuPlan(settings, inputs), progress);
}

QString menuMakeSummary(const Installation& installation, qint32 sizeTotal)
{
    // Two lines: the first text, then the second with the size and "MB" appended.
    return LoadText(installation, u"frmMain", u"2008") + u"\r\n"_s +
           LoadText(installation, u"frmMain", u"2009") + megabytesText(sizeTotal) + u"MB"_s;
}

QString menuMakeSummaryTitle(const Installation& installation)
{
    return LoadText(installation, u"public", u"2000");
}

} // namespace ivr
