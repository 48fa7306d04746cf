#include "audio/promptaudio.h"

#include <QFile>

using namespace Qt::Literals::StringLiterals;

namespace ivr {

namespace {

QString knownOtherFormat(QByteArrayView bytes)
{
    if (bytes.size() >= 12 && bytes.first(4) == "RIFF" && bytes.sliced(8, 4) == "WAVE")
        return u"WAV"_s;
    if (bytes.size() >= 12 && bytes.first(4) == "FORM" &&
        (bytes.sliced(8, 4) == "AIFF" || bytes.sliced(8, 4) == "AIFC"))
        return u"AIFF"_s;
    if (bytes.startsWith("fLaC"))
        return u"FLAC"_s;
    if (bytes.startsWith("OggS"))
        return u"Ogg"_s;
    return QString();
}

bool isOnlyTags(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return true;
    if (!bytes.startsWith("ID3"))
        return false;
    // Past the tags nothing but padding: no audio at all.
    for (qsizetype i = 3; i < bytes.size(); ++i) {
        if (bytes[i] == char(0xFF) && i + 1 < bytes.size() && (uchar(bytes[i + 1]) & 0xE0) == 0xE0)
            return false;
    }
    return true;
}

} // namespace

PromptAudio checkPromptAudio(QByteArrayView bytes)
{
    using Problem = PromptAudio::Problem;
    PromptAudio audio;
    audio.format = readMpegAudioFormat(bytes);
    // A tag in front does not make a FLAC file MP3: it is named as it would be without the tag.
    const QString container = knownOtherFormat(bytes.sliced(afterId3Tags(bytes)));
    if (audio.format && container == u"WAV"_s) {
        // The exchange reads MP3 files; a WAV header in front of the frames is no MP3 file.
        audio.problem = Problem::MpegInWave;
        audio.otherFormat = container;
    } else if (audio.format) {
        if (audio.format->layer != 3)
            audio.problem = Problem::NotLayerThree;
        else if (audio.format->freeFormat)
            audio.problem = Problem::FreeFormat;
    } else {
        audio.otherFormat = container;
        audio.problem =
            container.isEmpty() && isOnlyTags(bytes) ? Problem::NoAudio : Problem::NotMpeg;
    }
    return audio;
}

PromptAudio checkPromptFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {PromptAudio::Problem::Unreadable, std::nullopt, QString()};
    if (file.size() == 0)
        return checkPromptAudio(QByteArrayView());
    // Mapped, not read: a long recording costs no copy, and only its headers are touched.
    if (const uchar* mapped = file.map(0, file.size())) {
        const PromptAudio audio =
            checkPromptAudio(QByteArrayView(reinterpret_cast<const char*>(mapped), file.size()));
        file.unmap(const_cast<uchar*>(mapped));
        return audio;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return {PromptAudio::Problem::Unreadable, std::nullopt, QString()};
    return checkPromptAudio(bytes);
}

} // namespace ivr
