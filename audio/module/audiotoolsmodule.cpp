// The audio tools module's export: the GStreamer encoder and espeak-ng behind the table the core
// calls through. Errors travel back as their text.
#include "audio/audiotools.h"
#include "audio/module/espeakspeech.h"
#include "audio/module/gstreamermp3.h"
#include "files/reasonoffailure.h"

namespace ivr {

namespace {

QString audioToolsFailure(auto work)
{
    return reasonOfFailure(QStringLiteral("The audio tools failed."), work);
}

const AudioTools tools{
    [](const QString& inputPath, const QString& outputPath, const Mp3Encoding& encoding,
       ExistingFile existing) {
        return audioToolsFailure(
            [&] { gstreamerConvertToMp3(inputPath, outputPath, encoding, existing); });
    },
    [](const QByteArray& pcm, int pcmRate, const QString& outputPath, const Mp3Encoding& encoding,
       ExistingFile existing) {
        return audioToolsFailure(
            [&] { gstreamerEncodePcmToMp3(pcm, pcmRate, outputPath, encoding, existing); });
    },
    [](const QString& text, SpeechVoice voice, SpeechAudio& audio) {
        return audioToolsFailure([&] { audio = espeakSynthesize(text, voice); });
    },
    [](const QString& inputPath, int sampleRate, QByteArray& pcm) {
        return audioToolsFailure([&] { pcm = gstreamerDecodeToPcm(inputPath, sampleRate); });
    },
};

} // namespace

} // namespace ivr

extern "C" Q_DECL_EXPORT const ivr::AudioTools* ivrAudioTools()
{
    return &ivr::tools;
}
