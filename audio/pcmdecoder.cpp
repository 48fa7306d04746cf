#include "audio/pcmdecoder.h"

#include "audio/audiotools.h"
#include "audio/conversiontexts.h"
#include "files/regularfile.h"

namespace ivr {

QByteArray decodeToPcm(const QString& inputPath, int sampleRate)
{
    // The decoders open what they are given and would wait on a FIFO for ever.
    if (RegularFile(inputPath).state() == RegularFile::State::NotRegular)
        throw LanguageError(conversiontext::notAFile(inputPath));
    QByteArray pcm;
    throwAudioFailure(audioTools().decodeToPcm(inputPath, sampleRate, pcm));
    return pcm;
}

} // namespace ivr
