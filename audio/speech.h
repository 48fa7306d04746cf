#pragma once

#include <QByteArray>
#include <QString>

namespace ivr {

// The voices a spoken placeholder prompt can have: one per language of the interface.
enum class SpeechVoice
{
    English,
    Mandarin, // Simplified Chinese
    Cantonese // Traditional Chinese
};

// The voice of an interface language (LanguageIndex 0, 1, 2).
SpeechVoice speechVoiceForLanguage(int languageIndex);

// Speech as signed 16-bit little-endian mono samples.
struct SpeechAudio
{
    QByteArray pcm;
    int sampleRate = 0;
};

// Speaks text with espeak-ng's library into memory; nothing is played. Throws Error when the
// text is blank, the voice's data is not installed, or the speech engine fails.
SpeechAudio synthesizeSpeech(const QString& text, SpeechVoice voice);

} // namespace ivr
