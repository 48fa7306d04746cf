// What a prompt file holds, read from its bytes: format, duration and what is wrong with it.
#include "audio/promptaudio.h"
#include "audio/statedlength.h"
#include "support/audiofiles.h"
#include "support/programfolder.h"
#include "voiceset/audioduration.h"
#include "voiceset/promptdescription.h"

#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <limits>

using namespace Qt::Literals::StringLiterals;
using namespace ivr;
using namespace ivr::test;

Q_DECLARE_METATYPE(ivr::PromptAudio::Problem)

namespace {

// MPEG-2.5 layer III, 8 kHz, 32 kbit/s, mono: 288-byte frames of 576 samples (72 ms).
QByteArray telephony(int count)
{
    return mpegFrames(0xE3, 0x48, 0xC4, 288, count);
}

// An information frame as an encoder writes it first, with the LAME-style extension's delay and
// padding after the encoder's name; frameCount goes into the Xing fields when it is not 0.
QByteArray infoFrame(int delay, int padding, quint32 frameCount = 0,
                     const QByteArray& encoder = "LAME")
{
    QByteArray frame = telephony(1);
    const int xing = 4 + 9; // header and mono MPEG-2 side information
    frame.replace(xing, 4, "Info");
    if (frameCount != 0) {
        qToBigEndian(quint32(0x0F), frame.data() + xing + 4);
        qToBigEndian(frameCount, frame.data() + xing + 8);
    }
    frame.replace(xing + 120, encoder.size(), encoder);
    frame[xing + 120 + 21] = char(delay >> 4);
    frame[xing + 120 + 22] = char(((delay & 0x0F) << 4) | (padding >> 8));
    frame[xing + 120 + 23] = char(padding & 0xFF);
    return frame;
}

// count frames of free format: the header has no bit rate, so each frame is length bytes long, one
// more where paddedEvery says (every so many frames, 0 for none).
QByteArray freeFormat(uchar byte1, uchar byte2, int length, int count, int paddedEvery = 0)
{
    QByteArray bytes;
    for (int i = 0; i < count; ++i) {
        const bool padded = paddedEvery > 0 && i % paddedEvery == paddedEvery - 1;
        QByteArray frame = mpegFrames(byte1, byte2 | (padded ? 0x02 : 0), 0xC4, length + padded, 1);
        bytes += frame;
    }
    return bytes;
}

QByteArray flac()
{
    return QByteArray("fLaC\0\0\0\x22", 8) + QByteArray(34, '\x11');
}

// A FLAC file's marker and STREAMINFO block stating samples (of each channel) at rate.
QByteArray flacStating(quint32 rate, quint64 samples)
{
    QByteArray block(34, '\0');
    block[10] = char(rate >> 12);
    block[11] = char(rate >> 4);
    block[12] = char(((rate & 0x0F) << 4) | 0x01);     // then one channel less one
    block[13] = char(0xF0 | ((samples >> 32) & 0x0F)); // 16 bits less one, then the samples
    qToBigEndian(quint32(samples), block.data() + 14);
    return QByteArray("fLaC\x80\0\0\x22", 8) + block;
}

// A 16-bit mono AIFF file at rate stating frames sample frames and holding present of them.
QByteArray aiff(int rate, quint32 frames, int present)
{
    QByteArray comm("COMM\0\0\0\x12\0\x01", 10);
    char raw[4];
    qToBigEndian(frames, raw);
    comm.append(raw, 4);
    comm += QByteArray("\0\x10", 2);
    // The rate as an 80-bit extended float: 2^exponent times a mantissa whose top bit is set.
    int exponent = 0;
    while ((quint64(1) << (exponent + 1)) <= quint64(rate))
        ++exponent;
    char extended[10];
    qToBigEndian(quint16(16383 + exponent), extended);
    qToBigEndian(quint64(rate) << (63 - exponent), extended + 2);
    comm.append(extended, 10);
    QByteArray sound("SSND", 4);
    qToBigEndian(quint32(8 + frames * 2), raw);
    sound.append(raw, 4);
    sound += QByteArray(8, '\0') + QByteArray(present * 2, '\0');
    QByteArray form("FORM", 4);
    qToBigEndian(quint32(4 + comm.size() + 8 + frames * 2 + 8), raw);
    form.append(raw, 4);
    return form + "AIFF" + comm + sound;
}

QByteArray wave(int milliseconds)
{
    QByteArray bytes("RIFF\0\0\0\0WAVEfmt ", 16);
    const auto append32 = [&](quint32 value) {
        char raw[4];
        qToLittleEndian(value, raw);
        bytes.append(raw, 4);
    };
    append32(16);
    bytes += QByteArray::fromHex("010001004019000080320000020010006461746100000000");
    return bytes + QByteArray(milliseconds * 16, '\0');
}

// A VBRI information frame (as another encoder writes it first) counting frameCount frames.
QByteArray vbriFrame(quint32 frameCount)
{
    QByteArray frame = telephony(1);
    frame.replace(36, 4, "VBRI");
    qToBigEndian(frameCount, frame.data() + 50);
    return frame;
}

// A 16-bit mono PCM WAV file at 8 kHz whose data chunk states statedSize bytes and holds
// presentMs of them.
QByteArray statedWave(quint32 statedSize, int presentMs)
{
    QByteArray bytes = wave(0);
    qToLittleEndian(quint32(8000), bytes.data() + 24);  // sample rate
    qToLittleEndian(quint32(16000), bytes.data() + 28); // bytes a second
    qToLittleEndian(statedSize, bytes.data() + 40);
    return bytes + QByteArray(presentMs * 16, '\0');
}

// An Ogg page of one stream (no checksum: nothing here reads it). type: 2 first page, 4 last.
QByteArray oggPage(int type, qint64 granule, const QByteArray& body)
{
    QByteArray page("OggS\0", 5);
    page += char(type);
    char raw[8];
    qToLittleEndian(granule, raw);
    page.append(raw, 8);
    page += QByteArray("\x07\0\0\0", 4) + QByteArray(8, '\0'); // serial, sequence, checksum
    QByteArray lacing;
    for (qsizetype left = body.size(); left >= 0; left -= 255)
        lacing += char(qMin<qsizetype>(left, 255));
    return page + char(lacing.size()) + lacing + body;
}

// An Ogg stream of a codec's first packet and two pages of sound ending at granules half and
// whole; the last one marked as the end when ended.
QByteArray oggStream(const QByteArray& head, qint64 half, qint64 whole, bool ended = true)
{
    return oggPage(2, 0, head) + oggPage(0, half, QByteArray(300, 'a')) +
           oggPage(ended ? 4 : 0, whole, QByteArray(300, 'b'));
}

QByteArray vorbisHead(quint32 rate)
{
    QByteArray head("\x01vorbis\0\0\0\0\x01", 12);
    char raw[4];
    qToLittleEndian(rate, raw);
    return head + QByteArray(raw, 4) + QByteArray(14, '\0');
}

QByteArray opusHead(quint16 preSkip)
{
    QByteArray head("OpusHead\x01\x01", 10);
    char raw[2];
    qToLittleEndian(preSkip, raw);
    return head + QByteArray(raw, 2) + QByteArray("\x80\xBB\0\0\0\0\0", 7);
}

} // namespace

class TestPromptAudio : public QObject
{
    Q_OBJECT

private slots:
    void formats_data();
    void formats();
    void everyEncodersFiles_data();
    void everyEncodersFiles();
    void statedLengths_data();
    void statedLengths();
    void problems_data();
    void problems();
    void unreadableFile();
    void craftedBytesEnd();
};

void TestPromptAudio::formats_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("stream");
    QTest::addColumn<int>("sampleRate");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("bitRate");
    QTest::addColumn<qint64>("durationMs");

    QTest::newRow("telephony MPEG-2.5")
        << telephony(100) << u"MPEG-2.5 layer III"_s << 8000 << 1 << 32 << qint64(7200);
    // MPEG-1 layer III, 128 kbit/s, 44.1 kHz, joint stereo: 417-byte frames of 1152 samples.
    QTest::newRow("MPEG-1 stereo") << mpegFrames(0xFB, 0x90, 0x44, 417, 383)
                                   << u"MPEG-1 layer III"_s << 44100 << 2 << 128 << qint64(10005);
    // MPEG-2 layer III, 16 kbit/s, 16 kHz, mono: 72-byte frames of 576 samples.
    QTest::newRow("MPEG-2 after an ID3v2 tag")
        << QByteArray("ID3\x03\x00\x00\x00\x00\x01\x00", 10) + QByteArray(128, char(0xFF)) +
               mpegFrames(0xF3, 0x28, 0xC4, 72, 50)
        << u"MPEG-2 layer III"_s << 16000 << 1 << 16 << qint64(1800);
    QTest::newRow("bit rate changing frame by frame")
        << telephony(10) + mpegFrames(0xE3, 0x88, 0xC4, 576, 10) << u"MPEG-2.5 layer III"_s << 8000
        << 1 << 48 << qint64(1440);
    QTest::newRow("encoder delay and padding told by the LAME tag")
        << infoFrame(1105, 1199) + telephony(100) << u"MPEG-2.5 layer III"_s << 8000 << 1 << 32
        << qint64((57600 - 2304) / 8);
    QTest::newRow("cut last frame and a trailing tag")
        << telephony(20) + telephony(1).left(60) + QByteArray("TAG") + QByteArray(125, 'x')
        << u"MPEG-2.5 layer III"_s << 8000 << 1 << 32 << qint64(1440);
    QTest::newRow("damage in the middle is skipped")
        << telephony(10) + QByteArray("\xFF\xE3garbage", 9) + telephony(10)
        << u"MPEG-2.5 layer III"_s << 8000 << 1 << 32 << qint64(1440);
    // MPEG-1 layer II, 80 kbit/s, 32 kHz: 360-byte frames of 1152 samples (36 ms).
    QTest::newRow("layer II") << mpegFrames(0xFD, 0x58, 0xC4, 360, 10) << u"MPEG-1 layer II"_s
                              << 32000 << 1 << 80 << qint64(360);
}

void TestPromptAudio::formats()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, stream);
    QFETCH(int, sampleRate);
    QFETCH(int, channels);
    QFETCH(int, bitRate);
    QFETCH(qint64, durationMs);
    const std::optional<MpegAudioFormat> format = readMpegAudioFormat(bytes);
    QVERIFY(format);
    QCOMPARE(mpegStreamName(*format), stream);
    QCOMPARE(format->sampleRate, sampleRate);
    QCOMPARE(format->channels, channels);
    QCOMPARE(format->bitRate, bitRate);
    QCOMPARE(format->durationMs, durationMs);
}

// Files as other encoders and tools leave them, crafted so that their true decoded length is known:
// the frames' samples without the encoder's delay and padding.
void TestPromptAudio::everyEncodersFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<PromptAudio::Problem>("problem");
    QTest::addColumn<QString>("otherFormat");
    QTest::addColumn<QString>("stream"); // "" when no MPEG audio is found
    QTest::addColumn<int>("sampleRate");
    QTest::addColumn<int>("bitRate");
    QTest::addColumn<qint64>("trueMs");

    using P = PromptAudio::Problem;
    const QString mpeg25 = u"MPEG-2.5 layer III"_s;
    // 100 frames of 576 samples at 8 kHz: 7200 ms before delay and padding.
    QTest::newRow("LAME tag") << infoFrame(576, 960, 100, "LAME3.100") + telephony(100) << P::None
                              << QString() << mpeg25 << 8000 << 32
                              << qint64((57600 - 576 - 960) / 8);
    QTest::newRow("ffmpeg's Lavc tag")
        << infoFrame(576, 960, 100, "Lavc58.134") + telephony(100) << P::None << QString() << mpeg25
        << 8000 << 32 << qint64((57600 - 576 - 960) / 8);
    QTest::newRow("ffmpeg's Lavf tag")
        << infoFrame(1105, 1199, 0, "Lavf") + telephony(100) << P::None << QString() << mpeg25
        << 8000 << 32 << qint64((57600 - 1105 - 1199) / 8);
    QTest::newRow("Info frame without an extension")
        << infoFrame(576, 960, 100, "") + telephony(100) << P::None << QString() << mpeg25 << 8000
        << 32 << qint64(7200);
    // Cut to half after the encoder counted 200 frames: the padding went with the end, and the
    // decoder's delay of sound with it.
    QTest::newRow("Info count past a cut end")
        << infoFrame(576, 1264, 200, "LAME3.100") + telephony(100) << P::None << QString() << mpeg25
        << 8000 << 32 << qint64((57600 - 576 - 529) / 8);
    QTest::newRow("Info count at the end")
        << infoFrame(576, 1264, 100, "LAME3.100") + telephony(100) << P::None << QString() << mpeg25
        << 8000 << 32 << qint64((57600 - 576 - 1264) / 8);
    // Free format MPEG-1 layer III at 44.1 kHz, 500-byte frames (153 kbit/s), every third one
    // padded: 90 frames of 1152 samples.
    QTest::newRow("free format MPEG-1")
        << freeFormat(0xFB, 0x00, 500, 90, 3) << P::FreeFormat << QString() << u"MPEG-1 layer III"_s
        << 44100 << 153 << qint64(90 * 1152 * 1000 / 44100);
    // Free format MPEG-2.5 at 8 kHz, 100-byte frames (11 kbit/s), after a tag and some junk.
    QTest::newRow("free format after a tag and junk")
        << id3v2Tag(40) + QByteArray("\xFF\xE3\x08\xC4junk", 8) + freeFormat(0xE3, 0x08, 100, 50)
        << P::FreeFormat << QString() << mpeg25 << 8000 << 11 << qint64(50 * 72);
    QTest::newRow("free format with damage in the middle")
        << freeFormat(0xE3, 0x08, 100, 20) + QByteArray("\xFF\xE3garbage", 9) +
               freeFormat(0xE3, 0x08, 100, 20)
        << P::FreeFormat << QString() << mpeg25 << 8000 << 11 << qint64(40 * 72);
    QTest::newRow("free format of two frames")
        << freeFormat(0xE3, 0x08, 100, 2) << P::FreeFormat << QString() << mpeg25 << 8000 << 11
        << qint64(2 * 72);
    QTest::newRow("MP3 inside a WAV file")
        << mpegWave(infoFrame(576, 960, 50, "LAME3.100") + telephony(50)) << P::MpegInWave
        << u"WAV"_s << mpeg25 << 8000 << 32 << qint64((28800 - 576 - 960) / 8);
    QTest::newRow("FLAC behind an ID3v2 tag")
        << id3v2Tag(300) + flac() << P::NotMpeg << u"FLAC"_s << QString() << 0 << 0 << qint64(-1);
    QTest::newRow("Ogg behind an ID3v2 tag")
        << id3v2Tag(20) + QByteArray("OggS\0\x02", 6) << P::NotMpeg << u"Ogg"_s << QString() << 0
        << 0 << qint64(-1);
    QTest::newRow("WAV behind two ID3v2 tags")
        << id3v2Tag(10) + id3v2Tag(10) + wave(300) << P::NotMpeg << u"WAV"_s << QString() << 0 << 0
        << qint64(-1);
}

void TestPromptAudio::everyEncodersFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(PromptAudio::Problem, problem);
    QFETCH(QString, otherFormat);
    QFETCH(QString, stream);
    QFETCH(int, sampleRate);
    QFETCH(int, bitRate);
    QFETCH(qint64, trueMs);
    const PromptAudio audio = checkPromptAudio(bytes);
    QCOMPARE(audio.problem, problem);
    QCOMPARE(audio.otherFormat, otherFormat);
    QCOMPARE(audio.format.has_value(), !stream.isEmpty());
    if (!audio.format)
        return;
    QCOMPARE(mpegStreamName(*audio.format), stream);
    QCOMPARE(audio.format->sampleRate, sampleRate);
    QCOMPARE(audio.format->channels, 1);
    QCOMPARE(audio.format->bitRate, bitRate);
    QVERIFY2(qAbs(audio.format->durationMs - trueMs) <= 50,
             qPrintable(u"%1 ms, not %2 ms"_s.arg(audio.format->durationMs).arg(trueMs)));

    // The plan, the set's comparison, prompt info and the preview tell the reader's length.
    QCOMPARE(audioDurationMs(bytes), std::optional<qint64>(audio.format->durationMs));
    const TemporaryProgramFolder folder(ProgramData::Installed);
    folder.writeFile(u"prompt.mp3"_s, bytes);
    const QString path = folder.filePath(u"prompt.mp3"_s);
    QCOMPARE(audioFileDurationMs(path), std::optional<qint64>(audio.format->durationMs));
    QCOMPARE(describePromptFile(folder.installation(), path, u"prompt.mp3"_s).durationMs,
             std::optional<qint64>(audio.format->durationMs));
}

// What a file says of its own length against what it holds: a file cut short or overwritten is
// told from one whose encoder simply said nothing.
void TestPromptAudio::statedLengths_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("read"); // false: no length can be told
    QTest::addColumn<qint64>("presentMs");
    QTest::addColumn<qint64>("statedMs"); // -1: the file states none
    QTest::addColumn<bool>("cut");

    // 100 frames of 576 samples at 8 kHz are 7200 ms.
    QTest::newRow("Info count at the end")
        << infoFrame(576, 1264, 100, "LAME3.100") + telephony(100) << true
        << qint64((57600 - 576 - 1264) / 8) << qint64((57600 - 576 - 1264) / 8) << false;
    // 56495 samples are 7061.875 ms.
    QTest::newRow("Info count past a cut end")
        << infoFrame(576, 1264, 200, "LAME3.100") + telephony(100) << true << qint64(7062)
        << qint64((115200 - 576 - 1264) / 8) << true;
    QTest::newRow("Info count past the end by one frame, the last one lost")
        << infoFrame(576, 0, 101, "LAME3.100") + telephony(100) << true << qint64(7062)
        << qint64((58176 - 576) / 8) << true;
    QTest::newRow("last frame cut in half")
        << infoFrame(576, 0, 100, "LAME3.100") + telephony(100).chopped(100) << true
        << qint64((57024 - 576 - 529 + 4) / 8) << qint64((57600 - 576) / 8) << true;
    QTest::newRow("Info count past the end by two frames")
        << infoFrame(576, 0, 102, "LAME3.100") + telephony(100) << true << qint64(7062)
        << qint64((58752 - 576) / 8) << true;
    QTest::newRow("Info frame without a count")
        << infoFrame(576, 960, 0, "LAME3.100") + telephony(100) << true
        << qint64((57600 - 576 - 960) / 8) << qint64(-1) << false;
    QTest::newRow("VBRI count past a cut end")
        << vbriFrame(150) + telephony(100) << true << qint64(7200) << qint64(10800) << true;
    QTest::newRow("VBRI count at the end")
        << vbriFrame(100) + telephony(100) << true << qint64(7200) << qint64(7200) << false;
    QTest::newRow("ID3v2 tag running past the end")
        << QByteArray("ID3\x03\x00\x00\x00\x00\x10\x00", 10) + QByteArray(500, '\0') << true
        << qint64(0) << qint64(-1) << true;
    QTest::newRow("plain frames") << telephony(10) << true << qint64(720) << qint64(-1) << false;
    // 8 kHz 16-bit mono: 16 bytes a millisecond.
    QTest::newRow("WAV whole") << statedWave(16 * 1500, 1500) << true << qint64(1500)
                               << qint64(1500) << false;
    QTest::newRow("WAV cut short")
        << statedWave(16 * 6000, 2700) << true << qint64(2700) << qint64(6000) << true;
    QTest::newRow("WAV short of one sample")
        << statedWave(16 * 1500, 1500).chopped(2) << true << qint64(1499) << qint64(1500) << true;
    QTest::newRow("WAV one byte short")
        << statedWave(16 * 1500, 1500).chopped(1) << true << qint64(1499) << qint64(1500) << true;
    QTest::newRow("WAV short of less than a sample")
        << statedWave(16 * 1500 + 1, 1500) << true << qint64(1500) << qint64(1500) << false;
    // A chunk of odd size before the sound is followed by a byte of padding.
    QTest::newRow("WAV with an odd chunk before its sound")
        << statedWave(16 * 1500, 1500).insert(36, QByteArray("LIST\x03\0\0\0abc\0", 12)) << true
        << qint64(1500) << qint64(1500) << false;
    QTest::newRow("WAV of a recorder that never finished")
        << statedWave(0xFFFFFFFF, 800) << true << qint64(800) << qint64(-1) << false;
    QTest::newRow("WAV stating no size")
        << statedWave(0, 800) << true << qint64(800) << qint64(-1) << false;
    QTest::newRow("Ogg Vorbis whole") << oggStream(vorbisHead(44100), 44100, 88200) << true
                                      << qint64(2000) << qint64(2000) << false;
    QTest::newRow("Ogg Vorbis without its last page")
        << oggStream(vorbisHead(44100), 44100, 88200).chopped(27 + 2 + 300) << true << qint64(1000)
        << qint64(-1) << true;
    QTest::newRow("Ogg Vorbis with its last page cut")
        << oggStream(vorbisHead(44100), 44100, 88200).chopped(100) << true << qint64(1000)
        << qint64(-1) << true;
    QTest::newRow("Ogg Vorbis never ended") << oggStream(vorbisHead(44100), 44100, 88200, false)
                                            << true << qint64(2000) << qint64(-1) << true;
    // Granules are whatever the file says: scaling the largest to milliseconds must not overflow.
    QTest::newRow("Ogg Vorbis at the largest granule")
        << oggStream(vorbisHead(1), 1, std::numeric_limits<qint64>::max()) << true
        << std::numeric_limits<qint64>::max() << std::numeric_limits<qint64>::max() << false;
    QTest::newRow("Ogg Vorbis at a granule past a year of milliseconds")
        << oggStream(vorbisHead(44100), 44100, qint64(1) << 60) << true
        << qint64((qint64(1) << 60) / 44100 * 1000 + (qint64(1) << 60) % 44100 * 1000 / 44100)
        << qint64((qint64(1) << 60) / 44100 * 1000 + (qint64(1) << 60) % 44100 * 1000 / 44100)
        << false;
    QTest::newRow("Opus whole, less its pre-skip")
        << oggStream(opusHead(312), 48312, 96312) << true << qint64(2000) << qint64(2000) << false;
    QTest::newRow("Opus without its last page")
        << oggStream(opusHead(312), 48312, 96312).chopped(27 + 2 + 300) << true << qint64(1000)
        << qint64(-1) << true;
    QTest::newRow("Ogg of another codec") << oggStream("\x7F"
                                                       "FLAC",
                                                       10, 20)
                                          << false << qint64(0) << qint64(-1) << false;
    QTest::newRow("FLAC") << flacStating(44100, 88200) << true << qint64(2000) << qint64(2000)
                          << false;
    QTest::newRow("FLAC stating no length")
        << flacStating(44100, 0) << false << qint64(0) << qint64(-1) << false;
    QTest::newRow("AIFF whole") << aiff(8000, 12000, 12000) << true << qint64(1500) << qint64(1500)
                                << false;
    QTest::newRow("AIFF one byte short")
        << aiff(8000, 12000, 12000).chopped(1) << true << qint64(1499) << qint64(1500) << true;
    QTest::newRow("text") << QByteArray("not a prompt") << false << qint64(0) << qint64(-1)
                          << false;
}

void TestPromptAudio::statedLengths()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, read);
    QFETCH(qint64, presentMs);
    QFETCH(qint64, statedMs);
    QFETCH(bool, cut);
    const std::optional<StatedLength> length = readStatedLength(bytes);
    QCOMPARE(length.has_value(), read);
    if (!length)
        return;
    QCOMPARE(length->presentMs, presentMs);
    QCOMPARE(length->statedMs.value_or(-1), statedMs);
    QCOMPARE(length->cut, cut);
}

void TestPromptAudio::problems_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<PromptAudio::Problem>("problem");
    QTest::addColumn<QString>("otherFormat");

    using P = PromptAudio::Problem;
    QTest::newRow("MP3") << telephony(3) << P::None << QString();
    QTest::newRow("renamed WAV") << wave(500) << P::NotMpeg << u"WAV"_s;
    QTest::newRow("FLAC") << QByteArray("fLaC\0\0\0\x22", 8) << P::NotMpeg << u"FLAC"_s;
    QTest::newRow("text") << QByteArray("Welcome to our company.\n") << P::NotMpeg << QString();
    QTest::newRow("empty") << QByteArray() << P::NoAudio << QString();
    QTest::newRow("only a tag") << QByteArray("ID3\x03\x00\x00\x00\x00\x00\x10", 10) +
                                       QByteArray(16, '\0')
                                << P::NoAudio << QString();
    QTest::newRow("one cut frame") << telephony(1).left(100) << P::NotMpeg << QString();
    QTest::newRow("a lone sync pattern in text")
        << QByteArray("text \xFF\xE3\x48\xC4 more text", 19) << P::NotMpeg << QString();
    QTest::newRow("layer II") << mpegFrames(0xFD, 0x58, 0xC4, 360, 2) << P::NotLayerThree
                              << QString();
}

void TestPromptAudio::problems()
{
    QFETCH(QByteArray, bytes);
    QFETCH(PromptAudio::Problem, problem);
    QFETCH(QString, otherFormat);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"prompt.mp3"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    const PromptAudio audio = checkPromptFile(path);
    QCOMPARE(audio.problem, problem);
    QCOMPARE(audio.otherFormat, otherFormat);
    QCOMPARE(audio.format.has_value(), problem == PromptAudio::Problem::None ||
                                           problem == PromptAudio::Problem::NotLayerThree);
}

void TestPromptAudio::unreadableFile()
{
    QTemporaryDir dir;
    QCOMPARE(checkPromptFile(dir.filePath(u"missing.mp3"_s)).problem,
             PromptAudio::Problem::Unreadable);
    // A folder is no regular file: refused without being opened, as a FIFO or a device is
    // (tst_boundedreading holds every reader to that under a watchdog).
    QCOMPARE(checkPromptFile(dir.path()).problem, PromptAudio::Problem::NotRegular);
}

void TestPromptAudio::craftedBytesEnd()
{
    // Headers every seven bytes whose frames never end where another begins, and sync runs:
    // the reader must end and find nothing whole.
    QByteArray bytes;
    for (int i = 0; i < 20000; ++i)
        bytes += QByteArray("\xFF\xFB\xE0\x00xyz", 7);
    QVERIFY(!readMpegAudioFormat(bytes));
    QVERIFY(!readMpegAudioFormat(QByteArray(100000, char(0xFF))));
    QVERIFY(!readMpegAudioFormat(QByteArray("ID3\x03\x00\x00\x7F\x7F\x7F\x7F", 10)));
}

QTEST_GUILESS_MAIN(TestPromptAudio)
#include "tst_promptaudio.moc"
