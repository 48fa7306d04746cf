// ivrdesk-cli prompt info: a prompt's kind, format, length and warning on one line, as the
// preview's Content column tells them.
#include "support/audiofiles.h"
#include "support/clirun.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace ivr;
using namespace ivr::test;

namespace {

// The test macros return on failure, so this must be a void function. They leave the helper alone:
// the calling test is marked as failed but runs on. The file is closed on return, before the
// executable opens it.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// MPEG-2.5 layer III, 8 kHz, 32 kbit/s, mono: 288-byte frames of 576 samples (72 ms).
QByteArray telephony(int count)
{
    // The length grows with the count: 10 frames last 720 ms, 20 last 1440 ms and 100 last 7200
    // ms, which are the values the expected lines hold.
    return mpegFrames(0xE3, 0x48, 0xC4, 288, count);
}

} // namespace

// Each test writes its files into a temporary folder, runs the executable on them and compares
// whole lines, so a changed word, tab or rounding shows up as a failure.
class TestCliPromptInfo : public QObject
{
    Q_OBJECT

private slots:
    void oneLinePerFile_data();
    void oneLinePerFile();
    void manyFilesInTheirOrder();
    void interfaceLanguage();
    void usage();
};

// A line has six fields with tabs between them: kind, format, sample rate, channels, bit rate and
// length. A field that cannot be told is "-". The warning is a seventh field, present only when
// there is something to warn of.
void TestCliPromptInfo::oneLinePerFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes"); // "-" for no file at all
    QTest::addColumn<QString>("line");

    QTest::newRow("MP3") << u"welcome.mp3"_s << telephony(100)
                         << u"MPEG\tMPEG-2.5 layer III\t8000 Hz\tmono\t32 kbit/s\t7200 ms"_s;
    // An MPEG-1 layer III frame holds 1152 samples: 383 × 1152 / 44100 is 10.0049 s, so the
    // expected 10005 ms also shows that the length is rounded and not cut.
    QTest::newRow("stereo MPEG-1")
        << u"music.mp3"_s << mpegFrames(0xFB, 0x90, 0x44, 417, 383)
        << u"MPEG\tMPEG-1 layer III\t44100 Hz\tstereo\t128 kbit/s\t10005 ms"_s;
    // 100-byte frames at 8 kHz: 11 kbit/s.
    QTest::newRow("free format")
        << u"free.mp3"_s << mpegFrames(0xE3, 0x08, 0xC4, 100, 50)
        << u"MPEG\tMPEG-2.5 layer III\t8000 Hz\tmono\t11 kbit/s\t3600 ms\t\"free.mp3\" is MP3 of "
           u"free format, without a bit rate in its frames: the exchange may not play it."_s;
    // The kind names the container, while the other fields describe the MPEG audio inside: 50
    // frames of 72 ms are 3600 ms.
    QTest::newRow("MP3 inside a WAV file")
        << u"inside.wav"_s << mpegWave(telephony(50))
        << u"WAV\tMPEG-2.5 layer III\t8000 Hz\tmono\t32 kbit/s\t3600 ms\t\"inside.wav\" is a WAV "
           u"file that holds MPEG audio, not an MP3 file: the exchange may not play it."_s;
    // The length is told although the format fields are not: those are filled for MPEG audio
    // alone.
    QTest::newRow("PCM WAV") << u"tone.wav"_s << toneWave(8000, 1, 300)
                             << u"WAV\t-\t-\t-\t-\t300 ms\t\"tone.wav\" is not MPEG audio but WAV: "
                                u"the exchange may play silence or noise."_s;
    // STREAMINFO: 44.1 kHz (0x0AC44), 88200 samples (0x15888): 2 s stated.
    QTest::newRow("FLAC behind an ID3v2 tag")
        << u"tagged.flac"_s
        << id3v2Tag(64) + QByteArray("fLaC\x80\0\0\x22", 8) + QByteArray(10, '\0') +
               QByteArray::fromHex("0AC440F000015888") + QByteArray(16, '\0')
        << u"FLAC\t-\t-\t-\t-\t2000 ms\t\"tagged.flac\" is not MPEG audio but FLAC: the "
           u"exchange may play silence or noise."_s;
    // The name ends in .mp3, yet the kind is "-": the content decides, not the extension.
    QTest::newRow("text") << u"notes.mp3"_s << QByteArray("Press one.\n")
                          << u"-\t-\t-\t-\t-\t-\t\"notes.mp3\" is not MPEG audio: the exchange may "
                             u"play silence or noise."_s;
    // An empty file has a warning of its own instead of the one for content that is not MPEG
    // audio.
    QTest::newRow("empty") << u"empty.mp3"_s << QByteArray()
                           << u"-\t-\t-\t-\t-\t-\t\"empty.mp3\" holds no audio: callers hear "
                              u"nothing."_s;
}

// A warning belongs to the line and is no error: the exit code stays 0 and the error output empty
// in each row. The warnings quote the file name without its folder, so the random temporary path
// does not matter.
void TestCliPromptInfo::oneLinePerFile()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, line);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    writeBytes(path, bytes);
    const CliResult result = runCli({u"prompt"_s, u"info"_s, path});
    QCOMPARE(result.err, QString());
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.outLines(), QStringList{line});
}

// Lines in the order of the files; one that cannot be read has its line and fails the run.
void TestCliPromptInfo::manyFilesInTheirOrder()
{
    QTemporaryDir dir;
    writeBytes(dir.filePath(u"a.mp3"_s), telephony(10));
    writeBytes(dir.filePath(u"b.mp3"_s), telephony(20));
    // The files are given against their alphabetical order and with different lengths, so sorted
    // output would be noticed. The missing file stands in the middle to show that the run goes on
    // after it.
    const CliResult result = runCli({u"prompt"_s, u"info"_s, dir.filePath(u"b.mp3"_s),
                                     dir.filePath(u"gone.mp3"_s), dir.filePath(u"a.mp3"_s)});
    QCOMPARE(result.exitCode, 1);
    // The parentheses around the list are needed: the preprocessor would take the commas between
    // the braces as separators of macro arguments.
    QCOMPARE(result.outLines(),
             (QStringList{u"MPEG\tMPEG-2.5 layer III\t8000 Hz\tmono\t32 kbit/s\t1440 ms"_s,
                          u"-\t-\t-\t-\t-\t-\t\"gone.mp3\" cannot be read."_s,
                          u"MPEG\tMPEG-2.5 layer III\t8000 Hz\tmono\t32 kbit/s\t720 ms"_s}));
}

// The words come from the language files, as in the preview.
void TestCliPromptInfo::interfaceLanguage()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"free.mp3"_s);
    writeBytes(path, mpegFrames(0xE3, 0x08, 0xC4, 100, 50));
    // The same bytes as in the free format row, so the two lines can be compared: the channel word
    // and the warning are translated, while the kind, format, numbers and units stay. The bit rate
    // is 800 bits in 72 ms, about 11 kbit/s.
    const CliResult result = runCli({u"--codepage"_s, u"936"_s, u"prompt"_s, u"info"_s, path});
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.outLines(),
             QStringList{u"MPEG\tMPEG-2.5 layer III\t8000 Hz\t单声道\t11 kbit/s\t3600 ms\t"
                         u"“free.mp3”是自由格式的 MP3，帧中没有比特率：交换机可能无法播放。"_s});
}

// No file at all is a usage error with exit code 2, unlike the 1 for a file that cannot be read.
// Help that was asked for is a success and goes to the standard output.
void TestCliPromptInfo::usage()
{
    CliResult result = runCli({u"prompt"_s, u"info"_s});
    QCOMPARE(result.exitCode, 2);
    QVERIFY2(result.err.contains(u"prompt info needs at least one file"_s), qPrintable(result.err));
    result = runCli({u"--help"_s});
    QCOMPARE(result.exitCode, 0);
    QVERIFY2(result.out.contains(u"prompt info FILE..."_s), qPrintable(result.out));
}

QTEST_GUILESS_MAIN(TestCliPromptInfo)
#include "tst_cli_promptinfo.moc"
