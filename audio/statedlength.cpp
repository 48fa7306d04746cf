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

std::optional<StatedLength> waveLength(QByteArrayView bytes)
{
    const std::optional<WaveData> wave = readWaveData(bytes);
    if (!wave)
        return std::nullopt;
    StatedLength length;
    length.presentMs = wave->presentBytes * 1000 / wave->byteRate;
    if (wave->statedBytes >= 0) {
        length.statedMs = wave->statedBytes * 1000 / wave->byteRate;
        length.cut = wave->statedBytes - wave->presentBytes >= wave->blockAlign;
    }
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
    constexpr qint64 mostSeconds = std::numeric_limits<qint64>::max() / 1000 - 1;
    length.presentMs = samples / rate > mostSeconds
                           ? std::numeric_limits<qint64>::max()
                           : samples / rate * 1000 + samples % rate * 1000 / rate;
    length.cut = !ended;
    return length;
}

std::optional<StatedLength> mpegLength(QByteArrayView bytes)
{
    if (bytes.startsWith("ID3") && id3TagsEnd(bytes) > bytes.size())
        return StatedLength{0, std::nullopt, true};
    const std::optional<MpegAudioFormat> format = readMpegAudioFormat(bytes);
    if (!format)
        return std::nullopt;
    StatedLength length;
    length.presentMs = format->durationMs;
    if (format->statedFrameCount > 0) {
        length.statedMs = format->statedDurationMs;
        // One frame of slack: encoders differ in whether the information frame counts itself,
        // and a last frame cut in half is not counted.
        length.cut = format->statedFrameCount > format->frameCount + 1;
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
    if (audio.startsWith("fLaC") || audio.startsWith("FORM"))
        return std::nullopt;
    return mpegLength(bytes);
}

} // namespace ivr
