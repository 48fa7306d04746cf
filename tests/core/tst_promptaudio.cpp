// What a prompt file holds, read from its bytes: format, duration and what is wrong with it.
#include "audio/promptaudio.h"

#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

using namespace Qt::Literals::StringLiterals;
using namespace ivr;

Q_DECLARE_METATYPE(ivr::PromptAudio::Problem)

namespace {

// count frames with the given second to fourth header bytes, each padded with zeros to length.
QByteArray frames(uchar byte1, uchar byte2, uchar byte3, int length, int count)
{
    QByteArray frame(length, '\0');
    frame[0] = char(0xFF);
    frame[1] = char(byte1);
    frame[2] = char(byte2);
    frame[3] = char(byte3);
    return frame.repeated(count);
}

// MPEG-2.5 layer III, 8 kHz, 32 kbit/s, mono: 288-byte frames of 576 samples (72 ms).
QByteArray telephony(int count)
{
    return frames(0xE3, 0x48, 0xC4, 288, count);
}

// An information frame as an encoder writes it first, with the LAME tag's delay and padding.
QByteArray infoFrame(int delay, int padding)
{
    QByteArray frame = telephony(1);
    const int xing = 4 + 9; // header and mono MPEG-2 side information
    frame.replace(xing, 4, "Info");
    frame.replace(xing + 120, 4, "LAME");
    frame[xing + 120 + 21] = char(delay >> 4);
    frame[xing + 120 + 22] = char(((delay & 0x0F) << 4) | (padding >> 8));
    frame[xing + 120 + 23] = char(padding & 0xFF);
    return frame;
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

} // namespace

class TestPromptAudio : public QObject
{
    Q_OBJECT

private slots:
    void formats_data();
    void formats();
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
    QTest::newRow("MPEG-1 stereo") << frames(0xFB, 0x90, 0x44, 417, 383) << u"MPEG-1 layer III"_s
                                   << 44100 << 2 << 128 << qint64(10005);
    // MPEG-2 layer III, 16 kbit/s, 16 kHz, mono: 72-byte frames of 576 samples.
    QTest::newRow("MPEG-2 after an ID3v2 tag")
        << QByteArray("ID3\x03\x00\x00\x00\x00\x01\x00", 10) + QByteArray(128, char(0xFF)) +
               frames(0xF3, 0x28, 0xC4, 72, 50)
        << u"MPEG-2 layer III"_s << 16000 << 1 << 16 << qint64(1800);
    QTest::newRow("bit rate changing frame by frame")
        << telephony(10) + frames(0xE3, 0x88, 0xC4, 576, 10) << u"MPEG-2.5 layer III"_s << 8000 << 1
        << 48 << qint64(1440);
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
    QTest::newRow("layer II") << frames(0xFD, 0x58, 0xC4, 360, 10) << u"MPEG-1 layer II"_s << 32000
                              << 1 << 80 << qint64(360);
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
    QTest::newRow("layer II") << frames(0xFD, 0x58, 0xC4, 360, 2) << P::NotLayerThree << QString();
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
    QCOMPARE(checkPromptFile(dir.path()).problem, PromptAudio::Problem::Unreadable);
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
