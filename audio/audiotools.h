#pragma once

#include "audio/mp3encoding.h"
#include "audio/speech.h"
#include "files/newfile.h"

#include <QByteArray>
#include <QString>

namespace ivr {

// The audio tools module: the MP3 encoder on GStreamer and the speech engine espeak-ng, with the
// dozens of libraries they pull in, loaded on the first conversion or spoken prompt instead of at
// every start. Each function returns "" when it succeeded and the reason when it did not; no
// exception crosses the module's edge.
struct AudioTools
{
    QString (*convertToMp3)(const QString& inputPath, const QString& outputPath,
                            const Mp3Encoding& encoding, ExistingFile existing);
    QString (*encodePcmToMp3)(const QByteArray& pcm, int pcmRate, const QString& outputPath,
                              const Mp3Encoding& encoding, ExistingFile existing);
    QString (*synthesizeSpeech)(const QString& text, SpeechVoice voice, SpeechAudio& audio);
    QString (*decodeToPcm)(const QString& inputPath, int sampleRate, QByteArray& pcm);
};

// The module's one export.
inline constexpr char audioToolsModule[] = "ivrdesk_audiotools";
inline constexpr char audioToolsSymbol[] = "ivrAudioTools";

// The tools, loading the module on first use. Throws Error when it cannot be loaded.
const AudioTools& audioTools();

} // namespace ivr
