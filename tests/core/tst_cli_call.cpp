// ivrdesk-cli call: the transcript's columns on a library and on its set, the refusals with their
// exit codes, and the MP3 of what the caller hears: its length, its encoding, and that it is
// created whole or not at all and never over a file that is there.
#include "audio/pcmdecoder.h"
#include "audio/promptaudio.h"
#include "editor/callaudio.h"
#include "editor/callrehearsal.h"
#include "editor/systemsettings.h"
#include "settings/profilestore.h"
#include "support/clirun.h"
#include "support/programfolder.h"
#include "support/treedigest.h"
#include "voiceset/promptdescription.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <cmath>
#include <numbers>

using namespace Qt::Literals::StringLiterals;
using namespace ivr;
using namespace ivr::test;

namespace {

// How long a file plays, read as the preview reads it.
qint64 playingMs(const QString& path)
{
    // A file without a known length gives -1, so it cannot pass for one that plays 0 ms.
    return describePromptFile(Installation(), path, QString()).durationMs.value_or(-1);
}

// The rows and columns of the telephone keypad.
constexpr int keypadFrequencies[] = {697, 770, 852, 941, 1209, 1336, 1477};

// How strong frequency is in signed 16-bit mono samples, as the amplitude of a sine that holds
// it (1 for the loudest), by a Goertzel filter over all of them.
double amplitudeAt(const QByteArray& pcm, int frequency, int sampleRate)
{
    // Two bytes make one sample. The result is divided by this count, so pcm must hold at least
    // one.
    const qsizetype count = pcm.size() / 2;
    const double coefficient = 2 * std::cos(2 * std::numbers::pi * frequency / sampleRate);
    double previous = 0;
    double beforePrevious = 0;
    // Each output feeds on the two before it, so a component at the wanted frequency builds up
    // from sample to sample while others stay small. Dividing by 32768 brings the samples into the
    // range -1 to 1.
    for (qsizetype i = 0; i < count; ++i) {
        const double sample = qFromLittleEndian<qint16>(pcm.constData() + 2 * i) / 32768.0;
        const double current = sample + coefficient * previous - beforePrevious;
        beforePrevious = previous;
        previous = current;
    }
    const double power = previous * previous + beforePrevious * beforePrevious -
                         coefficient * previous * beforePrevious;
    // A sine of amplitude A over N samples gives a magnitude of about A * N / 2, so 2 / N brings A
    // back: 0.5 over 800 samples gives 200, and 2 * 200 / 800 is 0.5 again. The lower limit of 0
    // keeps a power that rounding pushed just below zero from turning the root into NaN.
    return 2 * std::sqrt(std::max(0.0, power)) / double(count);
}

// Empty fields keep their place, and a line with fewer than count fields gives all it has.
QStringList columns(const QString& line, int count)
{
    QStringList fields = line.split(u'\t');
    return fields.mid(0, count);
}

} // namespace

// Most tests run the command line on a program folder and judge its exit code, output and files.
// The tone and prompt length tests also call keyTone or writeCallAudio directly, because they need
// steps that no menu offers.
class TestCliCall : public QObject
{
    Q_OBJECT

private slots:
    void transcriptColumns();
    void libraryAndSetPrintTheSameButFileNames();
    void speaksEnglishInEveryLanguage();
    void refusals_data();
    void refusals();
    void keyTonesHoldTheirTwoFrequencies_data();
    void keyTonesHoldTheirTwoFrequencies();
    void audioHoldsEachPromptForItsLength_data();
    void audioHoldsEachPromptForItsLength();
    void audioIsWhatTheCallerHears();
    void audioNeverReplacesAFile();
    void killedAudioLeavesWholeOrNothing();

private:
    QStringList callArguments(const QStringList& arguments) const
    {
        return QStringList{u"call"_s} + arguments;
    }
    // One installed program folder serves the whole run, so tests must leave it as they found it:
    // MP3s go to m_out or a folder of their own, and the test that runs make takes another program
    // folder.
    TemporaryProgramFolder m_program{ProgramData::Installed};
    QTemporaryDir m_out;
};

void TestCliCall::transcriptColumns()
{
    const QStringList before = treeDigest(m_program.path());
    const CliResult result =
        runCliAt(m_program.path(), callArguments({u"--library"_s, u"Default"_s, u"2,1"_s}));
    QVERIFY2(result.exitCode == 0, qPrintable(result.err));
    const qint64 welcome = playingMs(m_program.filePath(u"Default/src/welcome.mp3"_s));
    const qint64 support = playingMs(m_program.filePath(u"Default/src/support.mp3"_s));
    const QStringList lines = result.outLines();
    QCOMPARE(lines.size(), 3);
    // The columns are the start in ms, the place in the menus, what is heard, its length, what the
    // exchange does next and the file. A step starts after the prompt before it and the tone of
    // its own key: with a greeting of 5000 ms, tones of 100 ms and a support prompt of 3000 ms,
    // the three lines would start at 0, 5100 and 8200.
    QCOMPARE(lines[0].split(u'\t'),
             (QStringList{u"0"_s, u"Day menu"_s, u"prompt"_s, QString::number(welcome),
                          u"Wait for a key or an extension number"_s, u"welcome.mp3"_s}));
    QCOMPARE(
        lines[1].split(u'\t'),
        (QStringList{QString::number(welcome + keyToneMs), u"Day menu\\Key #2"_s, u"prompt"_s,
                     QString::number(support), u"Wait for a key (sub-menu)"_s, u"support.mp3"_s}));
    // The split keeps an empty last field, so a step that plays no file still has its six columns.
    QCOMPARE(lines[2].split(u'\t'),
             (QStringList{QString::number(welcome + keyToneMs + support + keyToneMs),
                          u"Day menu\\Key #2\\Key #1"_s, u"nothing"_s, u"0"_s,
                          u"Transfer to extension, Extension number, Extension #2"_s, QString()}));
    // Looking never writes.
    QCOMPARE(treeDigest(m_program.path()), before);
}

void TestCliCall::libraryAndSetPrintTheSameButFileNames()
{
    // make writes into the library, so it gets a program folder of its own and the shared one
    // stays as installed.
    const TemporaryProgramFolder program(ProgramData::Installed);
    QCOMPARE(runCliAt(program.path(), {u"make"_s, u"--library"_s, u"Default"_s}).exitCode, 0);
    const QString keys = u"2,9,-"_s;
    const CliResult library =
        runCliAt(program.path(), callArguments({u"--library"_s, u"Default"_s, keys}));
    const CliResult set = runCliAt(
        program.path(), callArguments({u"--set"_s, program.filePath(u"Default/RAZUDUZU"_s), keys}));
    QVERIFY2(library.exitCode == 0, qPrintable(library.err));
    QVERIFY2(set.exitCode == 0, qPrintable(set.err));
    QCOMPARE(set.outLines().size(), library.outLines().size());
    // Two empty outputs would also be equal; this makes sure there are steps to compare.
    QVERIFY(library.outLines().size() >= 5);
    for (qsizetype i = 0; i < library.outLines().size(); ++i) {
        QCOMPARE(columns(set.outLines()[i], 5), columns(library.outLines()[i], 5));
        // Five tabs make six columns, so the five compared above are complete and only the file
        // name is left out.
        QCOMPARE(set.outLines()[i].count(u'\t'), 5);
    }
    // The last column names each side's own file: the library's prompt, the set's coded name.
    QCOMPARE(library.outLines()[0].section(u'\t', 5), u"welcome.mp3"_s);
    QCOMPARE(set.outLines()[0].section(u'\t', 5), u"1%%%%G%%.mp3"_s);
}

// The command line speaks English whatever the language of the settings and language files.
void TestCliCall::speaksEnglishInEveryLanguage()
{
    const QStringList call = callArguments({u"--library"_s, u"Default"_s, u"2,1"_s});
    const CliResult english = runCliAt(m_program.path(), call);
    QVERIFY2(english.exitCode == 0, qPrintable(english.err));
    // Comparing the runs with each other would not show that their common language is English;
    // this does.
    QVERIFY(english.out.contains(u"Day menu\\Key #2"_s));
    for (const QString& codePage : {u"936"_s, u"950"_s}) {
        const CliResult other =
            runCliAt(m_program.path(), QStringList{u"--codepage"_s, codePage} + call);
        QVERIFY2(other.exitCode == 0, qPrintable(other.err));
        QCOMPARE(other.outLines(), english.outLines());
    }
}

// Exit code 2 stands for arguments that are wrong in themselves, 1 for a well-formed call that
// cannot be carried out on this library or set.
void TestCliCall::refusals_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("stepsBefore"); // printed before the refused key

    QTest::newRow("no keys") << QStringList{u"--library"_s, u"Default"_s} << 2
                             << u"call needs the keys the caller dials"_s << 0;
    QTest::newRow("a key that is no key") << QStringList{u"--library"_s, u"Default"_s, u"1,x"_s}
                                          << 2 << u"\"x\" in KEYS is no key"_s << 0;
    // An empty item between two commas is refused, not skipped.
    QTest::newRow("an empty key") << QStringList{u"--library"_s, u"Default"_s, u"1,,2"_s} << 2
                                  << u"\"\" in KEYS is no key"_s << 0;
    QTest::newRow("library and set")
        << QStringList{u"--library"_s, u"Default"_s, u"--set"_s, u"x"_s, u"1"_s} << 2
        << u"call takes --library or --set, not both"_s << 0;
    QTest::newRow("force without audio")
        << QStringList{u"--library"_s, u"Default"_s, u"--force"_s, u"1"_s} << 2
        << u"--force is for the --audio file"_s << 0;
    QTest::newRow("audio not mp3")
        << QStringList{u"--library"_s, u"Default"_s, u"--audio"_s, u"out.wav"_s, u"1"_s} << 2
        << u"must end in .mp3"_s << 0;
    QTest::newRow("no such root")
        << QStringList{u"--library"_s, u"Default"_s, u"--root"_s, u"Z"_s, u"1"_s} << 1
        << u"There is no root menu \"Z\"; the roots are 1, 2, K, X."_s << 0;
    QTest::newRow("no such library") << QStringList{u"--library"_s, u"Nothing"_s, u"1"_s} << 1
                                     << u"The library \"Nothing\" is not in the catalogue"_s << 0;
    QTest::newRow("no such set folder")
        << QStringList{u"--set"_s, u"/nonexistent/set"_s, u"1"_s} << 1
        << u"The folder /nonexistent/set does not exist."_s << 0;
    // refusals() puts the path of the library's src folder in place of @src, as it is known only
    // at run time. That folder exists and holds prompts, so the refusal is about its content, not
    // a missing path.
    QTest::newRow("a folder that is no set")
        << QStringList{u"--set"_s, u"@src"_s, u"1"_s} << 1 << u"is not a voice file set"_s << 0;
    // The greeting and the menu behind key 2 are printed first, hence two steps; only then does 12
    // meet a menu that takes single keys.
    QTest::newRow("a number where the menu takes none")
        << QStringList{u"--library"_s, u"Default"_s, u"2,12"_s} << 1
        << u"Item 2 of KEYS (\"12\") could not be dialled: The menu Day menu\\Key #2 takes no "
           u"extension number, only single keys."_s
        << 2;
    // The first 1 is dialled and ends the call, so the greeting and that key's step are out before
    // the second 1 is refused.
    QTest::newRow("a key after the end")
        << QStringList{u"--library"_s, u"Default"_s, u"1,1"_s} << 1
        << u"Item 2 of KEYS (\"1\") could not be dialled: The call has ended."_s << 2;
}

void TestCliCall::refusals()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    QFETCH(int, stepsBefore);

    arguments.replaceInStrings(u"@src"_s, m_program.filePath(u"Default/src"_s));
    const QStringList before = treeDigest(m_program.path());
    const CliResult result = runCliAt(m_program.path(), callArguments(arguments));
    QCOMPARE(result.exitCode, exitCode);
    QVERIFY2(result.err.contains(message), qPrintable(result.err));
    // Steps before the refused key stay on standard output, while a refusal of the arguments
    // prints none there.
    QCOMPARE(result.outLines().size(), stepsBefore);
    QCOMPARE(treeDigest(m_program.path()), before);
}

void TestCliCall::keyTonesHoldTheirTwoFrequencies_data()
{
    QTest::addColumn<QChar>("digit");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    const QList<std::tuple<char16_t, int, int>> keypad{
        {u'1', 697, 1209}, {u'2', 697, 1336}, {u'3', 697, 1477}, {u'4', 770, 1209},
        {u'5', 770, 1336}, {u'6', 770, 1477}, {u'7', 852, 1209}, {u'8', 852, 1336},
        {u'9', 852, 1477}, {u'0', 941, 1336}};
    for (const auto& [digit, row, column] : keypad)
        QTest::addRow("%c", char(digit)) << QChar(digit) << row << column;
}

// Each digit's tone holds its row and its column frequency, equally strong, and none of the
// other five keypad frequencies; at the rate of the call's MP3 and at a high one.
void TestCliCall::keyTonesHoldTheirTwoFrequencies()
{
    QFETCH(QChar, digit);
    QFETCH(int, row);
    QFETCH(int, column);
    for (const int rate : {8000, 44100}) {
        const QByteArray tone = keyTone(digit, rate);
        // Two bytes a sample: a tone of 100 ms at 8000 Hz would be 800 samples, 1600 bytes.
        QCOMPARE(tone.size(), 2 * keyToneMs * rate / 1000);
        for (const int frequency : keypadFrequencies) {
            const double amplitude = amplitudeAt(tone, frequency, rate);
            const bool own = frequency == row || frequency == column;
            // Two equal sines that share the full range can reach about 0.5 each, so 0.3 asks for
            // a strong tone. The other five must stay ten times below that limit.
            QVERIFY2(own ? amplitude > 0.3 : amplitude < 0.03,
                     qPrintable(u"%1 Hz at %2 Hz: %3"_s.arg(frequency).arg(rate).arg(amplitude)));
        }
    }

    // The same in the call's MP3, decoded again: a call of that one key, whatever silence the
    // encoder adds around it.
    CallStep step;
    // A step's time is when its sound starts, after the tone of its key. Setting it to keyToneMs
    // puts the tone at the very start of the file.
    step.keys = QString(digit);
    step.atMs = keyToneMs;
    const QString out = m_out.filePath(u"key-%1.mp3"_s.arg(digit));
    writeCallAudio({step}, out, Mp3Encoding(), ExistingFile::Keep);
    const QByteArray decoded = decodeToPcm(out, 8000);
    double weakestOwn = 1;
    double strongestOther = 0;
    for (const int frequency : keypadFrequencies) {
        const double amplitude = amplitudeAt(decoded, frequency, 8000);
        if (frequency == row || frequency == column)
            weakestOwn = std::min(weakestOwn, amplitude);
        else
            strongestOther = std::max(strongestOther, amplitude);
    }
    // Compares a ratio, because silence around the tone lowers each amplitude by the same factor:
    // if the tone fills half the file, 0.4 reads as 0.2 and the other frequencies are halved too.
    // The fixed limits used above would then fail for a good tone.
    QVERIFY2(weakestOwn > 8 * strongestOther,
             qPrintable(u"own %1, other %2"_s.arg(weakestOwn).arg(strongestOther)));
}

void TestCliCall::audioHoldsEachPromptForItsLength_data()
{
    QTest::addColumn<qint64>("extraMs"); // the step's length beyond the prompt's
    QTest::newRow("cut short") << qint64(-4000);
    QTest::newRow("filled with silence") << qint64(2000);
}

// A prompt plays in the call's MP3 exactly as long as its step says, cut or filled with silence.
void TestCliCall::audioHoldsEachPromptForItsLength()
{
    QFETCH(qint64, extraMs);
    CallStep step;
    step.heard = CallHeard::Prompt;
    step.soundPath = m_program.filePath(u"Default/src/welcome.mp3"_s);
    step.lengthMs = playingMs(step.soundPath) + extraMs;
    // The row that cuts 4000 ms needs a greeting of more than 5000 ms; otherwise too little would
    // be left to measure.
    QVERIFY(step.lengthMs > 1000);
    const QString out = m_out.filePath(u"prompt%1.mp3"_s.arg(extraMs));
    // The same step twice: an error in the length of one is doubled in the total, and the second
    // prompt has to follow the cut or the silence of the first.
    writeCallAudio({step, step}, out, Mp3Encoding(), ExistingFile::Keep);
    const qint64 length = playingMs(out);
    QVERIFY2(qAbs(length - 2 * step.lengthMs) <= 80,
             qPrintable(u"%1 ms, expected %2 ms"_s.arg(length).arg(2 * step.lengthMs)));
}

// The prompts in order, the key tones and the exchange's wait for a key, each read on its own.
void TestCliCall::audioIsWhatTheCallerHears()
{
    const QString out = m_out.filePath(u"call.mp3"_s);
    const CliResult result =
        runCliAt(m_program.path(),
                 callArguments({u"--library"_s, u"Default"_s, u"--audio"_s, out, u"2,9,-"_s}));
    QVERIFY2(result.exitCode == 0, qPrintable(result.err));

    const auto lengthOf = [&](const QString& relativePath) {
        return playingMs(m_program.filePath(relativePath));
    };
    // The store belongs to this process, so clearing it makes the settings below come from the
    // files as they are now, as they do for the command line.
    ProfileStore::shared().clear();
    const SystemSettingsState system =
        LoadSystemSettings(Settings(m_program.installation(u"Default"_s)));
    // The wait is one second longer than the setting, in ms: a waitDialTime of 4 gives 5000.
    const qint64 wait = (system.waitDialTime + 1) * 1000;
    // Greeting; key 2: the support menu; key 9: the built-in wrong-key prompt, then the support
    // menu again; nothing dialled: the no-dial replay (an empty file), the support menu once
    // more.
    const qint64 support = lengthOf(u"Default/src/support.mp3"_s);
    // Only 2 and 9 have a tone. The "-" adds the wait instead, and the empty replay file adds
    // nothing.
    const qint64 expected = lengthOf(u"Default/src/welcome.mp3"_s) + keyToneMs + support +
                            keyToneMs + lengthOf(u"tone/L1.mp3"_s) + support + wait + support;
    // Greeting, support menu, wrong-key prompt, support menu, no-dial replay, support menu: the
    // replay has a line of its own although it lasts no time.
    QCOMPARE(result.outLines().size(), 6);

    const PromptAudio audio = checkPromptFile(out);
    QCOMPARE(audio.problem, PromptAudio::Problem::None);
    // Must come before the lines below, which read through the optional format.
    QVERIFY(audio.format);
    QCOMPARE(audio.format->sampleRate, 8000);
    QCOMPARE(audio.format->bitRate, 32);
    QCOMPARE(audio.format->channels, 1);
    const qint64 length = playingMs(out);
    // An MP3 is made of whole frames, at 8000 Hz 576 samples or 72 ms each, so its length cannot
    // match to the millisecond.
    QVERIFY2(qAbs(length - expected) <= 50,
             qPrintable(u"%1 ms, expected %2 ms"_s.arg(length).arg(expected)));
}

void TestCliCall::audioNeverReplacesAFile()
{
    const QString out = m_out.filePath(u"taken.mp3"_s);
    QFile file(out);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("the customer's approval");
    file.close();
    const QStringList arguments{u"--library"_s, u"Default"_s, u"--audio"_s, out, u"1"_s};
    const CliResult kept = runCliAt(m_program.path(), callArguments(arguments));
    // Exit code 1, not 2: the arguments are right, and the file in the way is the reason.
    QCOMPARE(kept.exitCode, 1);
    QVERIFY2(kept.err.contains(u"already exists"_s), qPrintable(kept.err));
    // The message alone would not show that the file was left untouched, so its bytes are compared
    // too.
    QCOMPARE(fileContents(out), QByteArray("the customer's approval"));

    const CliResult replaced =
        runCliAt(m_program.path(), callArguments(QStringList{u"--force"_s} + arguments));
    QVERIFY2(replaced.exitCode == 0, qPrintable(replaced.err));
    // The text written above is no MP3, so a clean check means that the file was really replaced.
    QCOMPARE(checkPromptFile(out).problem, PromptAudio::Problem::None);
}

// Killed at any moment, the call's MP3 is whole or not there, with nothing else beside it.
void TestCliCall::killedAudioLeavesWholeOrNothing()
{
    // A folder of its own, so that whatever is listed in it after a kill comes from the killed
    // run; m_out holds the MP3s of other tests.
    QTemporaryDir place;
    const QString out = place.filePath(u"killed.mp3"_s);
    const QStringList arguments =
        callArguments({u"--library"_s, u"Default"_s, u"--audio"_s, out, u"2,9,-"_s});
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(runCliAt(m_program.path(), arguments).exitCode, 0);
    // A full run sets the scale for the kill times. The floor of 10 ms keeps them from all falling
    // on 0 when the run is very quick.
    const int wholeTime = std::max(10, int(timer.elapsed()));
    const qint64 whole = playingMs(out);
    QVERIFY(whole > 0);
    const QStringList before = treeDigest(m_program.path());
    constexpr int runs = 16;
    int killed = 0;
    for (int run = 0; run < runs; ++run) {
        // remove fails when the last run left no file, which is fine; what counts is that none is
        // there now, since the call would refuse to replace it.
        QVERIFY(QFile::remove(out) || !QFileInfo::exists(out));
        // Spreads the kills evenly over the measured time: with 320 ms and 16 runs they come at 0,
        // 20, 40 and so on up to 300 ms.
        if (killCliAt(m_program.path(), arguments, wholeTime * run / runs))
            ++killed;
        // Hidden and system entries are listed too, so an unfinished file under another name would
        // show up here.
        const QStringList left =
            QDir(place.path())
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        if (left.isEmpty())
            continue;
        QCOMPARE(left, QStringList{u"killed.mp3"_s});
        // A file under the final name must play as long as that of the undisturbed run; a shorter
        // one was cut off while being written.
        QCOMPARE(playingMs(out), whole);
    }
    // If each run had finished before its kill, the loop would have shown nothing about
    // interrupted writing.
    QVERIFY2(killed > 0, "no run was killed while writing");
    QCOMPARE(treeDigest(m_program.path()), before);
}

QTEST_GUILESS_MAIN(TestCliCall)
#include "tst_cli_call.moc"
