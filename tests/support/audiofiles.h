#pragma once

#include <QByteArray>

namespace ivr::test {

// A 440 Hz tone as a 16-bit PCM WAV file, made at test time.
QByteArray toneWave(int sampleRate, int channels, int milliseconds);

} // namespace ivr::test
