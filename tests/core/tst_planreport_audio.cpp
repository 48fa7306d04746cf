// How long a prompt plays, read from its frames: the preview shows it beside each copy.
#include "support/programfolder.h"
#include "voiceset/audioduration.h"

#include <QTest>
#include <QtEndian>

using namespace Qt::Literals::StringLiterals;
using namespace ivr;

namespace {

// One MPEG audio frame header (and zero bytes up to the frame's length). byte1 carries version
// and layer, byte2 bit rate, sample rate and padding.
QByteArray mpegFrame(uchar byte1, uchar byte2, int length)
{
    QByteArray frame(length, '\0');
    frame[0] = char(0xFF);
    frame[1] = char(byte1);
    frame[2] = char(byte2);
    frame[3] = char(0xC4);
    return frame;
}

QByteArray frames(uchar byte1, uchar byte2, int length, int count)
{
    QByteArray bytes;
    for (int i = 0; i < count; ++i)
        bytes += mpegFrame(byte1, byte2, length);
    return bytes;
}

QByteArray wave(quint32 byteRate, quint32 dataSize)
{
    QByteArray bytes("RIFF....WAVEfmt ");
    const auto append32 = [&](quint32 value) {
        char raw[4];
        qToLittleEndian(value, raw);
        bytes.append(raw, 4);
    };
    append32(16);
    bytes += QByteArray::fromHex("01000100"); // PCM, mono
    append32(byteRate / 2);                   // sample rate
    append32(byteRate);                       // byte rate
    bytes += QByteArray::fromHex("02001000"); // block align, 16 bits
    bytes += "data";
    append32(dataSize);
    return bytes + QByteArray(dataSize, '\0');
}

QByteArray id3Tag(int payload)
{
    QByteArray tag("ID3\x03\x00\x00", 6);
    tag += char((payload >> 21) & 0x7F);
    tag += char((payload >> 14) & 0x7F);
    tag += char((payload >> 7) & 0x7F);
    tag += char(payload & 0x7F);
    // A sync-like pattern inside the tag must not be taken for audio.
    return tag + QByteArray(payload, char(0xFF));
}

} // namespace

class TestAudioDuration : public QObject
{
    Q_OBJECT

private slots:
    void durations_data();
    void durations();
    void deliveredPrompt();
    void durationTexts_data();
    void durationTexts();
};

void TestAudioDuration::durations_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("milliseconds"); // -1: no duration

    // MPEG-2 layer III, 16 kbit/s, 16 kHz: 72-byte frames of 576 samples, 36 ms each.
    const QByteArray mpeg2 = frames(0xF3, 0x28, 72, 100);
    QTest::newRow("MPEG-2 layer III") << mpeg2 << qint64(3600);
    QTest::newRow("after an ID3v2 tag") << id3Tag(300) + mpeg2 << qint64(3600);
    QTest::newRow("junk before the first frame")
        << QByteArray("\xFF\x00junk", 6) + mpeg2 << qint64(3600);
    // MPEG-1 layer III, 128 kbit/s, 44.1 kHz: 417-byte frames of 1152 samples.
    // 10004.9 ms, rounded as the preview rounds it.
    QTest::newRow("MPEG-1 layer III") << frames(0xFB, 0x90, 417, 383) << qint64(10005);
    // MPEG-2 layer II, 16 kbit/s, 16 kHz: 144-byte frames of 1152 samples, 72 ms each; only
    // layer III halves the samples of MPEG-2.
    QTest::newRow("MPEG-2 layer II") << frames(0xF5, 0x28, 144, 100) << qint64(7200);
    QTest::newRow("a cut last frame is not counted")
        << mpeg2 + mpegFrame(0xF3, 0x28, 72).left(40) << qint64(3600);
    QTest::newRow("wave") << wave(16000, 24000) << qint64(1500);
    // Samples that happen to look like MPEG frames are still samples: 7200 bytes at 16000 a
    // second, not 100 frames of 36 ms.
    QTest::newRow("wave of PCM that looks like frames")
        << wave(16000, 0).chopped(4) + QByteArray("\x20\x1C\0\0", 4) + mpeg2 << qint64(450);
    QTest::newRow("empty") << QByteArray() << qint64(-1);
    QTest::newRow("text") << QByteArray("not a prompt at all") << qint64(-1);
    // Free format is read as the preview reads it (and warned about there): MPEG-2 at 22.05 kHz,
    // ten 72-byte frames of 576 samples.
    QTest::newRow("free-format bit rate") << frames(0xF3, 0x00, 72, 10) << qint64(261);
    // A chunk size that would wrap a 32-bit position back onto the same chunk: the reader must
    // stop at the end of the file instead of going round for ever.
    QTest::newRow("chunk size wrapping 32 bits")
        << QByteArray::fromHex("5249464600000000574156454a554e4bf8ffffff") << qint64(-1);
}

void TestAudioDuration::durations()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, milliseconds);
    const std::optional<qint64> duration = audioDurationMs(bytes);
    if (milliseconds < 0) {
        QVERIFY(!duration);
        return;
    }
    QVERIFY(duration);
    QCOMPARE(*duration, milliseconds);
}

void TestAudioDuration::deliveredPrompt()
{
    // welcome.mp3: 13032 bytes at 16 kbit/s play for 6.5 s (13032 * 8 / 16000).
    const QString path =
        QStringLiteral(IVR_SOURCE_DIR) + u"/data/libraries/Default/src/welcome.mp3"_s;
    const std::optional<qint64> duration = audioFileDurationMs(path);
    QVERIFY(duration);
    QVERIFY2(*duration > 6000 && *duration < 7000, qPrintable(QString::number(*duration)));
    QVERIFY(!audioFileDurationMs(path + u".missing"_s));
}

void TestAudioDuration::durationTexts_data()
{
    QTest::addColumn<qint64>("milliseconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << qint64(0) << u"0.0 s"_s;
    QTest::newRow("a short tone") << qint64(400) << u"0.4 s"_s;
    QTest::newRow("tenths rounded") << qint64(6549) << u"6.5 s"_s;
    QTest::newRow("just under a minute") << qint64(59949) << u"59.9 s"_s;
    QTest::newRow("a minute") << qint64(59950) << u"1:00"_s;
    QTest::newRow("minutes rounded to seconds") << qint64(750499) << u"12:30"_s;
}

void TestAudioDuration::durationTexts()
{
    QFETCH(qint64, milliseconds);
    QFETCH(QString, text);
    QCOMPARE(durationText(milliseconds), text);
}

QTEST_GUILESS_MAIN(TestAudioDuration)
#include "tst_planreport_audio.moc"
