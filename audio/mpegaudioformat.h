#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

namespace ivr {

// The MPEG audio stream a prompt file holds, read from its frame headers without decoding.
struct MpegAudioFormat
{
    enum class Version
    {
        Mpeg1,
        Mpeg2,
        Mpeg25
    };

    Version version = Version::Mpeg1;
    int layer = 3;           // 1, 2 or 3
    int sampleRate = 0;      // Hz
    int channels = 0;        // 1 or 2
    int bitRate = 0;         // kbit/s, the mean over the audio frames
    qint64 frameCount = 0;   // audio frames, without an information frame
    qint64 durationMs = 0;   // without the encoder's delay and padding when the file tells them
    bool freeFormat = false; // the frame headers give no bit rate: an encoder's free format

    // What an information frame says the encoder wrote, told the same way; 0 when none says.
    // More than the file holds means it lost frames: it was cut short or overwritten.
    qint64 statedFrameCount = 0;
    qint64 statedDurationMs = 0;

    // The same to the sample: the sound a decoder that honours the LAME tag gives.
    qint64 samples = 0;
    qint64 statedSamples = 0;
    // What the LAME-style extension tells: the samples in front of the sound (the encoder's own
    // delay) and after it; both 0 when the file has none.
    int encoderDelay = 0;
    int encoderPadding = 0;
    QByteArray encoder; // the extension's first four bytes ("LAME", "Lavc"); "" when none
};

// Samples every layer III decoder outputs before the first one of its input: a decoder that
// honours the LAME tag drops them with the encoder's delay, and a stream cut short loses as many
// at its end, which only the next frame would have brought out.
inline constexpr int mp3DecoderDelay = 529;

// One frame header as the stream's frames carry it.
struct MpegFrameHeader
{
    MpegAudioFormat::Version version = MpegAudioFormat::Version::Mpeg1;
    int layer = 0;
    int bitRate = 0; // kbit/s
    int sampleRate = 0;
    int channels = 0;
    int samples = 0; // per frame
    int length = 0;  // bytes, header included
    bool freeFormat = false;

    // Frames of one stream share these; the bit rate may change from frame to frame, but a free
    // format stream never leaves it.
    bool sameStream(const MpegFrameHeader& other) const
    {
        return version == other.version && layer == other.layer && sampleRate == other.sampleRate &&
               channels == other.channels && freeFormat == other.freeFormat;
    }
};

// The header of the frame that starts at `at`; nothing when the four bytes there are no frame
// header this reader accepts (free format and reserved values are not).
std::optional<MpegFrameHeader> mpegFrameHeaderAt(QByteArrayView bytes, qsizetype at);

// The first MPEG audio stream in bytes, after any ID3v2 tag: a frame counts only when the next
// one follows where its length says (or the bytes end there), so that a stray sync pattern in
// other data is not taken for audio. A cut last frame is not counted. Nothing when no stream of
// at least one whole frame is found. Reads each byte a bounded number of times, whatever it is,
// and past the stream's frame headers never more than a megabyte: the stream must start within
// the first megabyte after the tags, and a gap of damage longer than that ends it.
//
// A stream of free format (bit-rate index 0) is read when no other stream is found: its frame
// length is the distance between its first headers, and the next frame must follow there too.
//
// The length leaves out the encoder's delay and padding that an information frame ("Xing" or
// "Info") tells in its LAME-style extension, whichever encoder wrote it. When that frame (or a
// "VBRI" one) counts more frames than the bytes hold, the file was cut: the padding at its end went
// with them, and the decoder's delay of sound with it.
std::optional<MpegAudioFormat> readMpegAudioFormat(QByteArrayView bytes);

// Where what follows the ID3v2 tags at the start of bytes begins (0 when there is none); at most
// bytes.size(). A tag's size is four 7-bit bytes, and a footer adds ten.
qsizetype afterId3Tags(QByteArrayView bytes);
// The same as the tags state it: past bytes.size() when the last one runs past the end.
qint64 id3TagsEnd(QByteArrayView bytes);

// The length in bytes of the frame whose four header bytes start bytes; 0 when they are no frame
// header this reader accepts.
int mpegFrameLength(QByteArrayView bytes);

// "MPEG-2 layer III": the same in every language.
QString mpegStreamName(const MpegAudioFormat& format);

} // namespace ivr
