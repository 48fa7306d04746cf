#include "audio/speech.h"

#include "audio/audiotools.h"
#include "files/programmodule.h"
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
    throwModuleFailure(audioTools().synthesizeSpeech(text, voice, audio));
    return audio;
}

} // namespace ivr
