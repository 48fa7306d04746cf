// Prompts made at test time: WAV and MP3 converted to mono MP3, text spoken in three voices, and
// what is left behind when the input is bad or the writer is killed.
#include "audio/audiotools.h"
#include "audio/conversiontexts.h"
#include "audio/mp3encoder.h"
#include "audio/mp3encoding.h"
#include "audio/promptaudio.h"
#include "audio/promptconversion.h"
#include "audio/speech.h"
#include "settings/error.h"
#include "settings/language.h"
#include "support/audiofiles.h"
#include "support/clirun.h"
#include "support/gstreamerfiles.h"
#include "support/programfolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace ivr;
using namespace ivr::test;

// Makes the enum known to Qt's meta-type system, through which a data table hands a column of it
// to QFETCH; encodedFilesAsTheyAreKept_data has such a column.
Q_DECLARE_METATYPE(ivr::PromptAudio::Problem)

namespace {

// Replaces what the file held, since WriteOnly truncates. A failed check here marks the running
// test as failed but returns only from this helper, so the caller still runs on. The bytes are on
// disk when it returns, because the QFile closes as it leaves scope.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Every file below folder with the hash of its content.
QMap<QString, QByteArray> folderHashes(const QString& folder)
{
    // A sorted map keyed by relative path, so that two snapshots of a folder compare equal
    // whatever order the iterator finds the files in.
    QMap<QString, QByteArray> hashes;
    // Hidden and system files are included, so that a temporary file left behind shows up as a
    // difference even if its name hides it.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        // A file that cannot be opened keeps its entry under this marker. Dropping it would make a
        // leftover file that is locked look like no file at all.
        QByteArray hash = "unreadable";
        if (file.open(QIODevice::ReadOnly))
            hash = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
        hashes.insert(QDir(folder).relativeFilePath(path), hash);
    }
    return hashes;
}

// An MP3 from the source tree, for tests that need one they did not make. It serves only as input;
// output goes to a temporary folder.
const QString deliveredWelcome =
    QStringLiteral(IVR_SOURCE_DIR) + u"/data/libraries/Default/src/welcome.mp3"_s;

} // namespace

// Qt Test runs the private slots in turn, and calls a slot once for each row that the slot of the
// same name ending in _data added. Every test makes its own temporary folder, so rows share no
// files. The usual course is to generate a tone of known length, convert it through the function
// or the command line, and read the result back with checkPromptFile. Tests of refusals compare
// folderHashes from before and after instead, which catches new, changed and removed files in one
// comparison.
class TestPromptConversion : public QObject
{
    Q_OBJECT

private slots:
    void convertsToTheAskedFormat_data();
    void convertsToTheAskedFormat();
    void keepsTheWholeInput_data();
    void keepsTheWholeInput();
    void damagedInputIsReported_data();
    void damagedInputIsReported();
    void speaksInEachVoice_data();
    void speaksInEachVoice();
    void badInputLeavesNothing_data();
    void badInputLeavesNothing();
    void encodedFilesAsTheyAreKept_data();
    void encodedFilesAsTheyAreKept();
    void refusedEncodings_data();
    void refusedEncodings();
    void everyAcceptedSettingIsHonoured_data();
    void everyAcceptedSettingIsHonoured();
    void refusedSettings_data();
    void refusedSettings();
    void encoderChangeIsRefused();
    void folderConversionReplacesNothing();
    void cliVerbs();
    void killedConversionLeavesOldOrNew();
    void failureTextsAreTheLanguageFiles();
};

void TestPromptConversion::convertsToTheAskedFormat_data()
{
    QTest::addColumn<QByteArray>("input"); // empty: the delivered welcome.mp3
    QTest::addColumn<qint64>("sourceMs");
    QTest::addColumn<int>("sampleRate");
    QTest::addColumn<int>("bitRate");

    QTest::newRow("stereo WAV at telephone quality")
        << toneWave(44100, 2, 2300) << qint64(2300) << 8000 << 32;
    QTest::newRow("mono WAV at 16 kHz") << toneWave(22050, 1, 777) << qint64(777) << 16000 << 24;
    QTest::newRow("short WAV") << toneWave(8000, 1, 150) << qint64(150) << 8000 << 8;
    // The empty input selects the delivered file, and -1 only holds the place of its length, which
    // the test measures before it converts.
    QTest::newRow("MP3 re-encoded") << QByteArray() << qint64(-1) << 8000 << 32;
}

void TestPromptConversion::convertsToTheAskedFormat()
{
    QFETCH(QByteArray, input);
    QFETCH(qint64, sourceMs);
    QFETCH(int, sampleRate);
    QFETCH(int, bitRate);
    QTemporaryDir dir;
    QString source = deliveredWelcome;
    if (!input.isEmpty()) {
        source = dir.filePath(u"recording.wav"_s);
        writeBytes(source, input);
    } else {
        // No length is known in advance for this file, so the reader's own measure of the source
        // becomes what the output is compared with.
        sourceMs = checkPromptFile(source).format->durationMs;
    }
    const QString output = dir.filePath(u"recording.mp3"_s);
    // A refusal is thrown as Error. Nothing catches it here, so it fails the row.
    convertToMp3(source, output, {sampleRate, bitRate});

    const PromptAudio audio = checkPromptFile(output);
    // Compared before format is used: QCOMPARE leaves the test on a mismatch, so the lines below
    // dereference the optional only for a file without a problem.
    QCOMPARE(audio.problem, PromptAudio::Problem::None);
    QCOMPARE(audio.format->layer, 3);
    QCOMPARE(audio.format->sampleRate, sampleRate);
    QCOMPARE(audio.format->channels, 1);
    QCOMPARE(audio.format->bitRate, bitRate);
    // At 8 kHz a frame is 576 samples or 72 ms, so 50 ms is less than one frame. A length counted
    // in whole frames could miss it: 2300 ms are 18400 samples, which is 31.94 frames, and the
    // encoder's delay comes on top.
    QVERIFY2(qAbs(audio.format->durationMs - sourceMs) <= 50,
             qPrintable(u"%1 ms from %2 ms"_s.arg(audio.format->durationMs).arg(sourceMs)));
    // Nothing else is left in the folder: no temporary file.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(),
             input.isEmpty() ? 1 : 2);
}

// Each kind of input ends where it ended: no tail lost to the decoder, the resampler or the
// encoder, through the CLI with nothing on stderr.
void TestPromptConversion::keepsTheWholeInput_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("chain"); // GStreamer elements; empty: made by this program
    QTest::addColumn<int>("sampleRate");
    QTest::addColumn<int>("milliseconds");
    QTest::newRow("WAV") << u"in.wav"_s << QStringList() << 22050 << 2350;
    QTest::newRow("FLAC") << u"in.flac"_s << QStringList{u"flacenc"_s} << 44100 << 2350;
    QTest::newRow("MP3 at 16 kHz") << u"in.mp3"_s << QStringList() << 16000 << 2350;
    QTest::newRow("MP3 at 8 kHz") << u"in.mp3"_s << QStringList() << 8000 << 2350;
    QTest::newRow("Ogg Vorbis") << u"in.ogg"_s << QStringList{u"vorbisenc"_s, u"oggmux"_s} << 44100
                                << 2350;
    QTest::newRow("Opus") << u"in.opus"_s << QStringList{u"opusenc"_s, u"oggmux"_s} << 48000
                          << 2350;
}

void TestPromptConversion::keepsTheWholeInput()
{
    QFETCH(QString, name);
    QFETCH(QStringList, chain);
    QFETCH(int, sampleRate);
    QFETCH(int, milliseconds);
    QTemporaryDir dir;
    const QString source = dir.filePath(name);
    // The name's ending decides how the input is made: a WAV directly, an MP3 with the program's
    // own encoder, and the rest with the GStreamer chain of the row.
    if (name.endsWith(u".wav"_s)) {
        writeBytes(source, toneWave(sampleRate, 1, milliseconds));
    } else if (name.endsWith(u".mp3"_s)) {
        // Ours, with the encoder's delay in its tag, so that its decoded length is the tone's.
        const QByteArray wave = toneWave(sampleRate, 1, milliseconds);
        encodePcmToMp3(wave.mid(44), sampleRate, source, Mp3Encoding{sampleRate, 32});
        // Checks the input itself first, so that a wrong length made here is not taken for a loss
        // in the conversion below.
        QVERIFY(qAbs(checkPromptFile(source).format->durationMs - milliseconds) <= 20);
    } else {
        // Returns the name of an element that is not installed, or an empty string. A missing
        // plugin skips the row, since it says nothing about the conversion.
        const QString missing = gstreamerTone(source, chain, sampleRate, milliseconds);
        if (!missing.isEmpty())
            QSKIP(qPrintable(u"the GStreamer element %1 is not installed"_s.arg(missing)));
        // A check that fails inside a helper returns only from that helper, so the failure has to
        // be asked for here before a broken input is converted.
        if (QTest::currentTestFailed())
            return;
    }
    const QString output = dir.filePath(u"out.mp3"_s);
    const CliResult result = runCli({u"prompt"_s, u"convert"_s, source, output});
    // Compared before the exit code, so that a failing run shows its message and not just a
    // number.
    QCOMPARE(result.err, QString());
    QCOMPARE(result.exitCode, 0);
    const PromptAudio audio = checkPromptFile(output);
    QCOMPARE(audio.problem, PromptAudio::Problem::None);
    // Tighter than the 50 ms used elsewhere: at the default 8 kHz even a third of a 72 ms frame
    // lost at the end would be noticed.
    QVERIFY2(qAbs(audio.format->durationMs - milliseconds) <= 20,
             qPrintable(u"%1 ms from %2 ms"_s.arg(audio.format->durationMs).arg(milliseconds)));
}

// An input that ends before its container says it does is refused with how much of it could
// be read, before or after decoding; nothing is written and the CLI fails.
void TestPromptConversion::damagedInputIsReported_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("chain"); // GStreamer elements; empty: made by this program
    QTest::addColumn<int>("sampleRate");
    // cut, overwritten, last page, tag; or "less N": the last N bytes are gone
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("told");
    // The rows expect one of two wordings. FLAC, WAV and MP3 with an information frame state a
    // length, so the message sets it against what was held; the Ogg files and the overlong tag are
    // only told to be cut short.
    const QString ofSix = u" is damaged: it states 6000.000 ms of sound but holds "_s;
    const QString cutShort = u" is damaged: it is cut short, and only "_s;
    const QStringList vorbis{u"vorbisenc"_s, u"oggmux"_s};
    const QStringList opus{u"opusenc"_s, u"oggmux"_s};
    QTest::newRow("FLAC cut short")
        << u"in.flac"_s << QStringList{u"flacenc"_s} << 44100 << u"cut"_s << ofSix;
    // The file keeps its size here, so the size alone cannot give the damage away; it has to show
    // in the content.
    QTest::newRow("FLAC overwritten in the middle")
        << u"in.flac"_s << QStringList{u"flacenc"_s} << 44100 << u"overwritten"_s << ofSix;
    // Less than a tenth of a second: 300 bytes of a 6 s FLAC file hold a few milliseconds.
    QTest::newRow("FLAC missing its last milliseconds")
        << u"in.flac"_s << QStringList{u"flacenc"_s} << 44100 << u"less 300"_s << ofSix;
    // 45% of 6 s of 8 kHz 16-bit sound after a 44-byte header: 43175 bytes of it, 21587 samples.
    QTest::newRow("WAV cut short") << u"in.wav"_s << QStringList() << 8000 << u"cut"_s
                                   << ofSix + u"2698.375 ms, 3301.625 ms less"_s;
    // The last sample loses one of its two bytes and no longer counts: 95999 bytes hold 47999
    // whole samples, and 47999 / 8 is 5999.875 ms.
    QTest::newRow("WAV one byte short") << u"in.wav"_s << QStringList() << 8000 << u"less 1"_s
                                        << ofSix + u"5999.875 ms, 0.125 ms less"_s;
    QTest::newRow("MP3 cut short, its Info frame counting more")
        << u"in.mp3"_s << QStringList() << 8000 << u"cut"_s << ofSix;
    // 288 bytes: one frame of 576 samples at 8 kHz and 32 kbit/s.
    QTest::newRow("MP3 missing its last frame")
        << u"in.mp3"_s << QStringList() << 8000 << u"less 288"_s << ofSix;
    QTest::newRow("MP3 behind an ID3v2 tag longer than the file")
        << u"in.mp3"_s << QStringList() << 8000 << u"tag"_s << cutShort + u"0.000 ms of it"_s;
    QTest::newRow("Ogg Vorbis cut short") << u"in.ogg"_s << vorbis << 44100 << u"cut"_s << cutShort;
    QTest::newRow("Ogg Vorbis without its last page")
        << u"in.ogg"_s << vorbis << 44100 << u"last page"_s << cutShort;
    QTest::newRow("Opus cut short") << u"in.opus"_s << opus << 48000 << u"cut"_s << cutShort;
    QTest::newRow("Opus without its last page")
        << u"in.opus"_s << opus << 48000 << u"last page"_s << cutShort;
}

void TestPromptConversion::damagedInputIsReported()
{
    QFETCH(QString, name);
    QFETCH(QStringList, chain);
    QFETCH(int, sampleRate);
    QFETCH(QString, damage);
    QFETCH(QString, told);
    QTemporaryDir dir;
    const QString source = dir.filePath(name);
    // Every input is made whole and 6 s long first, the length the expected messages state, and
    // damaged afterwards.
    if (name.endsWith(u".wav"_s)) {
        writeBytes(source, toneWave(sampleRate, 1, 6000));
    } else if (name.endsWith(u".mp3"_s)) {
        // Ours: its information frame counts the frames it wrote.
        encodePcmToMp3(toneWave(sampleRate, 1, 6000).mid(44), sampleRate, source,
                       Mp3Encoding{sampleRate, 32});
    } else {
        const QString missing = gstreamerTone(source, chain, sampleRate, 6000);
        if (!missing.isEmpty())
            QSKIP(qPrintable(u"the GStreamer element %1 is not installed"_s.arg(missing)));
        // Without this the code below would go on to damage a file that was never made properly.
        if (QTest::currentTestFailed())
            return;
    }
    // ReadWrite keeps the content, which WriteOnly would have truncated.
    QFile file(source);
    QVERIFY(file.open(QIODevice::ReadWrite));
    if (damage == u"overwritten"_s) {
        // Overwrites a tenth of the file from 45% on, so the header before it and the end after it
        // stay as they were.
        QVERIFY(file.seek(file.size() * 45 / 100));
        QVERIFY(file.write(QByteArray(int(file.size() / 10), '\xa5')) > 0);
    } else if (damage == u"last page"_s) {
        // Every Ogg page begins with these four letters, so cutting at their last occurrence
        // removes exactly the last page, and with it the mark that ends the stream. What remains
        // ends on a page boundary, with no half page to give the cut away.
        const QByteArray bytes = file.readAll();
        // Greater than zero, and not merely found: at position 0 the only page would be the last
        // one, and the cut would leave an empty file.
        QVERIFY(bytes.lastIndexOf("OggS") > 0);
        QVERIFY(file.resize(bytes.lastIndexOf("OggS")));
    } else if (damage == u"tag"_s) {
        // A tag that says it is longer than the file: the audio after it went.
        const QByteArray bytes = file.readAll();
        // Reading moved the position to the end, and resize leaves it to the caller to move it
        // back. Writing on from there would put a gap before the tag.
        QVERIFY(file.resize(0) && file.seek(0));
        // The length 10 is given because the literal contains zero bytes, at which the constructor
        // would otherwise stop. The size bytes of an ID3v2 tag carry seven bits each, so these
        // four state 268435455 bytes, far more than the file has.
        QVERIFY(file.write(QByteArray("ID3\x03\x00\x00\x00\x7F\x7F\x7F", 10)) == 10);
        QVERIFY(file.write(bytes) == bytes.size());
    } else if (damage.startsWith(u"less "_s)) {
        // The number follows the five characters of the keyword and its space: "less 300" gives
        // 300.
        QVERIFY(file.resize(file.size() - damage.mid(5).toInt()));
    } else {
        QVERIFY(file.resize(file.size() * 45 / 100));
    }
    // Brings buffered writes to disk before the hashes are taken and before the converter, and
    // later another process, opens the file.
    file.close();
    const QString output = dir.filePath(u"out.mp3"_s);
    // Holds only the damaged input, so the comparison at the end shows both that no output or
    // temporary file came and that the input was not touched.
    const auto before = folderHashes(dir.path());
    try {
        convertToMp3(source, output, Mp3Encoding{});
        // Reached only if nothing was thrown. QFAIL records the failure and returns, so it does
        // not end up in the handler below.
        QFAIL("a damaged input was converted");
    } catch (const Error& error) {
        QVERIFY2(error.description().startsWith(u'"' + source + u'"') &&
                     error.description().contains(told),
                 qPrintable(error.description()));
    }
    // The same input once more through the program, which has to turn the exception into exit code
    // 1 and the same wording on stderr.
    const CliResult result = runCli({u"prompt"_s, u"convert"_s, source, output});
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(result.err.contains(told), qPrintable(result.err));
    QVERIFY(!QFileInfo::exists(output));
    QCOMPARE(folderHashes(dir.path()), before);
}

void TestPromptConversion::speaksInEachVoice_data()
{
    QTest::addColumn<SpeechVoice>("voice");
    QTest::addColumn<QString>("text");
    QTest::newRow("English") << SpeechVoice::English << u"Welcome. Press one for sales."_s;
    QTest::newRow("Mandarin") << SpeechVoice::Mandarin << u"欢迎致电，请按一号键。"_s;
    QTest::newRow("Cantonese") << SpeechVoice::Cantonese << u"歡迎致電，請按一號鍵。"_s;
}

void TestPromptConversion::speaksInEachVoice()
{
    QFETCH(SpeechVoice, voice);
    QFETCH(QString, text);
    const SpeechAudio speech = synthesizeSpeech(text, voice);
    // Checked first because the next line divides by it.
    QVERIFY(speech.sampleRate > 0);
    // The sound is 16-bit mono, two bytes a sample: 32000 bytes at 16000 Hz would be 16000
    // samples, or 1000 ms.
    const qint64 spokenMs = speech.pcm.size() / 2 * 1000 / speech.sampleRate;
    // Only a lower bound, as the exact length depends on the voice. It tells a spoken sentence
    // from a result that is all but empty.
    QVERIFY2(spokenMs > 700, qPrintable(QString::number(spokenMs)));

    QTemporaryDir dir;
    const QString output = dir.filePath(u"placeholder.mp3"_s);
    // Speech takes the same encoder as recordings do, but is handed over as samples, without a WAV
    // file in between.
    encodePcmToMp3(speech.pcm, speech.sampleRate, output, Mp3Encoding{});
    const PromptAudio audio = checkPromptFile(output);
    QCOMPARE(audio.problem, PromptAudio::Problem::None);
    QCOMPARE(audio.format->sampleRate, 8000);
    QCOMPARE(audio.format->channels, 1);
    QVERIFY(qAbs(audio.format->durationMs - spokenMs) <= 50);
}

void TestPromptConversion::badInputLeavesNothing_data()
{
    QTest::addColumn<QByteArray>("input"); // written as input.wav; "-" for no file at all
    QTest::addColumn<QString>("fragment");
    // A missing file has a message of its own. The other rows only ask that the message names the
    // input, since its reason may come from the decoder.
    QTest::newRow("missing") << QByteArray("-") << u"is not a file"_s;
    QTest::newRow("text") << QByteArray("This is no recording.\n") << u"input.wav"_s;
    QTest::newRow("empty") << QByteArray() << u"input.wav"_s;
    // 30 of the 44 header bytes, so the file begins like a WAV but ends before any sound.
    QTest::newRow("truncated WAV header") << toneWave(8000, 1, 500).left(30) << u"input.wav"_s;
}

void TestPromptConversion::badInputLeavesNothing()
{
    QFETCH(QByteArray, input);
    QFETCH(QString, fragment);
    QTemporaryDir dir;
    const QString source = dir.filePath(u"input.wav"_s);
    // An empty input is still written, as a file of no bytes; only the dash leaves the file out.
    if (input != "-")
        writeBytes(source, input);
    const QString output = dir.filePath(u"old.mp3"_s);
    // The output exists beforehand, so the test also shows that a failed conversion leaves the old
    // prompt's content alone.
    writeBytes(output, "the old prompt");
    const auto before = folderHashes(dir.path());
    try {
        convertToMp3(source, output, Mp3Encoding{});
        QFAIL("a bad input was converted");
    } catch (const Error& error) {
        QVERIFY2(error.description().contains(fragment), qPrintable(error.description()));
    }
    QCOMPARE(folderHashes(dir.path()), before);
}

// A prompt the encoder made, then handled as other tools and people do: its tag rewritten by
// another encoder's muxer, cut short, wrapped in WAV, tagged. The reader tells kind, format and
// the length a decoder plays.
void TestPromptConversion::encodedFilesAsTheyAreKept_data()
{
    QTest::addColumn<QString>("handling");
    QTest::addColumn<PromptAudio::Problem>("problem");
    using P = PromptAudio::Problem;
    QTest::newRow("as written") << u"none"_s << P::None;
    QTest::newRow("tag of another encoder") << u"lavc"_s << P::None;
    QTest::newRow("cut to half") << u"cut"_s << P::None;
    QTest::newRow("inside a WAV file") << u"wave"_s << P::MpegInWave;
    QTest::newRow("behind an ID3v2 tag") << u"id3"_s << P::None;
}

void TestPromptConversion::encodedFilesAsTheyAreKept()
{
    QFETCH(QString, handling);
    QFETCH(PromptAudio::Problem, problem);
    QTemporaryDir dir;
    const QString source = dir.filePath(u"recording.wav"_s);
    writeBytes(source, toneWave(8000, 1, 3000));
    const QString output = dir.filePath(u"recording.mp3"_s);
    convertToMp3(source, output, Mp3Encoding{});
    QFile file(output);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray mp3 = file.readAll();

    // The encoder's delay, from the tag it wrote, for the length of a file cut short.
    const qsizetype tag = mp3.indexOf("LAME");
    // The tag sits inside the first frame, behind the frame's header, so it cannot be at position
    // 0.
    QVERIFY(tag > 0);
    // The delay is a 12-bit number that starts 21 bytes after the encoder's name: all of the first
    // byte and the upper half of the second. Bytes 24 05 in hexadecimal give 240, which is 576
    // samples. The casts matter because a signed char of 80 or more would be extended with its
    // sign.
    const int delay = (uchar(mp3[tag + 21]) << 4) | (uchar(mp3[tag + 22]) >> 4);
    QVERIFY(delay > 0);
    // What a decoder should play, in every case but the cut one: rewriting the tag, wrapping the
    // file or putting a tag before it takes no sound away.
    qint64 trueMs = 3000;
    if (handling == u"lavc"_s) {
        // Nine bytes replace nine, so the delay and padding keep their place behind the name. The
        // length must still come out at 3000 ms, which it does only if the reader uses those
        // fields for another encoder's tag too.
        mp3.replace(tag, 9, "Lavc58.13");
    } else if (handling == u"cut"_s) {
        // The information frame, then half of the audio frames.
        QList<qsizetype> frameStarts;
        for (qsizetype at = 0; at < mp3.size(); at += mpegFrameLength(mp3.sliced(at))) {
            // A length of zero would keep the loop at the same position for ever, so it is checked
            // before the step is taken.
            QVERIFY(mpegFrameLength(mp3.sliced(at)) > 0);
            frameStarts << at;
        }
        // The first start is the information frame, hence the minus one. With 45 starts, kept is
        // 22, and cutting at start 23 leaves the information frame and 22 audio frames of 72 ms
        // each.
        const qsizetype kept = (frameStarts.size() - 1) / 2;
        mp3.truncate(frameStarts[kept + 1]);
        // What is left decodes without the padding, and without the decoder's own delay of
        // sound, which only the frame after the last one would have brought out.
        trueMs = (kept * 576 - delay - mp3DecoderDelay) * 1000 / 8000;
    } else if (handling == u"wave"_s) {
        mp3 = mpegWave(mp3);
    } else if (handling == u"id3"_s) {
        mp3 = id3v2Tag(500) + mp3;
    }

    const PromptAudio audio = checkPromptAudio(mp3);
    QCOMPARE(audio.problem, problem);
    // Asked for even when there is a problem: MP3 data inside a WAV file is reported as such, yet
    // its format is still told.
    QVERIFY(audio.format);
    // 8 kHz exists only in MPEG-2.5, so the sample rate settles the name.
    QCOMPARE(mpegStreamName(*audio.format), u"MPEG-2.5 layer III"_s);
    QCOMPARE(audio.format->sampleRate, 8000);
    QCOMPARE(audio.format->channels, 1);
    QCOMPARE(audio.format->bitRate, 32);
    QVERIFY2(qAbs(audio.format->durationMs - trueMs) <= 50,
             qPrintable(u"%1 ms, not %2 ms"_s.arg(audio.format->durationMs).arg(trueMs)));
}

void TestPromptConversion::refusedEncodings_data()
{
    QTest::addColumn<int>("sampleRate");
    QTest::addColumn<int>("bitRate");
    // The three rows fail for different reasons: a rate MP3 does not have, a bit rate above the 64
    // kbit/s that 8 kHz goes up to, and one below the 32 kbit/s that 44.1 kHz starts at.
    QTest::newRow("no MP3 rate") << 9600 << 32;
    QTest::newRow("too high for 8 kHz") << 8000 << 128;
    QTest::newRow("too low for 44.1 kHz") << 44100 << 8;
}

void TestPromptConversion::refusedEncodings()
{
    QFETCH(int, sampleRate);
    QFETCH(int, bitRate);
    const Mp3Encoding encoding{sampleRate, bitRate};
    // The encoding gives the refusal itself, before any file is involved; the conversion below
    // must then act on it.
    QVERIFY(encoding.problem());
    QTemporaryDir dir;
    QVERIFY_THROWS_EXCEPTION(Error,
                             convertToMp3(deliveredWelcome, dir.filePath(u"out.mp3"_s), encoding));
    // The source lies outside this folder, so the folder has to be as empty as it was made.
    QVERIFY(QDir(dir.path()).isEmpty());
}

// Every pair the settings take is what the prompt is made with: the encoder never picks another
// sample rate for the bit rate.
void TestPromptConversion::everyAcceptedSettingIsHonoured_data()
{
    QTest::addColumn<int>("sampleRate");
    QTest::addColumn<int>("bitRate");
    // The rows come from the lists the program itself offers, so a pair added there is tested
    // without a change here.
    for (int sampleRate : mp3SampleRates()) {
        for (int bitRate : mp3BitRates(sampleRate)) {
            QTest::addRow("%d Hz at %d kbit/s", sampleRate, bitRate) << sampleRate << bitRate;
        }
    }
}

void TestPromptConversion::everyAcceptedSettingIsHonoured()
{
    QFETCH(int, sampleRate);
    QFETCH(int, bitRate);
    const TemporaryProgramFolder folder;
    // The pair goes through the settings file and not straight into an Mp3Encoding, so that
    // reading it is tested along with encoding it.
    folder.writeFile(
        u"config/config.ini"_s,
        u"[Prompt]\r\nSampleRate=%1\r\nBitRate=%2\r\n"_s.arg(sampleRate).arg(bitRate).toLatin1());
    const Mp3Encoding encoding = promptEncoding(folder.installation());
    QCOMPARE(encoding.sampleRate, sampleRate);
    QCOMPARE(encoding.bitRate, bitRate);

    const QString source = folder.filePath(u"recording.wav"_s);
    // Stereo at 44.1 kHz, so each row mixes down to mono and each row with another sample rate
    // resamples as well.
    writeBytes(source, toneWave(44100, 2, 500));
    const QString output = folder.filePath(u"recording.mp3"_s);
    try {
        convertToMp3(source, output, encoding);
    } catch (const Error& error) {
        // Caught only to put the reason into the test's output.
        QFAIL(qPrintable(error.description()));
    }
    const PromptAudio audio = checkPromptFile(output);
    QCOMPARE(audio.problem, PromptAudio::Problem::None);
    QCOMPARE(audio.format->sampleRate, sampleRate);
    QCOMPARE(audio.format->channels, 1);
    QCOMPARE(audio.format->bitRate, bitRate);
    QVERIFY2(qAbs(audio.format->durationMs - 500) <= 50,
             qPrintable(QString::number(audio.format->durationMs)));
}

// A setting the encoder cannot honour is refused where it is read, with every pair that works;
// a missing one is the default. Nothing is written either way by a refused conversion.
void TestPromptConversion::refusedSettings_data()
{
    QTest::addColumn<QByteArray>("prompt"); // the [Prompt] section's lines
    QTest::addColumn<bool>("refused");
    QTest::newRow("bit rate too high for 8 kHz")
        << QByteArray("SampleRate=8000\r\nBitRate=128") << true;
    QTest::newRow("no MP3 sample rate") << QByteArray("SampleRate=9000\r\nBitRate=32") << true;
    QTest::newRow("zero") << QByteArray("SampleRate=0\r\nBitRate=32") << true;
    QTest::newRow("no number") << QByteArray("SampleRate=abc\r\nBitRate=32") << true;
    // A key that is present without a value is refused, unlike a key that is missing, which takes
    // the default.
    QTest::newRow("empty") << QByteArray("SampleRate=\r\nBitRate=32") << true;
    QTest::newRow("empty bit rate") << QByteArray("SampleRate=8000\r\nBitRate=") << true;
    QTest::newRow("too low for 48 kHz") << QByteArray("SampleRate=48000\r\nBitRate=8") << true;
    // MPEG-2 has 144 kbit/s, but the encoder makes 160 of it.
    QTest::newRow("144 kbit/s at 24 kHz") << QByteArray("SampleRate=24000\r\nBitRate=144") << true;
    QTest::newRow("missing: the default") << QByteArray() << false;
}

void TestPromptConversion::refusedSettings()
{
    QFETCH(QByteArray, prompt);
    QFETCH(bool, refused);
    const TemporaryProgramFolder folder(ProgramData::Installed);
    folder.writeFile(u"config/config.ini"_s, "[Prompt]\r\n" + prompt + "\r\n");
    // The message gives the path with the platform's separators, so the expected path needs them
    // too.
    const QString settingsPath = QDir::toNativeSeparators(folder.filePath(u"config/config.ini"_s));
    if (!refused) {
        const Mp3Encoding encoding = promptEncoding(folder.installation());
        QCOMPARE(encoding.sampleRate, 8000);
        QCOMPARE(encoding.bitRate, 32);
        // The default has nothing to refuse, so the conversion below is only for the rows with a
        // bad setting.
        return;
    }
    try {
        promptEncoding(folder.installation());
        QFAIL("a setting the encoder cannot honour was taken");
    } catch (const Error& error) {
        QVERIFY2(error.description().contains(settingsPath), qPrintable(error.description()));
        // The message has to list the pairs that work, so that the reader can correct the file
        // from it.
        QVERIFY2(error.description().contains(mp3EncodingChoices()),
                 qPrintable(error.description()));
    }

    QTemporaryDir dir;
    const QString wave = dir.filePath(u"in.wav"_s);
    writeBytes(wave, toneWave(8000, 1, 300));
    const auto before = folderHashes(dir.path());
    // Run at the folder with the bad settings, so the program reads those and not its usual ones.
    // The recording is a good one, which leaves the settings as the reason for the failure.
    const CliResult result =
        runCliAt(folder.path(), {u"prompt"_s, u"convert"_s, wave, dir.filePath(u"out.mp3"_s)});
    QCOMPARE(result.exitCode, 1);
    // Only the beginning of the list is compared. It is written out here, so a change in the
    // offered rates shows up, which a comparison with mp3EncodingChoices() would not notice.
    QVERIFY2(result.err.contains(u"8000, 11025, 12000 Hz: 8, 16, 24, 32, 40, 48, 56, 64 kbit/s; "
                                 u"16000, 22050, 24000 Hz: 8, 16"_s),
             qPrintable(result.err));
    QCOMPARE(folderHashes(dir.path()), before);
}

// Should the encoder make another encoding than asked, as it makes 160 kbit/s of 144 at 24 kHz,
// nothing is written.
void TestPromptConversion::encoderChangeIsRefused()
{
    QTemporaryDir dir;
    const QString wave = dir.filePath(u"in.wav"_s);
    writeBytes(wave, toneWave(24000, 1, 300));
    const QString output = dir.filePath(u"out.mp3"_s);
    // Past the settings' own check, straight to the encoder.
    const AudioFailure failure =
        audioTools().convertToMp3(wave, output, Mp3Encoding{24000, 144}, ExistingFile::Keep);
    // This call returns its failure instead of throwing it. It must be there before the next line
    // dereferences it.
    QVERIFY(failure);
    // The encoding that was made comes first, then the one asked for.
    QCOMPARE(*failure, conversiontext::encodedOtherwise(output, 24000, 160, 24000, 144));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"in.wav"_s});
}

// A folder of recordings converted at once: each recording without its MP3 gets one; an MP3 that
// is there already, a recording's or another's, is never replaced; cancelling stops before a file.
void TestPromptConversion::folderConversionReplacesNothing()
{
    QTemporaryDir dir;
    writeBytes(dir.filePath(u"a.wav"_s), toneWave(16000, 1, 400));
    writeBytes(dir.filePath(u"b.wav"_s), toneWave(8000, 2, 400));
    writeBytes(dir.filePath(u"kept.wav"_s), toneWave(8000, 1, 400));
    writeBytes(dir.filePath(u"kept.mp3"_s), "the real recording");
    writeBytes(dir.filePath(u"notes.txt"_s), "not audio");
    // kept.wav is passed over because kept.mp3 is there, and notes.txt because it is no recording.
    // The order matters too, as the cancelling below counts on a.wav being first.
    QCOMPARE(filesToConvert(dir.path()),
             (QStringList{dir.filePath(u"a.wav"_s), dir.filePath(u"b.wav"_s)}));

    // Cancelled before the second file: only the first is converted.
    QStringList offered;
    // The function is asked before each file and goes on while it returns true. For index 0 of 2
    // it does, and a.wav is converted; for index 1 it does not, so b.wav has been offered but is
    // left alone.
    FolderConversion result = convertFiles(filesToConvert(dir.path()), dir.path(), Mp3Encoding{},
                                           [&](int index, int count, const QString& name) {
                                               offered << name;
                                               return index < 1 && count == 2;
                                           });
    QVERIFY(result.cancelled);
    QCOMPARE(result.converted, 1);
    QCOMPARE(offered, (QStringList{u"a.wav"_s, u"b.wav"_s}));
    QCOMPARE(checkPromptFile(dir.filePath(u"a.mp3"_s)).problem, PromptAudio::Problem::None);
    QVERIFY(!QFileInfo::exists(dir.filePath(u"b.mp3"_s)));

    const auto before = folderHashes(dir.path());
    // The list is made anew, and now a.mp3 exists, so only b.wav is left to convert. An empty
    // function means that nobody is asked.
    result = convertFiles(filesToConvert(dir.path()), dir.path(), Mp3Encoding{}, {});
    QVERIFY(!result.cancelled);
    QCOMPARE(result.converted, 1);
    QCOMPARE(result.failures, QList<LanguageText>());
    auto after = folderHashes(dir.path());
    // Taking the one expected file out of the new snapshot must give the old one exactly, which
    // also proves that a.mp3 and kept.mp3 kept their content.
    QVERIFY(after.remove(u"b.mp3"_s) == 1);
    QCOMPARE(after, before);
    QCOMPARE(checkPromptFile(dir.filePath(u"b.mp3"_s)).format->channels, 1);

    // A single conversion picks a free name beside an MP3 of the same name.
    QCOMPARE(unusedConvertedPath(dir.filePath(u"kept.wav"_s), dir.path()),
             dir.filePath(u"kept-2.mp3"_s));
    // Only the base name of the source counts, not its folder, and a name that is free is used
    // without a number.
    QCOMPARE(unusedConvertedPath(u"/elsewhere/new.flac"_s, dir.path()), dir.filePath(u"new.mp3"_s));
}

void TestPromptConversion::cliVerbs()
{
    QTemporaryDir dir;
    const QString wave = dir.filePath(u"in.wav"_s);
    writeBytes(wave, toneWave(16000, 1, 1000));
    const QString out = dir.filePath(u"out.mp3"_s);

    CliResult result = runCli({u"prompt"_s, u"convert"_s, wave, out});
    QCOMPARE(result.err, QString());
    QCOMPARE(result.exitCode, 0);
    // No rate is given on the command line, so this is the default.
    QCOMPARE(checkPromptFile(out).format->sampleRate, 8000);

    result = runCli(
        {u"prompt"_s, u"speak"_s, u"--lang"_s, u"yue"_s, u"你好"_s, dir.filePath(u"spoken.mp3"_s)});
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(checkPromptFile(dir.filePath(u"spoken.mp3"_s)).problem, PromptAudio::Problem::None);

    // Taken after the successful runs, so it contains out.mp3 and spoken.mp3; none of the failing
    // calls below may change them or add a file.
    const auto before = folderHashes(dir.path());
    // Exit code 1 stands for work that failed, such as a missing source, a folder as source or
    // blank text. Code 2 stands for a command line that is itself wrong: an output that is not
    // named .mp3, or an unknown language.
    result = runCli({u"prompt"_s, u"convert"_s, dir.filePath(u"gone.wav"_s), out});
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(result.err.contains(u"gone.wav"_s), qPrintable(result.err));
    result = runCli({u"prompt"_s, u"convert"_s, dir.path(), dir.filePath(u"new.mp3"_s)});
    QCOMPARE(result.exitCode, 1);
    result = runCli({u"prompt"_s, u"convert"_s, wave, dir.filePath(u"out.wav"_s)});
    QCOMPARE(result.exitCode, 2);
    // The output is a file that exists, so a refusal that came too late would show in the hashes.
    result = runCli({u"prompt"_s, u"speak"_s, u"--lang"_s, u"fr"_s, u"Bonjour"_s, out});
    QCOMPARE(result.exitCode, 2);
    result = runCli({u"prompt"_s, u"speak"_s, u"  "_s, dir.filePath(u"blank.mp3"_s)});
    QCOMPARE(result.exitCode, 1);
    QCOMPARE(folderHashes(dir.path()), before);
}

void TestPromptConversion::killedConversionLeavesOldOrNew()
{
    QTemporaryDir dir;
    const QString wave = dir.filePath(u"long.wav"_s);
    // Twenty seconds in stereo give the conversion enough work for a kill to fall into the middle
    // of it.
    writeBytes(wave, toneWave(44100, 2, 20000));
    const QString out = dir.filePath(u"prompt.mp3"_s);
    writeBytes(out, "the old prompt");
    const QByteArray waveHash = folderHashes(dir.path()).value(u"long.wav"_s);

    int sawOld = 0;
    int sawNew = 0;
    for (int round = 0; round < 8; ++round) {
        QProcess process;
        process.setProcessEnvironment(cliEnvironment());
        process.start(QStringLiteral(IVR_CLI_EXECUTABLE), {u"prompt"_s, u"convert"_s, wave, out});
        QVERIFY(process.waitForStarted());
        // From 20 to 399 ms, drawn anew each round, so the kills fall at different stages of the
        // work.
        QTest::qWait(QRandomGenerator::global()->bounded(20, 400));
        process.kill();
        // The process has to be gone before the folder is looked at, or it could still change the
        // files.
        process.waitForFinished();

        const QStringList files = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        // The killed process had no chance to tidy up, so this also requires that a half-written
        // file is not left under a name of its own.
        QCOMPARE(files, (QStringList{u"long.wav"_s, u"prompt.mp3"_s}));
        QCOMPARE(folderHashes(dir.path()).value(u"long.wav"_s), waveHash);
        QFile file(out);
        QVERIFY(file.open(QIODevice::ReadOnly));
        if (file.readAll() == "the old prompt") {
            ++sawOld;
            // The kill came before the new file took the old one's place, and there is nothing
            // more to check. Any other content has to be a complete MP3 of the full length.
            continue;
        }
        const PromptAudio audio = checkPromptFile(out);
        QCOMPARE(audio.problem, PromptAudio::Problem::None);
        QVERIFY(qAbs(audio.format->durationMs - 20000) <= 50);
        ++sawNew;
        // Puts the old content back, so that the next round can again tell old from new.
        writeBytes(out, "the old prompt");
    }
    // Only printed: how many rounds end either way depends on the speed of the machine, so no
    // count can be required.
    qInfo("old %d times, new %d times", sawOld, sawNew);
}

// The command line prints a failure's English wording; the windows take it from the language
// files. Both say the same in English, and each language file has its own wording.
void TestPromptConversion::failureTextsAreTheLanguageFiles()
{
    using namespace conversiontext;
    // The file need not exist, as the texts are only put together and compared.
    const QString file = u"/recordings/a.wav"_s;
    // Each text carries its section, its key, its English wording and the values to fill in. A
    // text added to conversiontext has to be added here to be checked against the language files.
    const QList<LanguageText> texts{
        notAFile(file),
        unreadable(file),
        damaged(file, 21600, 48000, 8000),
        cutShort(file, 21600, 8000),
        notConverted(file, u"reason"_s),
        notEncoded(file, u"reason"_s),
        noDecodedAudio(file),
        encodedOtherwise(file, 24000, 160, 24000, 144),
        noSound(file),
        outputExists(file),
        notWritten(file, u"reason"_s),
        elementMissing(u"lamemp3enc"_s),
        gstreamerNotStarted(u"reason"_s),
        elementsNotLinked(),
        convertedExists(file, file),
        encodingRefused(9000, 32, mp3EncodingChoices()),
        settingRefused(u"9000"_s, u"32"_s, file, mp3EncodingChoices()),
        nothingToSpeak(),
        speechNotStarted(),
        voiceMissing(u"yue"_s),
        notSpoken(),
        noSpeech(),
    };
    const TemporaryProgramFolder folder(ProgramData::Installed);
    for (const LanguageText& text : texts) {
        // Compares the wording as stored, before values are filled in; the next line compares the
        // finished sentence, so that both ways of filling in agree as well.
        QCOMPARE(LoadText(folder.installation(), text.section, text.key), text.english);
        QCOMPARE(textIn(folder.installation(), text), englishText(text));
        for (int language : {1, 2}) {
            const QString wording =
                LoadText(folder.installation({}, language), text.section, text.key);
            // A wording equal to the English one counts as not translated, and an empty one as
            // missing. The key is printed to show which entry it is.
            QVERIFY2(!wording.isEmpty() && wording != text.english, qPrintable(text.key));
        }
    }
}

// Starts a core application without a window system: QTest::qWait needs its event loop, and
// nothing here opens a window.
QTEST_GUILESS_MAIN(TestPromptConversion)
#include "tst_promptconversion.moc"
