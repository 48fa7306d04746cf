#include "audio/audiotools.h"

#include "files/programmodule.h"

namespace ivr {

const AudioTools& audioTools()
{
    // A failed load throws out of the initialisation, so the next call tries again.
    static const AudioTools* const tools = reinterpret_cast<GetAudioTools>(
        programModuleFunction(QString::fromLatin1(audioToolsModule), audioToolsSymbol))();
    return *tools;
}

} // namespace ivr
