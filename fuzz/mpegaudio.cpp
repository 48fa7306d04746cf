// The prompt audio reader on arbitrary bytes: it must end, never read out of bounds, and give
// a format that agrees with itself.
#include "audio/promptaudio.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const ivr::PromptAudio audio = ivr::checkPromptAudio(bytes);
    if (audio.format) {
        const ivr::MpegAudioFormat& format = *audio.format;
        if (format.frameCount <= 0 || format.sampleRate <= 0 || format.durationMs < 0 ||
            format.channels < 1 || format.channels > 2 || format.layer < 1 || format.layer > 3)
            std::abort();
        (void)ivr::mpegStreamName(format);
    }
    (void)ivr::mpegFrameLength(bytes);
    return 0;
}
