#include "audio/mpegaudioformat.h"

#include <array>

using namespace Qt::Literals::StringLiterals;

namespace ivr {

namespace {

using Version = MpegAudioFormat::Version;

// Bit rates in kbit/s by bit-rate index; index 0 (free format) and 15 are not accepted.
constexpr std::array<std::array<int, 15>, 5> bitRates{{
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448}, // MPEG-1 layer I
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},    // MPEG-1 layer II
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},     // MPEG-1 layer III
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},    // MPEG-2 layer I
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},         // MPEG-2 layers II, III
}};

constexpr std::array<int, 3> mpeg1SampleRates{44100, 48000, 32000};

// A frame that starts a stream: the next frame follows right after it, or the bytes end there.
std::optional<MpegFrameHeader> streamStartAt(QByteArrayView bytes, qsizetype at)
{
    const std::optional<MpegFrameHeader> header = mpegFrameHeaderAt(bytes, at);
    if (!header || bytes.size() - at < header->length)
        return std::nullopt;
    if (bytes.size() - at == header->length)
        return header;
    const std::optional<MpegFrameHeader> next = mpegFrameHeaderAt(bytes, at + header->length);
    if (!next || !next->sameStream(*header))
        return std::nullopt;
    return header;
}

// Where the audio begins: after every ID3v2 tag at the start (a tag's size is four 7-bit bytes,
// and a footer adds ten).
qsizetype afterId3Tags(QByteArrayView bytes)
{
    qsizetype at = 0;
    while (bytes.size() - at >= 10 && bytes.sliced(at, 3) == "ID3") {
        qint64 size = 0;
        for (int i = 6; i < 10; ++i)
            size = (size << 7) | (uchar(bytes[at + i]) & 0x7F);
        const bool footer = (uchar(bytes[at + 5]) & 0x10) != 0;
        at += 10 + size + (footer ? 10 : 0);
    }
    return qMin(at, bytes.size());
}

// An information frame ("Xing", "Info", "VBRI") that encoders put first: silent, not audio.
// Fills the encoder's delay and padding in samples when a LAME tag tells them.
bool isInformationFrame(QByteArrayView frame, const MpegFrameHeader& header, int& delay,
                        int& padding)
{
    const bool mpeg1 = header.version == Version::Mpeg1;
    const qsizetype sideInfo =
        mpeg1 ? (header.channels == 1 ? 17 : 32) : (header.channels == 1 ? 9 : 17);
    const qsizetype xing = 4 + sideInfo;
    if (frame.size() >= 40 && frame.sliced(36, 4) == "VBRI")
        return true;
    if (frame.size() < xing + 8)
        return false;
    const QByteArrayView tag = frame.sliced(xing, 4);
    if (tag != "Xing" && tag != "Info")
        return false;
    // The LAME tag follows a Xing header with all its fields (frames, bytes, table, quality).
    const qsizetype lame = xing + 120;
    if (frame.size() >= lame + 24 && frame.sliced(lame, 4) == "LAME") {
        const auto byte = [&](qsizetype i) { return int(uchar(frame[lame + i])); };
        delay = (byte(21) << 4) | (byte(22) >> 4);
        padding = ((byte(22) & 0x0F) << 8) | byte(23);
    }
    return true;
}

} // namespace

std::optional<MpegAudioFormat> readMpegAudioFormat(QByteArrayView bytes)
{
    qsizetype at = afterId3Tags(bytes);
    std::optional<MpegFrameHeader> first;
    for (; at < bytes.size() && !first; ++at)
        first = streamStartAt(bytes, at);
    if (!first)
        return std::nullopt;
    --at;

    int delay = 0;
    int padding = 0;
    if (isInformationFrame(bytes.sliced(at, first->length), *first, delay, padding))
        at += first->length;

    qint64 frames = 0;
    qint64 bitRateSum = 0;
    while (at < bytes.size()) {
        const std::optional<MpegFrameHeader> header = mpegFrameHeaderAt(bytes, at);
        if (header && header->sameStream(*first) && bytes.size() - at >= header->length) {
            ++frames;
            bitRateSum += header->bitRate;
            at += header->length;
            continue;
        }
        // Damage inside the stream: go on at the next place where the stream starts again.
        // Every byte is looked at once, with at most one header after it.
        qsizetype next = at + 1;
        while (next < bytes.size()) {
            const std::optional<MpegFrameHeader> again = streamStartAt(bytes, next);
            if (again && again->sameStream(*first))
                break;
            ++next;
        }
        at = next;
    }
    if (frames == 0)
        return std::nullopt;

    MpegAudioFormat format;
    format.version = first->version;
    format.layer = first->layer;
    format.sampleRate = first->sampleRate;
    format.channels = first->channels;
    format.frameCount = frames;
    format.bitRate = int((bitRateSum + frames / 2) / frames);
    qint64 samples = frames * first->samples;
    if (delay + padding < samples)
        samples -= delay + padding;
    format.durationMs = (samples * 1000 + first->sampleRate / 2) / first->sampleRate;
    return format;
}

std::optional<MpegFrameHeader> mpegFrameHeaderAt(QByteArrayView bytes, qsizetype at)
{
    if (at < 0 || bytes.size() - at < 4)
        return std::nullopt;
    const auto byte = [&](qsizetype i) { return uchar(bytes[at + i]); };
    if (byte(0) != 0xFF || (byte(1) & 0xE0) != 0xE0)
        return std::nullopt;
    const int versionBits = (byte(1) >> 3) & 3;
    const int layerBits = (byte(1) >> 1) & 3;
    const int bitRateIndex = byte(2) >> 4;
    const int sampleRateIndex = (byte(2) >> 2) & 3;
    if (versionBits == 1 || layerBits == 0 || bitRateIndex == 0 || bitRateIndex == 15 ||
        sampleRateIndex == 3 || (byte(3) & 3) == 2)
        return std::nullopt;

    MpegFrameHeader header;
    header.version = versionBits == 3   ? Version::Mpeg1
                     : versionBits == 2 ? Version::Mpeg2
                                        : Version::Mpeg25;
    header.layer = 4 - layerBits;
    const int divisor = header.version == Version::Mpeg1   ? 1
                        : header.version == Version::Mpeg2 ? 2
                                                           : 4;
    header.sampleRate = mpeg1SampleRates[sampleRateIndex] / divisor;
    const bool mpeg1 = header.version == Version::Mpeg1;
    const int table = mpeg1 ? header.layer - 1 : (header.layer == 1 ? 3 : 4);
    header.bitRate = bitRates[table][bitRateIndex];
    header.channels = (byte(3) >> 6) == 3 ? 1 : 2;
    const int padding = (byte(2) >> 1) & 1;
    if (header.layer == 1) {
        header.samples = 384;
        header.length = (12 * header.bitRate * 1000 / header.sampleRate + padding) * 4;
    } else {
        header.samples = header.layer == 3 && !mpeg1 ? 576 : 1152;
        header.length = header.samples / 8 * header.bitRate * 1000 / header.sampleRate + padding;
    }
    return header;
}

int mpegFrameLength(QByteArrayView bytes)
{
    const std::optional<MpegFrameHeader> header = mpegFrameHeaderAt(bytes, 0);
    return header ? header->length : 0;
}

QString mpegStreamName(const MpegAudioFormat& format)
{
    static const std::array<QString, 3> versions{u"MPEG-1"_s, u"MPEG-2"_s, u"MPEG-2.5"_s};
    static const std::array<QString, 3> layers{u"I"_s, u"II"_s, u"III"_s};
    return versions[int(format.version)] + u" layer "_s + layers[format.layer - 1];
}

} // namespace ivr
