/*
 * Builds the sound of a rehearsed call in memory as one run of 16-bit mono samples and encodes it
 * to MP3 at the end. For each step writeCallAudio appends the wait, the key tones and the prompt,
 * all at the sample rate of the encoding. Lengths are worked out in whole samples before they
 * become bytes, so no piece ends inside a sample.
 */
#include "editor/callaudio.h"

#include "audio/mp3encoder.h"
#include "audio/pcmdecoder.h"

#include <QtEndian>
#include <cmath>
#include <numbers>

namespace ivr {

namespace {

constexpr int bytesPerSample = 2;

qsizetype samplesOf(qint64 milliseconds, int sampleRate)
{
    // Multiplied before dividing, and rounded down: 125 ms at 11025 Hz gives 1378 samples.
    return qsizetype(milliseconds * sampleRate / 1000);
}

QByteArray silence(qint64 milliseconds, int sampleRate)
{
    return QByteArray(samplesOf(milliseconds, sampleRate) * bytesPerSample, '\0');
}

// Cut or filled with silence to the length the transcript gives: decoders differ by a frame or
// an encoder's delay, and the steps' times must stay the file's times.
QByteArray exactly(QByteArray pcm, qint64 milliseconds, int sampleRate)
{
    const qsizetype size = samplesOf(milliseconds, sampleRate) * bytesPerSample;
    if (pcm.size() > size)
        pcm.truncate(size);
    else
        pcm.append(QByteArray(size - pcm.size(), '\0'));
    return pcm;
}

} // namespace

QByteArray keyTone(QChar digit, int sampleRate)
{
    // The low (row) and high (column) frequencies of the telephone keypad.
    static const int rows[] = {697, 770, 852, 941};
    static const int columns[] = {1209, 1336, 1477};
    const int value = digit.digitValue();
    // 1 to 9 fill three rows of three and 0 is the middle key of the fourth: 6 gives row 1 and
    // column 2, so 770 and 1477 Hz.
    const int row = value == 0 ? 3 : (value - 1) / 3;
    const int column = value == 0 ? 1 : (value - 1) % 3;
    QByteArray pcm(samplesOf(keyToneMs, sampleRate) * bytesPerSample, Qt::Uninitialized);
    for (qsizetype i = 0; i < pcm.size() / bytesPerSample; ++i) {
        const double t = double(i) / sampleRate;
        // The amplitudes add up to 0.7 at most, so the scaled sum stays near 22937 and fits a
        // qint16.
        const double sample = 0.35 * std::sin(2 * std::numbers::pi * rows[row] * t) +
                              0.35 * std::sin(2 * std::numbers::pi * columns[column] * t);
        qToLittleEndian(qint16(std::lround(sample * 32767)), pcm.data() + i * bytesPerSample);
    }
    return pcm;
}

void writeCallAudio(const QList<CallStep>& steps, const QString& outputPath, Mp3Encoding encoding,
                    ExistingFile existing)
{
    const int rate = encoding.sampleRate;
    QByteArray pcm;
    for (const CallStep& step : steps) {
        pcm += silence(step.waitMs, rate);
        // Keys of "-" stand for a step without dialling, which gets no tones.
        const bool digits = step.keys != QStringLiteral("-");
        for (qsizetype i = 0; digits && i < step.keys.size(); ++i) {
            if (i > 0)
                pcm += silence(keyPauseMs, rate);
            pcm += keyTone(step.keys.at(i), rate);
        }
        if (step.heard != CallHeard::Nothing && step.lengthMs > 0)
            pcm += exactly(decodeToPcm(step.soundPath, rate), step.lengthMs, rate);
    }
    encodePcmToMp3(pcm, rate, outputPath, encoding, existing);
}

} // namespace ivr
