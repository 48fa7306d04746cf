#include "audio/statedlength.h"

#include "audio/mpegaudioformat.h"

#include <QtEndian>
#include <limits>

namespace ivr {

namespace {

quint32 little32(QByteArrayView bytes, qsizetype at)
{
    return qFromLittleEndian<quint32>(bytes.data() + at);
}

quint32 big32(QByteArrayView bytes, qsizetype at)
{
    return qFromBigEndian<quint32>(bytes.data() + at);
}

quint16 big16(QByteArrayView bytes, qsizetype at)
{
    return qFromBigEndian<quint16>(bytes.data() + at);
}

// Milliseconds of samples at rate, rounded down, without overflow for any count a file states.
qint64 millisecondsOf(qint64 samples, qint64 rate)
{
    constexpr qint64 mostSeconds = std::numeric_limits<qint64>::max() / 1000 - 1;
    return samples / rate > mostSeconds ? std::numeric_limits<qint64>::max()
                                        : samples / rate * 1000 + samples % rate * 1000 / rate;
}

std::optional<StatedLength> waveLength(QByteArrayView bytes)
{
    const std::optional<WaveData> wave = readWaveData(bytes);
    if (!wave)
        return std::nullopt;
    StatedLength length;
    length.presentMs = wave->presentBytes * 1000 / wave->byteRate;
    // MPEG audio in a WAV file is told in bytes: its frames are of any length.
    const bool samples = !wave->holdsMpeg() && wave->sampleRate > 0;
    if (samples) {
        length.sampleRate = wave->sampleRate;
        length.presentSamples = wave->presentBytes / wave->blockAlign;
    }
    if (wave->statedBytes >= 0) {
        length.statedMs = wave->statedBytes * 1000 / wave->byteRate;
        if (samples) {
            length.statedSamples = wave->statedBytes / wave->blockAlign;
            length.cut = length.presentSamples < *length.statedSamples;
        } else {
            length.cut = wave->presentBytes < wave->statedBytes;
        }
    }
    return length;
}

// An 80-bit extended float as AIFF states its sample rate: whole hertz, 0 when it is none.
qint64 extendedRate(QByteArrayView bytes, qsizetype at)
{
    const int exponent = big16(bytes, at) & 0x7FFF;
    const quint64 mantissa = qFromBigEndian<quint64>(bytes.data() + at + 2);
    const int shift = 16383 + 63 - exponent;
    if ((big16(bytes, at) & 0x8000) != 0 || shift < 0 || shift > 63)
        return 0;
    return qint64(mantissa >> shift);
}

// AIFF and AIFC: the sample frames its COMM chunk states against what its SSND chunk holds.
// A compressed AIFC file is told by its statement alone; the conversion decodes it.
std::optional<StatedLength> aiffLength(QByteArrayView bytes)
{
    if (bytes.size() < 12 || !bytes.startsWith("FORM") ||
        (bytes.sliced(8, 4) != "AIFF" && bytes.sliced(8, 4) != "AIFC"))
        return std::nullopt;
    const bool compressible = bytes.sliced(8, 4) == "AIFC";
    qint64 frames = -1;
    qint64 rate = 0;
    qint64 frameBytes = 0;
    bool plain = !compressible;
    qint64 soundBytes = -1;
    qint64 at = 12;
    while (bytes.size() - at >= 8) {
        const QByteArrayView id = bytes.sliced(at, 4);
        const quint32 size = big32(bytes, at + 4);
        if (id == "COMM" && size >= 18 && bytes.size() - at >= 26) {
            frames = big32(bytes, at + 10);
            frameBytes = qint64(big16(bytes, at + 8)) * ((big16(bytes, at + 14) + 7) / 8);
            rate = extendedRate(bytes, at + 16);
            if (compressible && size >= 22 && bytes.size() - at >= 30) {
                const QByteArrayView type = bytes.sliced(at + 26, 4);
                plain = type == "NONE" || type == "twos" || type == "sowt";
            }
        }
        if (id == "SSND" && bytes.size() - at >= 16) {
            const qint64 start = at + 16 + big32(bytes, at + 8);
            const qint64 stated = at + 8 + qint64(size);
            soundBytes = qMax(qint64(0), qMin(stated, qint64(bytes.size())) - start);
        }
        at += 8 + qint64(size) + (size & 1);
    }
    if (frames < 0 || rate <= 0 || frameBytes <= 0 || soundBytes < 0)
        return std::nullopt;
    StatedLength length;
    length.sampleRate = int(qMin(rate, qint64(std::numeric_limits<int>::max())));
    length.statedSamples = frames;
    length.presentSamples = plain ? qMin(frames, soundBytes / frameBytes) : frames;
    length.statedMs = millisecondsOf(frames, rate);
    length.presentMs = millisecondsOf(length.presentSamples, rate);
    length.cut = length.presentSamples < frames;
    return length;
}

// FLAC: the STREAMINFO block, which comes first, states the rate and the samples of each channel.
std::optional<StatedLength> flacLength(QByteArrayView bytes)
{
    if (bytes.size() < 8 + 18 || !bytes.startsWith("fLaC") || (uchar(bytes[4]) & 0x7F) != 0)
        return std::nullopt;
    const auto byte = [&](qsizetype i) { return qint64(uchar(bytes[8 + i])); };
    const qint64 rate = (byte(10) << 12) | (byte(11) << 4) | (byte(12) >> 4);
    const qint64 samples = ((byte(13) & 0x0F) << 32) | big32(bytes, 8 + 14);
    if (rate == 0 || samples == 0)
        return std::nullopt;
    StatedLength length;
    length.sampleRate = int(rate);
    length.statedSamples = samples;
    length.presentSamples = samples;
    length.statedMs = millisecondsOf(samples, rate);
    length.presentMs = *length.statedMs;
    return length;
}

// The first Vorbis or Opus stream of an Ogg file, page by page: a page cut off or a stream
// without its last page means the file ends before its sound does.
std::optional<StatedLength> oggLength(QByteArrayView bytes)
{
    std::optional<quint32> serial;
    qint64 rate = 0;
    qint64 preSkip = 0;
    qint64 lastGranule = 0;
    bool ended = false;
    qsizetype at = 0;
    while (!ended && bytes.size() - at >= 27 && bytes.sliced(at, 4) == "OggS") {
        const int segments = uchar(bytes[at + 26]);
        if (bytes.size() - at < 27 + segments)
            break;
        qsizetype body = 0;
        for (int i = 0; i < segments; ++i)
            body += uchar(bytes[at + 27 + i]);
        const qsizetype data = at + 27 + segments;
        if (bytes.size() - data < body)
            break;
        const QByteArrayView packet = bytes.sliced(data, body);
        const int type = uchar(bytes[at + 5]);
        const quint32 pageSerial = little32(bytes, at + 14);
        if (!serial && (type & 2) != 0) {
            if (packet.size() >= 16 && packet.startsWith("\x01vorbis")) {
                serial = pageSerial;
                rate = little32(packet, 12);
            } else if (packet.size() >= 12 && packet.startsWith("OpusHead")) {
                serial = pageSerial;
                rate = 48000; // Opus counts its granules at 48 kHz, whatever it was made of
                preSkip = qFromLittleEndian<quint16>(packet.data() + 10);
            }
        }
        if (serial && pageSerial == *serial) {
            // -1: no packet ends on this page.
            if (const auto granule = qFromLittleEndian<qint64>(bytes.data() + at + 6); granule >= 0)
                lastGranule = granule;
            ended = (type & 4) != 0;
        }
        at = data + body;
    }
    if (!serial || rate <= 0)
        return std::nullopt;
    StatedLength length;
    // A granule position is whatever the file says, up to 2^63: scaled so that it cannot overflow.
    const qint64 samples = qMax(qint64(0), lastGranule - preSkip);
    length.presentMs = millisecondsOf(samples, rate);
    length.sampleRate = int(qMin(rate, qint64(std::numeric_limits<int>::max())));
    length.presentSamples = samples;
    // Only the last page's granule states the whole.
    if (ended) {
        length.statedMs = length.presentMs;
        length.statedSamples = samples;
    }
    length.cut = !ended;
    return length;
}

std::optional<StatedLength> mpegLength(QByteArrayView bytes)
{
    if (bytes.startsWith("ID3") && id3TagsEnd(bytes) > bytes.size()) {
        StatedLength length;
        length.cut = true;
        return length;
    }
    const std::optional<MpegAudioFormat> format = readMpegAudioFormat(bytes);
    if (!format)
        return std::nullopt;
    StatedLength length;
    length.presentMs = format->durationMs;
    length.sampleRate = format->sampleRate;
    length.presentSamples = format->samples;
    if (format->statedFrameCount > 0) {
        length.statedMs = format->statedDurationMs;
        length.statedSamples = format->statedSamples;
        // Without slack: the encoders count the frames of sound, not the information frame, and a
        // last frame cut in half is a frame lost.
        length.cut = format->statedFrameCount > format->frameCount;
    }
    return length;
}

} // namespace

std::optional<WaveData> readWaveData(QByteArrayView bytes)
{
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.sliced(8, 4) != "WAVE")
        return std::nullopt;
    WaveData wave;
    qint64 at = 12;
    while (bytes.size() - at >= 8) {
        const QByteArrayView id = bytes.sliced(at, 4);
        const quint32 size = little32(bytes, at + 4);
        if (id == "fmt " && size >= 14 && bytes.size() - at >= 22) {
            wave.formatTag = qFromLittleEndian<quint16>(bytes.data() + at + 8);
            wave.sampleRate = int(qMin(little32(bytes, at + 12), quint32(1) << 30));
            wave.byteRate = little32(bytes, at + 16);
            wave.blockAlign = qMax(1, int(qFromLittleEndian<quint16>(bytes.data() + at + 20)));
        }
        if (id == "data") {
            if (wave.byteRate == 0)
                return std::nullopt;
            const qint64 there = bytes.size() - at - 8;
            // A recorder that never finished its file leaves the size it started with.
            const bool stated = size != 0 && size != 0xFFFFFFFF;
            wave.statedBytes = stated ? qint64(size) : -1;
            wave.presentBytes = stated ? qMin(qint64(size), there) : there;
            wave.dataOffset = at + 8;
            return wave;
        }
        // In 64 bits: a size near 4 GiB must carry the position past the end, not wrap it back.
        at += 8 + qint64(size) + (size & 1);
    }
    return std::nullopt;
}

std::optional<StatedLength> readStatedLength(QByteArrayView bytes)
{
    if (bytes.startsWith("RIFF"))
        return waveLength(bytes);
    if (bytes.startsWith("OggS"))
        return oggLength(bytes);
    const QByteArrayView audio = bytes.sliced(afterId3Tags(bytes));
    if (audio.startsWith("fLaC"))
        return flacLength(audio);
    if (audio.startsWith("FORM"))
        return aiffLength(audio);
    return mpegLength(bytes);
}

} // namespace ivr
