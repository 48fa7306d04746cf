// What a file states of its length against what it holds, on arbitrary bytes: a WAV data chunk,
// an MP3 information frame or ID3v2 tag, Ogg pages. It must end, never read out of bounds, and
// tell no negative length; a WAV file is cut only when it states more than it holds.
#include "audio/statedlength.h"

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (const std::optional<ivr::StatedLength> length = ivr::readStatedLength(bytes)) {
        check(length->presentMs >= 0 && (!length->statedMs || *length->statedMs >= 0));
        if (const std::optional<ivr::WaveData> wave = ivr::readWaveData(bytes)) {
            check(wave->byteRate > 0 && wave->presentBytes >= 0);
            check(wave->presentBytes <= bytes.size());
            check(!length->cut || wave->statedBytes > wave->presentBytes);
        }
    }
    return 0;
}
