// The prompt-length reader on any bytes: it must end, and a length it gives is never negative.
#include "voiceset/audioduration.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (const std::optional<qint64> duration = ivr::audioDurationMs(bytes)) {
        if (*duration < 0)
            std::abort();
        ivr::durationText(*duration);
    }
    return 0;
}
