#include "audio/promptaudio.h"

#include "files/mappedfile.h"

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
    // Past the tags nothing but padding: no audio at all. Looked for as far as the frame reader
    // looks for a stream.
    const qsizetype start = qMax(qsizetype(3), afterId3Tags(bytes) - (qsizetype(1) << 20));
    const qsizetype end = qMin(bytes.size(), afterId3Tags(bytes) + (qsizetype(1) << 20));
    for (qsizetype i = start; i < end; ++i) {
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
    const MappedFile file(path);
    if (file.state() == RegularFile::State::NotRegular)
        return {PromptAudio::Problem::NotRegular, std::nullopt, QString()};
    if (!file.isOpen() || file.readFailed())
        return {PromptAudio::Problem::Unreadable, std::nullopt, QString()};
    return checkPromptAudio(file.bytes());
}

} // namespace ivr
