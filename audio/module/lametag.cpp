/*
 * Builds the Info frame that goes in front of a finished Layer III stream and states its frame
 * count, size, encoder delay and end padding. Version, sample rate and channel mode come from the
 * stream's first header, so that both parse alike. The result is empty when the stream is
 * unreadable, not Layer III, or no bit rate gives a large enough frame.
 */
#include "audio/module/lametag.h"

#include "audio/mpegaudioformat.h"

#include <QtEndian>
#include <array>

namespace ivr {

namespace {

constexpr qsizetype lameTagSize = 36;

} // namespace

QByteArray lameInfoFrame(QByteArrayView stream, qint64 sourceSamples, int encoderDelay)
{
    const std::optional<MpegAudioFormat> format = readMpegAudioFormat(stream);
    if (!format || format->layer != 3 || stream.size() < 4)
        return {};
    const uchar byte1 = uchar(stream[1]);
    const uchar byte2 = uchar(stream[2]) & ~0x02; // without padding
    const uchar byte3 = uchar(stream[3]);
    const bool mpeg1 = format->version == MpegAudioFormat::Version::Mpeg1;
    const qsizetype sideInfo =
        mpeg1 ? (format->channels == 1 ? 17 : 32) : (format->channels == 1 ? 9 : 17);
    const qsizetype xing = 4 + sideInfo;
    // For MPEG-1 mono this is 4 + 17 + 120 + 36 = 177 bytes.
    const qsizetype needed = xing + 120 + lameTagSize;

    int length = 0;
    int bitRateIndex = 1;
    // Takes the lowest bit rate whose frame has room: at 44.1 kHz MPEG-1 mono, 48 kbit/s gives 156
    // bytes, 56 kbit/s gives 182.
    for (; bitRateIndex < 15; ++bitRateIndex) {
        const char header[4]{char(0xFF), char(byte1), char((bitRateIndex << 4) | (byte2 & 0x0C)),
                             char(byte3)};
        length = mpegFrameLength(QByteArrayView(header, 4));
        if (length >= needed)
            break;
    }
    if (length < needed)
        return {};

    const int samplesPerFrame = mpeg1 ? 1152 : 576;
    // Ten MPEG-1 frames for 10000 samples leave 11520 - 576 - 10000 = 944. The field has 12 bits,
    // hence the limit of 4095.
    const qint64 padding =
        qBound(qint64(0), format->frameCount * samplesPerFrame - encoderDelay - sourceSamples,
               qint64(4095));

    QByteArray frame(length, '\0');
    frame[0] = char(0xFF);
    frame[1] = char(byte1);
    frame[2] = char((bitRateIndex << 4) | (byte2 & 0x0C));
    frame[3] = char(byte3);
    const auto put32 = [&](qsizetype at, quint32 value) { qToBigEndian(value, frame.data() + at); };
    frame.replace(xing, 4, "Info");
    put32(xing + 4, 0x0F); // frames, bytes, seek table and quality follow
    put32(xing + 8, quint32(format->frameCount));
    // The byte count includes this frame, the frame count above does not.
    put32(xing + 12, quint32(stream.size() + length));
    for (int i = 0; i < 100; ++i) // seek table of a constant bit rate: evenly spread
        frame[xing + 16 + i] = char(i * 256 / 100);
    put32(xing + 116, 0);
    const qsizetype lame = xing + 120;
    frame.replace(lame, 9, "LAME3.100");
    // Two 12-bit values share three bytes: delay 576 and padding 944 become 24 03 B0 in hex.
    frame[lame + 21] = char(encoderDelay >> 4);
    frame[lame + 22] = char(((encoderDelay & 0x0F) << 4) | int(padding >> 8));
    frame[lame + 23] = char(padding & 0xFF);
    return frame;
}

} // namespace ivr
