#pragma once

#include "audio/mp3encoding.h"
#include "audio/speech.h"
#include "files/newfile.h"
#include "settings/languagetext.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace ivr {

// The audio tools module: the MP3 encoder on GStreamer and the speech engine espeak-ng, with the
// dozens of libraries they pull in, loaded on the first conversion or spoken prompt instead of at
// every start. Each function returns nothing when it succeeded and the reason when it did not, as
// a text the windows show in the interface language; no exception crosses the module's edge.
using AudioFailure = std::optional<LanguageText>;

struct AudioTools
{
    AudioFailure (*convertToMp3)(const QString& inputPath, const QString& outputPath,
                                 const Mp3Encoding& encoding, ExistingFile existing);
    AudioFailure (*encodePcmToMp3)(const QByteArray& pcm, int pcmRate, const QString& outputPath,
                                   const Mp3Encoding& encoding, ExistingFile existing);
    AudioFailure (*synthesizeSpeech)(const QString& text, SpeechVoice voice, SpeechAudio& audio);
    AudioFailure (*decodeToPcm)(const QString& inputPath, int sampleRate, QByteArray& pcm);
};

// The module's one export.
inline constexpr char audioToolsModule[] = "ivrdesk_audiotools";
inline constexpr char audioToolsSymbol[] = "ivrAudioTools";

// The tools, loading the module on first use. Throws Error when it cannot be loaded.
const AudioTools& audioTools();

// Throws the failure a function of the tools reported, as a LanguageError.
void throwAudioFailure(const AudioFailure& failure);

} // namespace ivr
