#include "audio/mpegaudioformat.h"

#include <QHash>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <cctype>

using namespace Qt::Literals::StringLiterals;

namespace ivr {

namespace {

using Version = MpegAudioFormat::Version;

// Bit rates in kbit/s by bit-rate index; index 0 is free format, and 15 is not accepted.
constexpr std::array<std::array<int, 15>, 5> bitRates{{
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448}, // MPEG-1 layer I
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},    // MPEG-1 layer II
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},     // MPEG-1 layer III
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},    // MPEG-2 layer I
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},         // MPEG-2 layers II, III
}};

constexpr std::array<int, 3> mpeg1SampleRates{44100, 48000, 32000};

// How far a reader looks for the start of the stream, or for where it starts again after damage:
// far more than any tag or gap an encoder leaves, so that a long file of anything else (a sparse
// file, a recording of noise) is given up on after its first megabyte, not read to its end.
constexpr qsizetype searchSpan = qsizetype(1) << 20;

// The longest free format frame taken: 640 kbit/s at 8 kHz, more than any encoder writes.
constexpr qsizetype longestFreeFrame = 5760;

// The header at `at`. A free format header gets freeLength, the length of the stream's frames
// without padding; with freeLength 0 it is refused, with -1 it is taken with the padding as its
// length and no bit rate (to look for the stream it starts).
std::optional<MpegFrameHeader> headerAt(QByteArrayView bytes, qsizetype at, qsizetype freeLength)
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
    if (versionBits == 1 || layerBits == 0 || (bitRateIndex == 0 && freeLength == 0) ||
        bitRateIndex == 15 || sampleRateIndex == 3 || (byte(3) & 3) == 2)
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
    header.samples = header.layer == 1 ? 384 : header.layer == 3 && !mpeg1 ? 576 : 1152;
    const int padding = ((byte(2) >> 1) & 1) * (header.layer == 1 ? 4 : 1);
    if (bitRateIndex == 0) {
        header.freeFormat = true;
        header.length = padding + int(qMax(freeLength, qsizetype(0)));
        // The bit rate the length stands for, rounded to whole kbit/s.
        header.bitRate =
            int((qint64(header.length - padding) * 8 * header.sampleRate / header.samples + 500) /
                1000);
    } else if (header.layer == 1) {
        header.length = (12 * header.bitRate * 1000 / header.sampleRate) * 4 + padding;
    } else {
        header.length = header.samples / 8 * header.bitRate * 1000 / header.sampleRate + padding;
    }
    return header;
}

// A frame that starts a stream: the next frame follows right after it, or the bytes end there.
std::optional<MpegFrameHeader> streamStartAt(QByteArrayView bytes, qsizetype at,
                                             qsizetype freeLength)
{
    const std::optional<MpegFrameHeader> header = headerAt(bytes, at, freeLength);
    if (!header || bytes.size() - at < header->length)
        return std::nullopt;
    if (bytes.size() - at == header->length)
        return header;
    const std::optional<MpegFrameHeader> next = headerAt(bytes, at + header->length, freeLength);
    if (!next || !next->sameStream(*header))
        return std::nullopt;
    return header;
}

// The bytes of side information after a layer III frame's header.
qsizetype sideInformationSize(const MpegFrameHeader& header)
{
    if (header.version == Version::Mpeg1)
        return header.channels == 1 ? 17 : 32;
    return header.channels == 1 ? 9 : 17;
}

struct FreeFormatStart
{
    qsizetype at = 0;
    qsizetype length = 0; // of its frames, without padding
};

// The first free format stream from `from` on: two headers of one stream as far apart as a frame
// is long, and a third one (or the end of the bytes) where the second frame ends. One pass; each
// header is held against the last one of its stream, so every byte is looked at a bounded number
// of times.
std::optional<FreeFormatStart> findFreeFormatStream(QByteArrayView bytes, qsizetype from)
{
    // Version, layer, protection and sample rate; the channel mode's mono bit.
    const auto streamKey = [&](qsizetype at) {
        return (uint(uchar(bytes[at + 1])) << 16) | (uint(uchar(bytes[at + 2]) & 0xFC) << 8) |
               uint((uchar(bytes[at + 3]) >> 6) == 3);
    };
    QHash<uint, qsizetype> lastHeader;
    const qsizetype end = qMin(bytes.size(), from + searchSpan);
    for (qsizetype at = from; end - at >= 4; ++at) {
        const std::optional<MpegFrameHeader> header = headerAt(bytes, at, -1);
        if (!header || !header->freeFormat)
            continue;
        const uint key = streamKey(at);
        if (const auto previous = lastHeader.constFind(key); previous != lastHeader.cend()) {
            const qsizetype length = at - *previous - headerAt(bytes, *previous, -1)->length;
            const qsizetype next = at + header->length + length;
            const std::optional<MpegFrameHeader> third = headerAt(bytes, next, -1);
            if (length >= 4 + sideInformationSize(*header) && length <= longestFreeFrame &&
                (next == bytes.size() || (third && third->freeFormat && streamKey(next) == key)))
                return FreeFormatStart{*previous, length};
        }
        lastHeader.insert(key, at);
    }
    return std::nullopt;
}

// The name of the encoder that a LAME-style extension starts with ("LAME3.100", "Lavc58.134"):
// printable ASCII that begins with a letter.
bool isEncoderName(QByteArrayView name)
{
    if (name.isEmpty() || !std::isalpha(uchar(name[0])))
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

// What an information frame ("Xing", "Info", "VBRI") that encoders put first tells; it is silent,
// not audio.
struct InformationFrame
{
    qint64 frames = 0; // the audio frames the encoder wrote; 0 when it does not say
    int delay = 0;     // samples the encoder put before the sound
    int padding = 0;   // samples it put after the sound
    QByteArray encoder;
};

std::optional<InformationFrame> informationFrame(QByteArrayView frame,
                                                 const MpegFrameHeader& header)
{
    const auto big32 = [&](qsizetype at) { return qFromBigEndian<quint32>(frame.data() + at); };
    // After "VBRI": version, delay and quality (two bytes each), the byte count, the frame count.
    if (frame.size() >= 40 && frame.sliced(36, 4) == "VBRI") {
        InformationFrame information;
        information.frames = frame.size() >= 54 ? big32(50) : 0;
        return information;
    }
    const qsizetype xing = 4 + sideInformationSize(header);
    if (frame.size() < xing + 8)
        return std::nullopt;
    const QByteArrayView tag = frame.sliced(xing, 4);
    if (tag != "Xing" && tag != "Info")
        return std::nullopt;
    InformationFrame information;
    if ((big32(xing + 4) & 1) != 0 && frame.size() >= xing + 12)
        information.frames = big32(xing + 8);
    // Encoders that add the extension write every Xing field before it (frames, bytes, table,
    // quality), so it always starts at the same place, whatever the flags say.
    const qsizetype lame = xing + 120;
    if (frame.size() >= lame + 24 && isEncoderName(frame.sliced(lame, 4))) {
        const auto byte = [&](qsizetype i) { return int(uchar(frame[lame + i])); };
        information.delay = (byte(21) << 4) | (byte(22) >> 4);
        information.padding = ((byte(22) & 0x0F) << 8) | byte(23);
        information.encoder = frame.sliced(lame, 4).toByteArray();
    }
    return information;
}

} // namespace

qint64 id3TagsEnd(QByteArrayView bytes)
{
    qint64 at = 0;
    while (bytes.size() - at >= 10 && bytes.sliced(at, 3) == "ID3") {
        qint64 size = 0;
        for (int i = 6; i < 10; ++i)
            size = (size << 7) | (uchar(bytes[at + i]) & 0x7F);
        const bool footer = (uchar(bytes[at + 5]) & 0x10) != 0;
        at += 10 + size + (footer ? 10 : 0);
    }
    return at;
}

qsizetype afterId3Tags(QByteArrayView bytes)
{
    return qsizetype(qMin(id3TagsEnd(bytes), qint64(bytes.size())));
}

std::optional<MpegAudioFormat> readMpegAudioFormat(QByteArrayView bytes)
{
    const qsizetype audioStart = afterId3Tags(bytes);
    qsizetype at = audioStart;
    qsizetype freeLength = 0;
    std::optional<MpegFrameHeader> first;
    for (const qsizetype end = qMin(bytes.size(), audioStart + searchSpan); at < end && !first;
         ++at)
        first = streamStartAt(bytes, at, 0);
    if (first) {
        --at;
    } else if (const std::optional<FreeFormatStart> free =
                   findFreeFormatStream(bytes, audioStart)) {
        at = free->at;
        freeLength = free->length;
        first = headerAt(bytes, at, freeLength);
    }
    if (!first)
        return std::nullopt;

    const std::optional<InformationFrame> information =
        informationFrame(bytes.sliced(at, first->length), *first);
    if (information)
        at += first->length;

    qint64 frames = 0;
    qint64 bitRateSum = 0;
    while (at < bytes.size()) {
        const std::optional<MpegFrameHeader> header = headerAt(bytes, at, freeLength);
        if (header && header->sameStream(*first) && bytes.size() - at >= header->length) {
            ++frames;
            bitRateSum += header->bitRate;
            at += header->length;
            continue;
        }
        // Damage inside the stream: go on at the next place where the stream starts again, if it
        // does within the search span. Every byte is looked at once, with at most one header
        // after it.
        const qsizetype end = qMin(bytes.size(), at + searchSpan);
        qsizetype next = at + 1;
        while (next < end) {
            const std::optional<MpegFrameHeader> again = streamStartAt(bytes, next, freeLength);
            if (again && again->sameStream(*first))
                break;
            ++next;
        }
        at = next < end ? next : bytes.size();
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
    format.freeFormat = first->freeFormat;
    const int delay = information ? information->delay : 0;
    const int padding = information ? information->padding : 0;
    const auto soundSamples = [&](qint64 frameCount, int after) {
        const qint64 samples = frameCount * first->samples;
        return delay + after < samples ? samples - delay - after : samples;
    };
    const auto milliseconds = [&](qint64 samples) {
        return (samples * 1000 + first->sampleRate / 2) / first->sampleRate;
    };
    const bool cut = information && information->frames > frames;
    // A file cut short lost the padding at its end together with its last frames, and a decoder
    // gives its own delay's worth less of what is left.
    const int lost = delay > 0 ? mp3DecoderDelay : 0;
    format.encoderDelay = delay;
    format.encoderPadding = padding;
    format.encoder = information ? information->encoder : QByteArray();
    format.samples = soundSamples(frames, cut ? lost : padding);
    format.durationMs = milliseconds(format.samples);
    if (information && information->frames > 0) {
        format.statedFrameCount = information->frames;
        format.statedSamples = soundSamples(information->frames, padding);
        format.statedDurationMs = milliseconds(format.statedSamples);
    }
    return format;
}

std::optional<MpegFrameHeader> mpegFrameHeaderAt(QByteArrayView bytes, qsizetype at)
{
    return headerAt(bytes, at, 0);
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
