/*
 * Fetches the audio module's function table by module and symbol name, and throws its reported
 * failures.
 */
#include "audio/audiotools.h"

#include "files/programmodule.h"

namespace ivr {

const AudioTools& audioTools()
{
    return programModuleTable<AudioTools>(audioToolsModule, audioToolsSymbol);
}

void throwAudioFailure(const AudioFailure& failure)
{
    if (failure)
        throw LanguageError(*failure);
}

} // namespace ivr
