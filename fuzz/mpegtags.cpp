// The prompt reader's paths for files other encoders and tools write, on arbitrary bytes: an
// information frame with a LAME-style extension or a frame count past the end, free format, MPEG
// audio inside a WAV file, other formats behind an ID3v2 tag. It must end, never read out of
// bounds, read the same behind a tag as without one, and give no length beyond its frames.
#include "audio/promptaudio.h"

#include <cstdint>
#include <cstdlib>

namespace {

using Problem = ivr::PromptAudio::Problem;

void check(bool condition)
{
    if (!condition)
        std::abort();
}

bool sameFormat(const std::optional<ivr::MpegAudioFormat>& a,
                const std::optional<ivr::MpegAudioFormat>& b)
{
    if (!a || !b)
        return !a && !b;
    return a->version == b->version && a->layer == b->layer && a->sampleRate == b->sampleRate &&
           a->channels == b->channels && a->bitRate == b->bitRate &&
           a->frameCount == b->frameCount && a->durationMs == b->durationMs &&
           a->freeFormat == b->freeFormat && a->statedFrameCount == b->statedFrameCount &&
           a->statedDurationMs == b->statedDurationMs;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const ivr::PromptAudio audio = ivr::checkPromptAudio(bytes);
    if (audio.format) {
        const ivr::MpegAudioFormat& format = *audio.format;
        check(format.frameCount > 0 && format.sampleRate > 0 && format.bitRate >= 0);
        check(format.durationMs >= 0 &&
              format.durationMs <= format.frameCount * 1152 * 1000 / format.sampleRate + 1);
        check(audio.problem != Problem::NotMpeg && audio.problem != Problem::NoAudio);
        check(audio.problem != Problem::FreeFormat || format.freeFormat);
        check(audio.problem != Problem::None ||
              (format.layer == 3 && !format.freeFormat && audio.otherFormat.isEmpty()));
    } else {
        check(audio.problem == Problem::NotMpeg || audio.problem == Problem::NoAudio);
    }
    check(audio.problem != Problem::MpegInWave || audio.otherFormat == u"WAV");

    // A tag in front changes nothing the reader tells about what follows it.
    if (!bytes.startsWith("ID3")) {
        QByteArray tagged("ID3\x03\x00\x00\x00\x00\x00\x07", 10);
        tagged += QByteArray(7, '\0');
        tagged += bytes;
        const ivr::PromptAudio behindTag = ivr::checkPromptAudio(tagged);
        check(sameFormat(behindTag.format, audio.format));
        check(behindTag.otherFormat == audio.otherFormat);
    }
    return 0;
}
