// ivrdesk-cli call: the transcript's columns on a library and on its set, the refusals with their
// exit codes, and the MP3 of what the caller hears: its length, its encoding, and that it is
// created whole or not at all and never over a file that is there.
#include "audio/promptaudio.h"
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

using namespace Qt::Literals::StringLiterals;
using namespace ivr;
using namespace ivr::test;

namespace {

// How long a file plays, read as the preview reads it.
qint64 playingMs(const QString& path)
{
    return describePromptFile(Installation(), path, QString()).durationMs.value_or(-1);
}

QStringList columns(const QString& line, int count)
{
    QStringList fields = line.split(u'\t');
    return fields.mid(0, count);
}

} // namespace

class TestCliCall : public QObject
{
    Q_OBJECT

private slots:
    void transcriptColumns();
    void libraryAndSetPrintTheSameButFileNames();
    void refusals_data();
    void refusals();
    void audioIsWhatTheCallerHears();
    void audioNeverReplacesAFile();
    void killedAudioLeavesWholeOrNothing();

private:
    QStringList callArguments(const QStringList& arguments) const
    {
        return QStringList{u"call"_s} + arguments;
    }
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
    QCOMPARE(lines[0].split(u'\t'),
             (QStringList{u"0"_s, u"Day menu"_s, u"prompt"_s, QString::number(welcome),
                          u"Wait for a key or an extension number"_s, u"welcome.mp3"_s}));
    QCOMPARE(
        lines[1].split(u'\t'),
        (QStringList{QString::number(welcome + keyToneMs), u"Day menu\\Key #2"_s, u"prompt"_s,
                     QString::number(support), u"Wait for a key (sub-menu)"_s, u"support.mp3"_s}));
    QCOMPARE(lines[2].split(u'\t'),
             (QStringList{QString::number(welcome + keyToneMs + support + keyToneMs),
                          u"Day menu\\Key #2\\Key #1"_s, u"nothing"_s, u"0"_s,
                          u"Transfer to extension, Extension number, Extension #2"_s, QString()}));
    // Looking never writes.
    QCOMPARE(treeDigest(m_program.path()), before);
}

void TestCliCall::libraryAndSetPrintTheSameButFileNames()
{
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
    QVERIFY(library.outLines().size() >= 5);
    for (qsizetype i = 0; i < library.outLines().size(); ++i) {
        QCOMPARE(columns(set.outLines()[i], 5), columns(library.outLines()[i], 5));
        QCOMPARE(set.outLines()[i].count(u'\t'), 5);
    }
    // The last column names each side's own file: the library's prompt, the set's coded name.
    QCOMPARE(library.outLines()[0].section(u'\t', 5), u"welcome.mp3"_s);
    QCOMPARE(set.outLines()[0].section(u'\t', 5), u"1%%%%G%%.mp3"_s);
}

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
    QTest::newRow("an empty key") << QStringList{u"--library"_s, u"Default"_s, u"1,,2"_s} << 2
                                  << u"\"\" in KEYS is no key"_s << 0;
    QTest::newRow("library and set")
        << QStringList{u"--library"_s, u"Default"_s, u"--set"_s, u"x"_s, u"1"_s} << 2
        << u"call takes --library or --set, not both"_s << 0;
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
    QTest::newRow("a folder that is no set")
        << QStringList{u"--set"_s, u"@src"_s, u"1"_s} << 1 << u"is not a voice file set"_s << 0;
    QTest::newRow("a number where the menu takes none")
        << QStringList{u"--library"_s, u"Default"_s, u"2,12"_s} << 1
        << u"Item 2 of KEYS (\"12\") could not be dialled: The menu Day menu\\Key #2 takes no "
           u"extension number, only single keys."_s
        << 2;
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
    QCOMPARE(result.outLines().size(), stepsBefore);
    QCOMPARE(treeDigest(m_program.path()), before);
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
    ProfileStore::shared().clear();
    const SystemSettingsState system =
        LoadSystemSettings(Settings(m_program.installation(u"Default"_s)));
    const qint64 wait = (system.waitDialTime + 1) * 1000;
    // Greeting; key 2: the support menu; key 9: the built-in wrong-key prompt, then the support
    // menu again; nothing dialled: the no-dial replay (an empty file), the support menu once
    // more.
    const qint64 support = lengthOf(u"Default/src/support.mp3"_s);
    const qint64 expected = lengthOf(u"Default/src/welcome.mp3"_s) + keyToneMs + support +
                            keyToneMs + lengthOf(u"tone/L1.mp3"_s) + support + wait + support;
    QCOMPARE(result.outLines().size(), 6);

    const PromptAudio audio = checkPromptFile(out);
    QCOMPARE(audio.problem, PromptAudio::Problem::None);
    QVERIFY(audio.format);
    QCOMPARE(audio.format->sampleRate, 8000);
    QCOMPARE(audio.format->bitRate, 32);
    QCOMPARE(audio.format->channels, 1);
    const qint64 length = playingMs(out);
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
    QCOMPARE(kept.exitCode, 1);
    QVERIFY2(kept.err.contains(u"already exists"_s), qPrintable(kept.err));
    QCOMPARE(fileContents(out), QByteArray("the customer's approval"));

    const CliResult replaced =
        runCliAt(m_program.path(), callArguments(QStringList{u"--force"_s} + arguments));
    QVERIFY2(replaced.exitCode == 0, qPrintable(replaced.err));
    QCOMPARE(checkPromptFile(out).problem, PromptAudio::Problem::None);
}

// Killed at any moment, the call's MP3 is whole or not there, with nothing else beside it.
void TestCliCall::killedAudioLeavesWholeOrNothing()
{
    QTemporaryDir place;
    const QString out = place.filePath(u"killed.mp3"_s);
    const QStringList arguments =
        callArguments({u"--library"_s, u"Default"_s, u"--audio"_s, out, u"2,9,-"_s});
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(runCliAt(m_program.path(), arguments).exitCode, 0);
    const int wholeTime = std::max(10, int(timer.elapsed()));
    const qint64 whole = playingMs(out);
    QVERIFY(whole > 0);
    const QStringList before = treeDigest(m_program.path());
    constexpr int runs = 16;
    int killed = 0;
    for (int run = 0; run < runs; ++run) {
        QVERIFY(QFile::remove(out) || !QFileInfo::exists(out));
        if (killCliAt(m_program.path(), arguments, wholeTime * run / runs))
            ++killed;
        const QStringList left =
            QDir(place.path())
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        if (left.isEmpty())
            continue;
        QCOMPARE(left, QStringList{u"killed.mp3"_s});
        QCOMPARE(playingMs(out), whole);
    }
    QVERIFY2(killed > 0, "no run was killed while writing");
    QCOMPARE(treeDigest(m_program.path()), before);
}

QTEST_GUILESS_MAIN(TestCliCall)
#include "tst_cli_call.moc"
