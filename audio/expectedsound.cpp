#include "audio/expectedsound.h"

#include "audio/mpegaudioformat.h"
#include "audio/statedlength.h"

#include <QString>

namespace ivr {

ExpectedSound expectedSound(QByteArrayView bytes)
{
    ExpectedSound sound;
    const std::optional<StatedLength> length = readStatedLength(bytes);
    const std::optional<WaveData> wave = readWaveData(bytes);
    if (length && length->sampleRate > 0) {
        sound.known = true;
        sound.sampleRate = length->sampleRate;
        sound.statedSamples = length->statedSamples;
    }
    // MPEG audio, in a WAV file or not: its frames and its LAME tag tell the rest. Inside another
    // container, a pattern of frame headers is chance.
    const QByteArrayView audio = bytes.sliced(afterId3Tags(bytes));
    const bool container =
        audio.startsWith("fLaC") || audio.startsWith("OggS") || audio.startsWith("FORM");
    if (!container && (!wave || wave->holdsMpeg())) {
        const QByteArrayView mpeg =
            wave ? bytes.sliced(wave->dataOffset, wave->presentBytes) : bytes;
        if (const std::optional<MpegAudioFormat> format = readMpegAudioFormat(mpeg)) {
            sound.known = true;
            sound.sampleRate = format->sampleRate;
            sound.lameTag = format->encoder == "LAME";
            if (format->encoderDelay > 0) {
                sound.dropFirst = format->encoderDelay + mp3DecoderDelay;
                sound.soundSamples = format->samples;
            }
        }
    }
    return sound;
}

QString millisecondsText(qint64 samples, int rate)
{
    // In floating point: a count a file states may be near 2^63.
    const auto micro = rate > 0 ? qint64(double(samples) * 1e6 / rate + 0.5) : qint64(0);
    return QStringLiteral("%1.%2").arg(micro / 1000).arg(micro % 1000, 3, 10, QLatin1Char('0'));
}

} // namespace ivr
