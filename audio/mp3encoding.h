#pragma once

#include "settings/installation.h"
#include "settings/languagetext.h"

#include <QString>
#include <optional>

namespace ivr {

// How prompts are encoded when they are converted or spoken: mono MP3 at this sample rate and
// constant bit rate. The default is telephone quality, which is all the exchange passes on: 8 kHz
// (MPEG-2.5 layer III) at 32 kbit/s, about 4 KB a second.
struct Mp3Encoding
{
    int sampleRate = 8000; // Hz
    int bitRate = 32;      // kbit/s

    // Nothing when the MP3 encoder can write this pair, else why not.
    std::optional<LanguageText> problem() const;
};

// The sample rates an MP3 stream can have, and the bit rates it can have at a sample rate.
QList<int> mp3SampleRates();
QList<int> mp3BitRates(int sampleRate);

// Every pair the encoder writes, rates of the same bit rates together: "8000, 11025, 12000 Hz: 8,
// 16, ... 64 kbit/s; 16000, ...".
QString mp3EncodingChoices();

// The encoding chosen in the global settings file ([Prompt] SampleRate and BitRate); the default
// for a value that is missing. A value that is there but is no number, or a pair the encoder
// cannot write, throws a LanguageError naming the file and every pair that works:
// a prompt is never made in another encoding than the one asked for.
Mp3Encoding promptEncoding(const Installation& installation);

} // namespace ivr
