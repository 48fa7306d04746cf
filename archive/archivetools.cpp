#include "archive/archivetools.h"

#include "files/programmodule.h"
#include "settings/error.h"

namespace ivr {

const ArchiveTools& archiveTools()
{
    // A failed load throws out of the initialisation, so the next call tries again.
    static const ArchiveTools* const tools = reinterpret_cast<GetArchiveTools>(
        programModuleFunction(QString::fromLatin1(archiveToolsModule), archiveToolsSymbol))();
    return *tools;
}

void throwArchiveFailure(const QString& reason)
{
    if (!reason.isEmpty())
        throw Error(reason);
}

} // namespace ivr
