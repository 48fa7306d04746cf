/*
 * Picks a voice for the interface language and turns text into samples through audioTools(),
 * reporting failures as exceptions.
 */
#include "audio/speech.h"

#include "audio/audiotools.h"
#include "audio/conversiontexts.h"

namespace ivr {

SpeechVoice speechVoiceForLanguage(int languageIndex)
{
    // Any index other than 1 or 2, even a negative one, gives English.
    return languageIndex == 1   ? SpeechVoice::Mandarin
           : languageIndex == 2 ? SpeechVoice::Cantonese
                                : SpeechVoice::English;
}

SpeechAudio synthesizeSpeech(const QString& text, SpeechVoice voice)
{
    if (text.trimmed().isEmpty())
        throw LanguageError(conversiontext::nothingToSpeak());
    SpeechAudio audio;
    throwAudioFailure(audioTools().synthesizeSpeech(text, voice, audio));
    return audio;
}

} // namespace ivr
