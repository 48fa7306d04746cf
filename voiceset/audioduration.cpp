#include "voiceset/audioduration.h"

#include "audio/mpegaudioformat.h"

#include <QFile>
#include <QtEndian>

using namespace Qt::Literals::StringLiterals;

namespace ivr {

namespace {

qint64 id3v2TagLength(const QByteArray& bytes)
{
    if (bytes.size() < 10 || !bytes.startsWith("ID3"))
        return 0;
    qint64 size = 0;
    for (int i = 6; i < 10; ++i)
        size = (size << 7) | (uchar(bytes.at(i)) & 0x7F);
    const bool footer = uchar(bytes.at(5)) & 0x10;
    return 10 + size + (footer ? 10 : 0);
}

std::optional<qint64> mpegDurationMs(const QByteArray& bytes)
{
    qint64 at = id3v2TagLength(bytes);
    // A stray 0xFF in leading junk must not pass for audio: the first frame counts only when a
    // second one follows where it says.
    while (at + 4 <= bytes.size()) {
        const std::optional<MpegFrameHeader> frame = mpegFrameHeaderAt(bytes, at);
        if (frame &&
            (at + frame->length == bytes.size() || mpegFrameHeaderAt(bytes, at + frame->length)))
            break;
        ++at;
    }
    qint64 samples = 0;
    int sampleRate = 0;
    while (const std::optional<MpegFrameHeader> frame = mpegFrameHeaderAt(bytes, at)) {
        if (at + frame->length > bytes.size())
            break;
        samples += frame->samples;
        sampleRate = frame->sampleRate;
        at += frame->length;
    }
    if (sampleRate == 0)
        return std::nullopt;
    return samples * 1000 / sampleRate;
}

std::optional<qint64> waveDurationMs(const QByteArray& bytes)
{
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
        return std::nullopt;
    quint32 byteRate = 0;
    qint64 at = 12;
    while (at + 8 <= bytes.size()) {
        const QByteArray id = bytes.mid(at, 4);
        const quint32 size = qFromLittleEndian<quint32>(bytes.constData() + at + 4);
        if (id == "fmt " && size >= 12 && at + 20 <= bytes.size())
            byteRate = qFromLittleEndian<quint32>(bytes.constData() + at + 16);
        if (id == "data") {
            if (byteRate == 0)
                return std::nullopt;
            const qint64 dataSize = std::min<qint64>(size, bytes.size() - at - 8);
            return dataSize * 1000 / byteRate;
        }
        // In 64 bits: a size near 4 GiB must carry the position past the end, not wrap it back.
        at += 8 + qint64(size) + (size & 1);
    }
    return std::nullopt;
}

} // namespace

std::optional<qint64> audioDurationMs(const QByteArray& bytes)
{
    if (std::optional<qint64> wave = waveDurationMs(bytes))
        return wave;
    return mpegDurationMs(bytes);
}

std::optional<qint64> audioFileDurationMs(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return audioDurationMs(file.readAll());
}

QString durationText(qint64 milliseconds)
{
    // Short prompts and tones would all read "0:00" in minutes and seconds.
    if (milliseconds < 59950)
        return u"%1 s"_s.arg(double(milliseconds) / 1000, 0, 'f', 1);
    const qint64 seconds = (milliseconds + 500) / 1000;
    return u"%1:%2"_s.arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace ivr
