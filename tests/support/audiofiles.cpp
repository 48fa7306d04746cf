/*
 * Builds small audio files in memory as byte arrays. Each function writes its header fields by
 * hand and shares no state with the others, so results can be combined: frames from mpegFrames can
 * go into mpegWave or follow an ID3 tag.
 */
#include "support/audiofiles.h"

#include <QtEndian>
#include <cmath>

namespace ivr::test {

QByteArray toneWave(int sampleRate, int channels, int milliseconds)
{
    QByteArray bytes;
    // The type of the argument sets the width of the field, so the casts at the calls decide how
    // many bytes go out.
    const auto put = [&bytes](auto value) {
        char raw[sizeof(value)];
        qToLittleEndian(value, raw);
        bytes.append(raw, sizeof(value));
    };
    // 500 ms of mono at 8000 Hz give 4000 frames and 8000 data bytes, so the RIFF size is 8036: 36
    // header bytes after the size field, then the data.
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

QByteArray mpegFrames(uchar byte1, uchar byte2, uchar byte3, int length, int count)
{
    // length must be at least 4, as the header overwrites the first four zeros.
    QByteArray frame(length, '\0');
    frame[0] = char(0xFF);
    frame[1] = char(byte1);
    frame[2] = char(byte2);
    frame[3] = char(byte3);
    return frame.repeated(count);
}

QByteArray mpegWave(const QByteArray& mpeg)
{
    QByteArray body = "WAVE";
    const auto chunk = [&body](const char* id, const QByteArray& content) {
        char size[4];
        qToLittleEndian(quint32(content.size()), size);
        body += QByteArray(id, 4) + QByteArray(size, 4) + content;
    };
    chunk("fmt ",
          QByteArray::fromHex("55000100401f0000a00f0000010000000c00010002000000200101007105"));
    char samples[4];
    qToLittleEndian(quint32(mpeg.size()), samples);
    chunk("fact", QByteArray(samples, 4));
    chunk("data", mpeg);
    char size[4];
    // body already starts with "WAVE", so its size is what RIFF counts: everything after the size
    // field.
    qToLittleEndian(quint32(body.size()), size);
    return "RIFF" + QByteArray(size, 4) + body;
}

QByteArray id3v2Tag(int payload)
{
    QByteArray tag("ID3\x03\x00\x00", 6);
    // The size is 28 bits spread over four bytes of 7 bits, high bit clear: a payload of 200
    // becomes 00 00 01 48.
    for (int shift = 21; shift >= 0; shift -= 7)
        tag += char((payload >> shift) & 0x7F);
    return tag + QByteArray(payload, '\0');
}

} // namespace ivr::test
