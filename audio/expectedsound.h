#pragma once

#include <QByteArrayView>
#include <QString>
#include <optional>

namespace ivr {

// What a plain decoder (one that honours no LAME tag) gives of an input file, told from the
// file's own statements, so that a conversion keeps exactly its sound: the samples in front that
// are the encoder's and the decoder's delay, the sound after them, and the length the file states.
struct ExpectedSound
{
    bool known = false;                  // a format read here: what it does not state, it has not
    int sampleRate = 0;                  // of the counts below
    qint64 dropFirst = 0;                // delay: given before the sound
    std::optional<qint64> soundSamples;  // the sound after it; nothing: all that is given
    std::optional<qint64> statedSamples; // fewer decoded than these: the file is damaged
    bool lameTag = false;                // an MP3 whose extension LAME wrote itself
};

ExpectedSound expectedSound(QByteArrayView bytes);

// A count of samples at rate in milliseconds to the thousandth, the same in every language:
// "6000.000", "0.023".
QString millisecondsText(qint64 samples, int rate);

} // namespace ivr
