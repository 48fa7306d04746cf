#include "audio/audiotools.h"

#include "files/programmodule.h"

namespace ivr {

const AudioTools& audioTools()
{
    return programModuleTable<AudioTools>(audioToolsModule, audioToolsSymbol);
}

} // namespace ivr
