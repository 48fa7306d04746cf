#pragma once

#include "settings/installation.h"

#include <QString>

namespace ivr {

// How prompts are encoded when they are converted or spoken: mono MP3 at this sample rate and
// constant bit rate. The default is telephone quality, which is all the exchange passes on: 8 kHz
// (MPEG-2.5 layer III) at 32 kbit/s, about 4 KB a second.
struct Mp3Encoding
{
    int sampleRate = 8000; // Hz
    int bitRate = 32;      // kbit/s

    // "" when the MP3 encoder can write this pair, else why not.
    QString problem() const;
};

// The sample rates an MP3 stream can have, and the bit rates it can have at a sample rate.
QList<int> mp3SampleRates();
QList<int> mp3BitRates(int sampleRate);

// The encoding chosen in the global settings file ([Prompt] SampleRate and BitRate); the default
// for a value that is missing or that the encoder cannot write.
Mp3Encoding promptEncoding(const Installation& installation);

} // namespace ivr
