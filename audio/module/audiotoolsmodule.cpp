// The audio tools module's export: the GStreamer encoder and espeak-ng behind the table the core
// calls through. Errors travel back as their text.
#include "audio/audiotools.h"
#include "audio/module/espeakspeech.h"
#include "audio/module/gstreamermp3.h"
#include "settings/error.h"

namespace ivr {

namespace {

// Never "" for a failure: that would read as success on the other side.
template <typename Work> QString reasonOfFailure(Work work)
{
    QString reason;
    try {
        work();
        return QString();
    } catch (const Error& error) {
        reason = error.description();
    } catch (const std::exception& error) {
        reason = QString::fromLocal8Bit(error.what());
    }
    return reason.isEmpty() ? QStringLiteral("The audio tools failed.") : reason;
}

const AudioTools tools{
    [](const QString& inputPath, const QString& outputPath, const Mp3Encoding& encoding) {
        return reasonOfFailure([&] { gstreamerConvertToMp3(inputPath, outputPath, encoding); });
    },
    [](const QByteArray& pcm, int pcmRate, const QString& outputPath, const Mp3Encoding& encoding) {
        return reasonOfFailure(
            [&] { gstreamerEncodePcmToMp3(pcm, pcmRate, outputPath, encoding); });
    },
    [](const QString& text, SpeechVoice voice, SpeechAudio& audio) {
        return reasonOfFailure([&] { audio = espeakSynthesize(text, voice); });
    },
};

} // namespace

} // namespace ivr

extern "C" Q_DECL_EXPORT const ivr::AudioTools* ivrAudioTools()
{
    return &ivr::tools;
}
