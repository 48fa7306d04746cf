/*
 * Fetches the archive module's function table through the shared program module loader.
 */
#include "archive/archivetools.h"

#include "files/programmodule.h"

namespace ivr {

const ArchiveTools& archiveTools()
{
    return programModuleTable<ArchiveTools>(archiveToolsModule, archiveToolsSymbol);
}

} // namespace ivr
