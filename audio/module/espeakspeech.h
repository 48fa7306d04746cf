#pragma once

#include "audio/speech.h"

namespace ivr {

// espeak-ng, inside the audio tools module: the text (not blank, the caller has checked) spoken
// in the voice, as 16-bit mono samples. Throws Error when the engine or the voice is missing.
SpeechAudio espeakSynthesize(const QString& text, SpeechVoice voice);

} // namespace ivr
