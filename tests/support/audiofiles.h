#pragma once

#include <QByteArray>

namespace ivr::test {

// A 440 Hz tone as a 16-bit PCM WAV file, made at test time.
QByteArray toneWave(int sampleRate, int channels, int milliseconds);

// count MPEG audio frames with the given second to fourth header bytes, each padded with zeros to
// length bytes.
QByteArray mpegFrames(uchar byte1, uchar byte2, uchar byte3, int length, int count);

// A WAV file whose data chunk is MPEG audio, as some recorders and converters write it: format tag
// 0x55 with the MPEG layer III extension (mono, 8 kHz, 32 kbit/s), a fact chunk, then mpeg.
QByteArray mpegWave(const QByteArray& mpeg);

// An ID3v2.3 tag of payload zero bytes.
QByteArray id3v2Tag(int payload);

} // namespace ivr::test
