#include "audio/pcmdecoder.h"

#include "audio/audiotools.h"

namespace ivr {

QByteArray decodeToPcm(const QString& inputPath, int sampleRate)
{
    QByteArray pcm;
    throwAudioFailure(audioTools().decodeToPcm(inputPath, sampleRate, pcm));
    return pcm;
}

} // namespace ivr
