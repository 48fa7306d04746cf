// The audio tools module's export: the GStreamer encoder and espeak-ng behind the table the core
// calls through. Errors travel back as their text.
#include "audio/audiotools.h"
#include "audio/module/espeakspeech.h"
#include "audio/module/gstreamermp3.h"

#include <exception>

namespace ivr {

namespace {

// A LanguageError's text crosses whole, so that the windows can tell it in their language; any
// other failure crosses as its English reason, never as an empty one.
AudioFailure audioToolsFailure(auto work)
{
    QString reason;
    try {
        work();
        return std::nullopt;
    } catch (const LanguageError& error) {
        return error.text();
    } catch (const Error& error) {
        reason = error.description();
    } catch (const std::exception& error) {
        reason = QString::fromLocal8Bit(error.what());
    }
    return LanguageText{QString(), QString(),
                        reason.isEmpty() ? QStringLiteral("The audio tools failed.") : reason};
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
