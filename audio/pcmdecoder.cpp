#include "audio/pcmdecoder.h"

#include "audio/audiotools.h"
#include "files/programmodule.h"

namespace ivr {

QByteArray decodeToPcm(const QString& inputPath, int sampleRate)
{
    QByteArray pcm;
    throwModuleFailure(audioTools().decodeToPcm(inputPath, sampleRate, pcm));
    return pcm;
}

} // namespace ivr
