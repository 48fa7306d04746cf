#include "audio/speech.h"

#include "audio/audiotools.h"
#include "settings/error.h"

using namespace Qt::Literals::StringLiterals;

namespace ivr {

SpeechVoice speechVoiceForLanguage(int languageIndex)
{
    return languageIndex == 1   ? SpeechVoice::Mandarin
           : languageIndex == 2 ? SpeechVoice::Cantonese
                                : SpeechVoice::English;
}

SpeechAudio synthesizeSpeech(const QString& text, SpeechVoice voice)
{
    if (text.trimmed().isEmpty())
        throw Error(u"There is no text to speak."_s);
    SpeechAudio audio;
    if (const QString reason = audioTools().synthesizeSpeech(text, voice, audio); !reason.isEmpty())
        throw Error(reason);
    return audio;
}

} // namespace ivr
