#pragma once

#include <QByteArrayView>
#include <optional>

namespace ivr {

// How much sound a file holds against how much its own structure says it holds, read without
// decoding, so that a file cut short or overwritten is never converted as if the part that could
// be read were the whole. A length is stated only where the file states it:
// - WAV: the data chunk's size (a size of 0 or 0xFFFFFFFF, as a recorder that never finished
//   writes, states nothing) against the bytes that follow it;
// - AIFF: the sample frames of its COMM chunk against the bytes of its SSND chunk;
// - MP3: the frame count of an information frame ("Xing", "Info", "VBRI") against the whole frames
//   found, and an ID3v2 tag that runs past the end; frames without such a count state nothing,
//   however long the file is;
// - FLAC: the samples of its STREAMINFO block (0 states nothing); what the frames hold is known
//   only by decoding them, which the conversion does;
// - Ogg Vorbis and Opus: the granule of the first such stream's last page, the one marked as the
//   end of the stream; its pages must end with that page, whole.
// Any shortfall of a sample or more is a cut.
struct StatedLength
{
    qint64 presentMs = 0;           // the sound the bytes there hold
    std::optional<qint64> statedMs; // the length the file says it has; nothing when it says none
    bool cut = false;               // sound the file says it has is missing

    // The same to the sample, at sampleRate (0 where the file tells no rate).
    int sampleRate = 0;
    qint64 presentSamples = 0;
    std::optional<qint64> statedSamples;
};

// Nothing when bytes are none of those formats, or are so broken that no length can be told.
std::optional<StatedLength> readStatedLength(QByteArrayView bytes);

// The first stream of a RIFF WAVE file: its data chunk as stated and as present, and the bytes a
// second of it takes.
struct WaveData
{
    qint64 statedBytes = -1; // -1 when the header states no size
    qint64 presentBytes = 0;
    qint64 byteRate = 0;
    int sampleRate = 0;
    int blockAlign = 1;
    int formatTag = 0;     // 1 for PCM; 0x50 and 0x55 for MPEG audio
    qint64 dataOffset = 0; // where the data chunk's bytes begin

    bool holdsMpeg() const { return formatTag == 0x50 || formatTag == 0x55; }
};
std::optional<WaveData> readWaveData(QByteArrayView bytes);

} // namespace ivr
