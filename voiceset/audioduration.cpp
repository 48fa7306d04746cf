#include "voiceset/audioduration.h"

#include "audio/mpegaudioformat.h"
#include "audio/statedlength.h"
#include "files/mappedfile.h"

using namespace Qt::Literals::StringLiterals;

namespace ivr {

std::optional<qint64> audioDurationMs(QByteArrayView bytes)
{
    // Sound in a WAV file is told by its data chunk; a recording is never searched for frames.
    const std::optional<WaveData> wave = readWaveData(bytes);
    if (wave && !wave->holdsMpeg())
        return wave->presentBytes * 1000 / wave->byteRate;
    // MPEG audio by the prompt reader, so that the preview, the plan and prompt info agree.
    if (const std::optional<MpegAudioFormat> mpeg = readMpegAudioFormat(bytes))
        return mpeg->durationMs;
    if (wave)
        return wave->presentBytes * 1000 / wave->byteRate;
    // FLAC, Ogg and AIFF by what they state; one cut short by what it holds.
    if (const std::optional<StatedLength> length = readStatedLength(bytes))
        return length->cut ? length->presentMs : length->statedMs.value_or(length->presentMs);
    return std::nullopt;
}

std::optional<qint64> audioFileDurationMs(const QString& path)
{
    const MappedFile file(path);
    if (!file.isOpen())
        return std::nullopt;
    return audioDurationMs(file.bytes());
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
