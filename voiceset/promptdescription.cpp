/*
 * Turns the result of checking a prompt's audio into words for the user. The check yields an
 * optional MPEG format, the name of another format and a problem code; the problem becomes the
 * warning, and the rest fills kind, format and duration. Both duration paths prefer the MPEG
 * figure and turn to the other format's own header only without one.
 */
#include "voiceset/promptdescription.h"

#include "audio/promptaudio.h"
#include "settings/language.h"
#include "voiceset/audioduration.h"

using namespace Qt::Literals::StringLiterals;

namespace ivr {

namespace {

QString previewText(const Installation& installation, int key)
{
    return LoadText(installation, u"frmPreview", QString::number(key));
}

QStringList formatFields(const Installation& installation, const MpegAudioFormat& format)
{
    return {mpegStreamName(format), u"%1 Hz"_s.arg(format.sampleRate),
            previewText(installation, format.channels == 1 ? 1051 : 1052),
            u"%1 kbit/s"_s.arg(format.bitRate)};
}

// What the exchange will find in a prompt that is not as it expects; "" when it is MP3 audio.
QString audioWarning(const Installation& installation, const QString& name,
                     const PromptAudio& audio)
{
    using Problem = PromptAudio::Problem;
    switch (audio.problem) {
    case Problem::None:
        return QString();
    case Problem::Unreadable:
        return previewText(installation, 1084).arg(name);
    case Problem::NotRegular:
        return previewText(installation, 1087).arg(name);
    case Problem::NoAudio:
        return previewText(installation, 1083).arg(name);
    case Problem::NotMpeg:
        return audio.otherFormat.isEmpty()
                   ? previewText(installation, 1081).arg(name)
                   : previewText(installation, 1080).arg(name, audio.otherFormat);
    case Problem::NotLayerThree:
        // Reads audio.format without testing it, so this problem may only be reported together
        // with a format.
        return previewText(installation, 1082)
            .arg(name, QString(audio.format->layer == 1 ? u"I"_s : u"II"_s));
    case Problem::FreeFormat:
        return previewText(installation, 1085).arg(name);
    case Problem::MpegInWave:
        return previewText(installation, 1086).arg(name);
    }
    // Reached only by a value outside the enumerators; with no default case above, a compiler can
    // point out a new problem that has no text.
    return QString();
}

} // namespace

QString PromptDescription::formatText() const
{
    return format.isEmpty() ? kind : format.join(u", "_s);
}

std::optional<qint64> promptDurationMs(QByteArrayView bytes)
{
    const PromptAudio audio = checkPromptAudio(bytes);
    return audio.format ? std::optional<qint64>(audio.format->durationMs) : audioDurationMs(bytes);
}

PromptDescription describePromptFile(const Installation& installation, const QString& path,
                                     const QString& fileName)
{
    const PromptAudio audio = checkPromptFile(path);
    PromptDescription description;
    description.warning = audioWarning(installation, fileName, audio);
    if (audio.format) {
        // Both can be set at once: MPEG audio inside another container is named after the
        // container but still gets the MPEG fields and duration.
        description.kind = audio.otherFormat.isEmpty() ? u"MPEG"_s : audio.otherFormat;
        description.format = formatFields(installation, *audio.format);
        description.durationMs = audio.format->durationMs;
        return description;
    }
    description.kind = audio.otherFormat;
    // A path that could not be read or is no regular file is not opened a second time for its
    // duration, which then stays unset.
    if (audio.problem != PromptAudio::Problem::Unreadable &&
        audio.problem != PromptAudio::Problem::NotRegular)
        description.durationMs = audioFileDurationMs(path);
    return description;
}

} // namespace ivr
