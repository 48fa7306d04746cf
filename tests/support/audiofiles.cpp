#include "support/audiofiles.h"

#include <QtEndian>
#include <cmath>

namespace ivr::test {

QByteArray toneWave(int sampleRate, int channels, int milliseconds)
{
    QByteArray bytes;
    const auto put = [&bytes](auto value) {
        char raw[sizeof(value)];
        qToLittleEndian(value, raw);
        bytes.append(raw, sizeof(value));
    };
    const qint64 frames = qint64(sampleRate) * milliseconds / 1000;
    const auto dataSize = quint32(frames * channels * 2);
    bytes += "RIFF";
    put(quint32(36 + dataSize));
    bytes += "WAVEfmt ";
    put(quint32(16));
    put(quint16(1));
    put(quint16(channels));
    put(quint32(sampleRate));
    put(quint32(sampleRate * channels * 2));
    put(quint16(channels * 2));
    put(quint16(16));
    bytes += "data";
    put(dataSize);
    for (qint64 i = 0; i < frames; ++i) {
        const auto sample = qint16(8000 * std::sin(2 * M_PI * 440 * double(i) / sampleRate));
        for (int c = 0; c < channels; ++c)
            put(sample);
    }
    return bytes;
}

} // namespace ivr::test
