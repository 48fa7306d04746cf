// Warnings about meaning and about prompt audio: what Make writes without complaint but callers
// will not hear or get as meant. One oddity at a time on the delivered libraries.
#include "catalogue/catalogue.h"
#include "settings/profilestore.h"
#include "settings/settings.h"
#include "support/audiofiles.h"
#include "support/clirun.h"
#include "support/programfolder.h"
#include "voiceset/callscripts.h"
#include "voiceset/librarypreview.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace ivr;
using namespace ivr::test;

namespace {

enum class Oddity
{
    None,
    MenuWithoutPrompt,    // node 12 has keys below it but no prompt
    NoOperation,          // node 11's operation is cleared
    ExtensionBeyondLimit, // node 11 transfers to extension 41, the system page allows 20
    ExtensionAtLimit,     // node 11 transfers to extension 64, the system page allows 64
    GroupBeyondLimit,     // node 122 rings group 9, the system page allows 4
    NoDialWithoutChoice,  // node 12's no-dial switch is on, its operation cleared
    RootMakesNoFile,      // root 2 has neither prompt nor a file-making operation
    SectionAllUnused,     // multi-segment: segment 1 ticked, every key of its section unused
    TextPrompt,           // sales.mp3 holds text
    RenamedWave,          // sales.mp3 is a WAV file
    EmptyPrompt,          // sales.mp3 is empty
    TruncatedPrompt,      // sales.mp3 cut after 100 bytes: still MP3, just short
    Mpeg2LayerII,         // sales.mp3 is MPEG-2 layer II: frames of 1,152 samples
    Mpeg25LayerII,        // sales.mp3 is MPEG-2.5 layer II
    FreeFormat,           // sales.mp3 is layer III of free format
    MpegInWave,           // sales.mp3 is a WAV file holding MP3 frames
    TaggedFlac,           // sales.mp3 is FLAC behind an ID3v2 tag
};

// Frames of 16 kbit/s, 1,152 samples each, so 144 bytes at 16 kHz and 288 bytes at 8 kHz; byte1
// carries version and layer, byte2 bit rate and sample rate.
QByteArray layerTwoFrames(uchar byte1, uchar byte2, int length)
{
    QByteArray bytes;
    for (int i = 0; i < 20; ++i) {
        QByteArray frame(length, '\0');
        frame[0] = char(0xFF);
        frame[1] = char(byte1);
        frame[2] = char(byte2);
        frame[3] = char(0xC4);
        bytes += frame;
    }
    return bytes;
}

void makeOdd(const TemporaryProgramFolder& folder, const Settings& settings, Oddity oddity)
{
    const auto writePrompt = [&](const QByteArray& bytes) {
        folder.writeFile(u"Default/src/sales.mp3"_s, bytes);
    };
    switch (oddity) {
    case Oddity::None:
        break;
    case Oddity::MenuWithoutPrompt:
        settings.WriteFileNameValue(u"12"_s, QString());
        break;
    case Oddity::NoOperation:
        settings.WriteFileNameValue(u"11_c0"_s, QString());
        break;
    case Oddity::ExtensionBeyondLimit:
        settings.WriteFileNameValue(u"11_c2"_s, u"40"_s);
        settings.WriteSysValue(u"extMaxNum"_s, u"20"_s);
        break;
    case Oddity::GroupBeyondLimit:
        // Node 122 rings a group: F, ring mode, and the group from "%%%4113".
        settings.WriteFileNameValue(u"122_c2"_s, u"8"_s);
        settings.WriteSysValue(u"groupMaxNum"_s, u"4"_s);
        break;
    case Oddity::ExtensionAtLimit:
        settings.WriteFileNameValue(u"11_c2"_s, u"63"_s);
        settings.WriteSysValue(u"extMaxNum"_s, u"64"_s);
        break;
    case Oddity::NoDialWithoutChoice:
        settings.WriteNoDialValue(u"12_c0"_s, QString());
        break;
    case Oddity::RootMakesNoFile:
        settings.WriteFileNameValue(u"2"_s, QString());
        break;
    case Oddity::SectionAllUnused:
        settings.WriteFileNameValue(u"ogm1"_s, u"1,greeting.mp3"_s);
        break;
    case Oddity::TextPrompt:
        writePrompt("Press one for sales.\n");
        break;
    case Oddity::RenamedWave:
        writePrompt(QByteArray("RIFF\x24\x00\x00\x00WAVEfmt ", 16) + QByteArray(40, '\0'));
        break;
    case Oddity::EmptyPrompt:
        writePrompt(QByteArray());
        break;
    case Oddity::TruncatedPrompt:
        writePrompt(folder.readFile(u"Default/src/welcome.mp3"_s).left(100));
        break;
    case Oddity::Mpeg2LayerII:
        writePrompt(layerTwoFrames(0xF5, 0x28, 144));
        break;
    case Oddity::Mpeg25LayerII:
        writePrompt(layerTwoFrames(0xE5, 0x28, 288));
        break;
    case Oddity::FreeFormat:
        writePrompt(mpegFrames(0xE3, 0x08, 0xC4, 100, 20));
        break;
    case Oddity::MpegInWave:
        writePrompt(mpegWave(mpegFrames(0xE3, 0x48, 0xC4, 288, 20)));
        break;
    case Oddity::TaggedFlac:
        writePrompt(id3v2Tag(200) + QByteArray("fLaC\0\0\0\x22", 8) + QByteArray(34, '\x11'));
        break;
    }
}

} // namespace

Q_DECLARE_METATYPE(Oddity)

class TestPlanWarnings : public QObject
{
    Q_OBJECT

private slots:
    void init() { ProfileStore::shared().clear(); }

    void eachOddityWarnsOnce_data();
    void eachOddityWarnsOnce();
    void textsComeFromTheLanguageFile_data();
    void textsComeFromTheLanguageFile();
    void checkPrintsWarnings();
    void namesThatReadTwoWaysAreWarned_data();
    void namesThatReadTwoWaysAreWarned();
};

void TestPlanWarnings::eachOddityWarnsOnce_data()
{
    QTest::addColumn<QString>("library");
    QTest::addColumn<Oddity>("oddity");
    QTest::addColumn<QString>("fragment"); // "" when nothing is to be warned
    QTest::addColumn<bool>("hasRow");

    const QString menu = u"Default"_s;
    QTest::newRow("delivered menu library") << menu << Oddity::None << QString() << true;
    QTest::newRow("delivered multi-segment library")
        << u"MultiSegment"_s << Oddity::None << QString() << true;
    QTest::newRow("menu without prompt")
        << menu << Oddity::MenuWithoutPrompt << u"this menu has no prompt"_s << true;
    QTest::newRow("no operation") << menu << Oddity::NoOperation << u"No operation chosen"_s
                                  << true;
    QTest::newRow("extension beyond the system page")
        << menu << Oddity::ExtensionBeyondLimit << u"extension 41, above"_s << true;
    QTest::newRow("extension at the system page's largest number")
        << menu << Oddity::ExtensionAtLimit << QString() << true;
    QTest::newRow("group beyond the system page")
        << menu << Oddity::GroupBeyondLimit << u"group 9, above"_s << true;
    QTest::newRow("no-dial without a choice")
        << menu << Oddity::NoDialWithoutChoice << u"no no-dial operation"_s << true;
    QTest::newRow("root that makes no file")
        << menu << Oddity::RootMakesNoFile << u"No file is made"_s << false;
    QTest::newRow("key section all unused")
        << u"MultiSegment"_s << Oddity::SectionAllUnused << u"\"Not used\""_s << true;
    QTest::newRow("text named .mp3")
        << menu << Oddity::TextPrompt << u"\"sales.mp3\" is not MPEG audio:"_s << true;
    QTest::newRow("renamed WAV") << menu << Oddity::RenamedWave
                                 << u"\"sales.mp3\" is not MPEG audio but WAV"_s << true;
    QTest::newRow("empty prompt") << menu << Oddity::EmptyPrompt
                                  << u"\"sales.mp3\" holds no audio"_s << true;
    QTest::newRow("truncated MP3") << menu << Oddity::TruncatedPrompt << QString() << true;
    QTest::newRow("MPEG-2 layer II")
        << menu << Oddity::Mpeg2LayerII << u"\"sales.mp3\" is MPEG audio layer II, not layer III"_s
        << true;
    QTest::newRow("MPEG-2.5 layer II")
        << menu << Oddity::Mpeg25LayerII << u"\"sales.mp3\" is MPEG audio layer II, not layer III"_s
        << true;
    QTest::newRow("free format") << menu << Oddity::FreeFormat
                                 << u"\"sales.mp3\" is MP3 of free format"_s << true;
    QTest::newRow("MP3 inside a WAV file")
        << menu << Oddity::MpegInWave << u"\"sales.mp3\" is a WAV file that holds MPEG audio"_s
        << true;
    QTest::newRow("FLAC behind a tag")
        << menu << Oddity::TaggedFlac << u"\"sales.mp3\" is not MPEG audio but FLAC"_s << true;
}

void TestPlanWarnings::eachOddityWarnsOnce()
{
    QFETCH(QString, library);
    QFETCH(Oddity, oddity);
    QFETCH(QString, fragment);
    QFETCH(bool, hasRow);
    const TemporaryProgramFolder folder(ProgramData::Installed);
    const Installation installation = folder.installation(library);
    const Settings settings(installation);
    makeOdd(folder, settings, oddity);
    const int type = library == u"Default"_s ? LibraryType::Default : LibraryType::MultiSegment;
    const LibraryPreview preview = previewOpenedLibrary(settings, type);

    // Warnings never stop Make.
    QVERIFY(!preview.report.hasProblems());
    QStringList lines;
    for (const PlanWarning& warning : preview.report.warnings)
        lines << warning.line();
    if (fragment.isEmpty()) {
        QVERIFY2(lines.isEmpty(), qPrintable(lines.join(u'\n')));
        return;
    }
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().contains(fragment), qPrintable(lines.first()));
    const PlanWarning& warning = preview.report.warnings.first();
    QCOMPARE(warning.row >= 0, hasRow);
    if (hasRow)
        QCOMPARE(preview.report.rows.at(warning.row).warning, warning.text);
}

// With the night menu's root 2 of a key-first class, its node 21 writes 21%%%..., which is also
// the digits-first name of the day menu's node 12: each file warns of the other reading, in the
// interface language; the library's own rehearsal still reads its own tree.
void TestPlanWarnings::namesThatReadTwoWaysAreWarned_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("fragment");

    QTest::newRow("English") << 0 << u"also reads as the file of"_s;
    QTest::newRow("Simplified Chinese") << 1 << u"也可以读作"_s;
    QTest::newRow("Traditional Chinese") << 2 << u"也可以讀作"_s;
}

void TestPlanWarnings::namesThatReadTwoWaysAreWarned()
{
    QFETCH(int, language);
    QFETCH(QString, fragment);
    const TemporaryProgramFolder folder(ProgramData::Installed);
    const Installation installation = folder.installation(u"Default"_s, language);
    const Settings settings(installation);
    QVERIFY(settings.WriteListValue(u"class2"_s, u"4"_s));
    ProfileStore::shared().clear();
    const LibraryPreview preview = previewOpenedLibrary(settings, LibraryType::Default);
    QVERIFY(!preview.report.hasProblems());
    QStringList twoWays;
    for (const PlanWarning& warning : preview.report.warnings) {
        if (warning.text.contains(fragment))
            twoWays << preview.report.rows.at(warning.row).subject + u" | "_s + warning.text;
    }
    QCOMPARE(twoWays.size(), 2);
    QVERIFY2(twoWays[0].contains(u"21"_s) && twoWays[1].contains(u"21"_s),
             qPrintable(twoWays.join(u'\n')));

    const CallScript script = libraryCallScript(settings, LibraryType::Default);
    QCOMPARE(script.menu(u"12"_s)->handling.action, CallAction::WaitForKey);
    QVERIFY(script.menu(u"21"_s));
    QVERIFY(script.menu(u"1"_s)->digits.contains(u"2"_s));
}

void TestPlanWarnings::textsComeFromTheLanguageFile_data()
{
    QTest::addColumn<int>("languageIndex");
    QTest::addColumn<QString>("menuWarning");
    QTest::addColumn<QString>("audioWarning");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("missingPrompt");
    QTest::addColumn<QString>("sourceAsOutput");
    QTest::newRow("English") << 0 << u"this menu has no prompt"_s
                             << u"\"sales.mp3\" is not MPEG audio"_s
                             << u"MPEG-2 layer III, 16000 Hz, mono"_s << u"Node 2: The file \""_s
                             << u"\" is not used, because Make replaces it whole and it is or "
                                u"contains the source folder of the prompts."_s;
    QTest::newRow("Simplified Chinese")
        << 1 << u"该菜单没有语音文件"_s << u"“sales.mp3”不是 MPEG 音频"_s
        << u"MPEG-2 layer III, 16000 Hz, 单声道"_s << u"节点 2：要复制为"_s
        << u"”，因为生成时会整个替换它，而它就是或包含语音文件的源文件目录。"_s;
    QTest::newRow("Traditional Chinese")
        << 2 << u"該選單沒有語音檔案"_s << u"「sales.mp3」不是 MPEG 音訊"_s
        << u"MPEG-2 layer III, 16000 Hz, 單聲道"_s << u"節點 2：要複製為"_s
        << u"」，因為產生時會整個取代它，而它就是或包含語音檔的來源資料夾。"_s;
}

// Warnings and problems read in the interface language, like every other text of the preview.
void TestPlanWarnings::textsComeFromTheLanguageFile()
{
    QFETCH(int, languageIndex);
    QFETCH(QString, menuWarning);
    QFETCH(QString, audioWarning);
    QFETCH(QString, format);
    QFETCH(QString, missingPrompt);
    QFETCH(QString, sourceAsOutput);
    const TemporaryProgramFolder folder(ProgramData::Installed);
    const Installation installation = folder.installation(u"Default"_s, languageIndex);
    const Settings settings(installation);
    makeOdd(folder, settings, Oddity::TextPrompt);
    makeOdd(folder, settings, Oddity::MenuWithoutPrompt);
    QVERIFY(QFile::remove(folder.filePath(u"Default/src/night.mp3"_s)));
    QVERIFY(settings.WriteFilePath(1, folder.filePath(u"Default/src"_s)));
    const LibraryPreview preview = previewOpenedLibrary(settings, LibraryType::Default);
    const PlanReport& report = preview.report;
    QStringList texts;
    for (const PlanWarning& warning : report.warnings)
        texts << warning.text;
    QCOMPARE(texts.size(), 2);
    QVERIFY2(texts.filter(menuWarning).size() == 1, qPrintable(texts.join(u'\n')));
    QVERIFY2(texts.filter(audioWarning).size() == 1, qPrintable(texts.join(u'\n')));
    // The content column tells the format of every prompt that is MPEG audio.
    bool formatShown = false;
    for (const PlanReportRow& row : report.rows)
        formatShown = formatShown || row.content.contains(format);
    QVERIFY(formatShown);

    const QStringList problems = planProblems(preview.plan);
    QCOMPARE(problems.size(), 2);
    QVERIFY2(problems.first().endsWith(sourceAsOutput), qPrintable(problems.first()));
    QVERIFY2(problems.last().startsWith(missingPrompt), qPrintable(problems.last()));
}

void TestPlanWarnings::checkPrintsWarnings()
{
    const TemporaryProgramFolder folder(ProgramData::Installed);
    const Installation installation = folder.installation(u"Default"_s);
    const Settings settings(installation);
    makeOdd(folder, settings, Oddity::RenamedWave);
    makeOdd(folder, settings, Oddity::NoOperation);

    CliResult result = runCliAt(folder.path(), {u"check"_s, u"--library"_s, u"Default"_s});
    QCOMPARE(result.exitCode, 0);
    const QStringList warnings = result.outLines();
    QCOMPARE(warnings.size(), 2);
    for (const QString& line : warnings)
        QVERIFY2(line.startsWith(u"warning: "_s), qPrintable(line));

    // --strict fails on the same lines, the prompt audio among them.
    result = runCliAt(folder.path(), {u"check"_s, u"--strict"_s, u"--library"_s, u"Default"_s});
    QCOMPARE(result.exitCode, 1);
    QCOMPARE(result.outLines(), warnings);

    // Every library of the catalogue, one block each: its name, then its lines indented.
    result = runCliAt(folder.path(), {u"check"_s, u"--all"_s});
    QCOMPARE(result.exitCode, 0);
    QStringList expected{u"Default"_s};
    for (const QString& line : warnings)
        expected << u"  "_s + line;
    expected << u"MultiSegment"_s;
    QCOMPARE(result.outLines(), expected);
    result = runCliAt(folder.path(), {u"check"_s, u"--all"_s, u"--strict"_s});
    QCOMPARE(result.exitCode, 1);
    QCOMPARE(result.outLines(), expected);

    // A library that cannot be opened fails its own block; the others are still checked.
    QVERIFY(QDir(folder.filePath(u"MultiSegment"_s)).removeRecursively());
    QVERIFY(QFile::link(folder.filePath(u"gone"_s), folder.filePath(u"MultiSegment"_s)));
    result = runCliAt(folder.path(), {u"check"_s, u"--all"_s});
    QCOMPARE(result.exitCode, 1);
    const QStringList lines = result.outLines();
    QCOMPARE(lines.mid(0, expected.size() - 1), expected.mid(0, expected.size() - 1));
    QCOMPARE(lines.size(), expected.size() + 1);
    QCOMPARE(lines.at(expected.size() - 1), u"MultiSegment"_s);
    QVERIFY2(lines.last().startsWith(u"  The folder of the voice library \"MultiSegment\""_s),
             qPrintable(lines.last()));

    // A problem that stops Make fails --all without --strict.
    QVERIFY(QFile::remove(folder.filePath(u"tone/SFTONE.wav"_s)));
    result = runCliAt(folder.path(), {u"check"_s, u"--all"_s});
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(result.out.contains(u"SFTONE.wav"_s), qPrintable(result.out));
}

QTEST_GUILESS_MAIN(TestPlanWarnings)
#include "tst_planwarnings.moc"
