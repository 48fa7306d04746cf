/*
 * Checks that making a multi-segment voice set gives the right file names, contents and byte
 * totals in a throwaway program folder. Tests tick segments in a SegmentConfig or store them in
 * config.ini, derive a VoiceSetPlan and pass it to writeVoiceSet, then look at the output folder.
 * The code, name and size helpers are tested alone from data tables. A problem found in planning
 * must surface as an Error with no output folder created. The ProfileStore is shared, so it is
 * cleared after a settings file is rewritten directly.
 */
#include "editor/segmentconfig.h"
#include "settings/error.h"
#include "settings/profilestore.h"
#include "support/programfolder.h"
#include "voiceset/segmentmake.h"
#include "voiceset/segmentplan.h"
#include "voiceset/voicesetwriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace ivr;

namespace {

const QByteArray ToneBytes(1000, 't');

// A program folder with a tone, the Make texts and an empty multi-segment library; prompts are
// added per test.
class Fixture
{
public:
    // settings is initialised before this body fills installation. That works because Settings
    // keeps referring to the Installation instead of copying its fields, so it uses the folder and
    // library set here.
    Fixture()
    {
        installation.programFolder = m_folder.path();
        installation.currentLibrary = u"Ogm"_s;
        for (const QString& folder : {u"config"_s, u"Ogm"_s, u"ogm/src"_s, u"tone"_s})
            QDir(m_folder.path()).mkpath(folder);
        write(u"config/config.ini"_s, "[PbxType]\nnum=2\n");
        write(u"config/english.lng"_s,
              "[frmMainMode1]\n1001=Greeting\n1002=Second\n1003=Third\n1050=Made.\n1051=Size: \n");
        write(u"Ogm/config.ini"_s, "[FileName]\n");
        write(u"tone/SFTONE.wav"_s, ToneBytes);
        ProfileStore::shared().clear();
    }

    void write(const QString& relativePath, const QByteArray& bytes) const
    {
        QFile file(installation.pathBelow(relativePath));
        QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate),
                 qPrintable(file.fileName()));
        file.write(bytes);
    }

    void prompt(const QString& name, qsizetype size) const
    {
        write(u"ogm/src/"_s + name, QByteArray(size, 'p'));
    }

    QString output(const QString& name = QString()) const
    {
        return installation.ogmOutputFolder() + (name.isEmpty() ? QString() : u'/' + name);
    }

    QStringList outputFiles() const
    {
        return QDir(output()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot,
                                        QDir::Name);
    }

    qint64 make(const SegmentConfig& config) const
    {
        return writeVoiceSet(SegmentPlan(installation, config));
    }

    // Declared before settings, which refers to it. Members are built in this order and destroyed
    // in reverse, so installation outlives settings.
    Installation installation;
    Settings settings{installation};

private:
    QTemporaryDir m_folder;
};

// The configuration a user sees on a new library after choosing model 0: nothing ticked,
// every key of type 0.
SegmentConfig blankConfig(const Settings& settings)
{
    SegmentConfig config(settings);
    config.load();
    config.selectModel(0);
    return config;
}

// QDir lists names sorted while a plan keeps its own order, so planned names are sorted before the
// two are compared.
QStringList sorted(QStringList names)
{
    names.sort();
    return names;
}

} // namespace

class TestSegmentMake : public QObject
{
    Q_OBJECT

private slots:
    void keyCode_data();
    void keyCode();
    void keyFileName_data();
    void keyFileName();
    void megabytes_data();
    void megabytes();
    void nothingTicked();
    void everySegmentInOrder();
    void segmentZeroWithBlankName();
    void missingPromptStopsAfterSegmentZero();
    void uncheckedSectionWritesNoKeys();
    void keyFilesOfTickedSections();
    void trimmedAndCaseInsensitivePromptName();
    void previousOutputIsDeleted();
    void keyWithoutValueStopsMake_data();
    void keyWithoutValueStopsMake();
    void promptNameWithPathIsRefused();
    void outputFolderThatCannotBeCreated();
    void missingToneStopsFirst();
    void outputFolderLinkIsRefused();
    void storedPlanMatchesWhatMakeWrites();
    void deliveredLibrary();
};

// The key type picks the form of the three-character code: type 1 gives EZ and a digit, type 2
// gives E and two characters, types 3 and 4 give F0 and F2 with one more. An empty string means
// the pair has no code.
void TestSegmentMake::keyCode_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("code");
    QTest::newRow("type 0 writes nothing") << 0 << 0 << QString();
    QTest::newRow("function 0") << 1 << 0 << u"EZ0"_s;
    QTest::newRow("function 4") << 1 << 4 << u"EZ4"_s;
    QTest::newRow("extension 1 (index 0)") << 2 << 0 << u"E@@"_s;
    QTest::newRow("index 1") << 2 << 1 << u"E@A"_s;
    QTest::newRow("index 16") << 2 << 16 << u"EA@"_s;
    QTest::newRow("index 31") << 2 << 31 << u"EAO"_s;
    // The two characters are the high and low hexadecimal digit, each counted up from @. 254 is 15
    // * 16 + 14, which gives O (15 after @) and N (14 after @).
    QTest::newRow("index 254") << 2 << 254 << u"EON"_s;
    QTest::newRow("group in turn 1") << 3 << 0 << u"F00"_s;
    // One character covers 0 to 31: the digits 0 to 9, then A for 10 up to V for 31. Value 32 no
    // longer fits and gives no code.
    QTest::newRow("group in turn 32") << 3 << 31 << u"F0V"_s;
    QTest::newRow("group all ring 1") << 4 << 0 << u"F20"_s;
    QTest::newRow("group all ring 11") << 4 << 10 << u"F2A"_s;
    QTest::newRow("group beyond one code digit") << 3 << 32 << QString();
    QTest::newRow("function beyond one digit") << 1 << 10 << QString();
    QTest::newRow("no value") << 2 << -1 << QString();
    QTest::newRow("unknown type") << 5 << 0 << QString();
}

void TestSegmentMake::keyCode()
{
    QFETCH(int, type);
    QFETCH(int, value);
    QFETCH(QString, code);
    QCOMPARE(segmentKeyCode(type, value), code);
}

// k numbers the keys of three sections in one run, ten to a section. k % 10 is the leading digit
// and k / 10 picks A, B or C: 13 gives 3 and section 1, so 3B, then %%% and the code.
void TestSegmentMake::keyFileName_data()
{
    QTest::addColumn<int>("k");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("fileName");
    QTest::newRow("key 0 of section 0") << 0 << u"E@@"_s << u"0A%%%E@@.mp3"_s;
    QTest::newRow("key 3 of section 1") << 13 << u"EZ0"_s << u"3B%%%EZ0.mp3"_s;
    QTest::newRow("key 9 of section 2") << 29 << u"F0V"_s << u"9C%%%F0V.mp3"_s;
}

void TestSegmentMake::keyFileName()
{
    QFETCH(int, k);
    QFETCH(QString, code);
    QFETCH(QString, fileName);
    QCOMPARE(segmentKeyFileName(k, code), fileName);
    QCOMPARE(fileName.size(), 12);
}

void TestSegmentMake::megabytes_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("nothing") << qint64(0) << u"0.00"_s;
    QTest::newRow("one and a half") << qint64(1572864) << u"1.50"_s;
    // 1048575 is one byte short of 1024 * 1024, about 0.999999 MB, and must be rounded up instead
    // of cut to 0.99.
    QTest::newRow("rounds to two decimals") << qint64(1048575) << u"1.00"_s;
    // 3221225472 bytes do not fit a signed 32-bit integer, so the byte count has to stay 64 bits
    // wide.
    QTest::newRow("beyond 2 GB") << qint64(3) * 1024 * 1024 * 1024 << u"3072.00"_s;
}

void TestSegmentMake::megabytes()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(megabytesText(bytes), text);
}

void TestSegmentMake::nothingTicked()
{
    Fixture fixture;
    const SegmentConfig config = blankConfig(fixture.settings);
    const qint64 bytes = fixture.make(config);
    QCOMPARE(fixture.outputFiles(), QStringList({u"A%%%%G%%.mp3"_s, u"SFTONE.wav"_s}));
    QCOMPARE(QFileInfo(fixture.output(u"A%%%%G%%.mp3"_s)).size(), 0);
    QCOMPARE(QFileInfo(fixture.output(u"SFTONE.wav"_s)).size(), ToneBytes.size());
    QCOMPARE(bytes, ToneBytes.size());
    // 1000 bytes are about 0.001 MB and show as 0.00. The text is stored as "Size: " but appears
    // without its trailing space.
    QCOMPARE(segmentMakeSummary(fixture.installation, bytes), u"Made.\r\nSize:0.00MB"_s);
}

void TestSegmentMake::everySegmentInOrder()
{
    Fixture fixture;
    SegmentConfig config = blankConfig(fixture.settings);
    for (int s = 0; s < SegmentCount; ++s) {
        fixture.prompt(u"p%1.mp3"_s.arg(s), 100 * (s + 1));
        config.setTicked(s, true);
        config.setFileName(s, u"p%1.mp3"_s.arg(s));
    }
    const VoiceSetPlan plan = SegmentPlan(fixture.installation, config);
    QStringList names;
    for (const VoiceSetEntry& entry : plan.entries)
        names << entry.fileName;
    // Plan order is the tone, then the segments by number. Segment 3 fills W03 and W04 and segment
    // 4 fills W01 and W02, so the names are not in alphabetical order.
    const QStringList expected{u"SFTONE.wav"_s,   u"A%%%%G%%.mp3"_s, u"B%%%%G%%.mp3"_s,
                               u"C%%%%G%%.mp3"_s, u"W03%%0%%.mp3"_s, u"W04%%0%%.mp3"_s,
                               u"W01%%0%%.mp3"_s, u"W02%%0%%.mp3"_s, u"W00%%111.mp3"_s,
                               u"X10%%%%%.mp3"_s};
    QCOMPARE(names, expected);

    const qint64 bytes = fixture.make(config);
    // Segment 3 (400 bytes) and segment 4 (500 bytes) are copied and counted twice.
    QCOMPARE(bytes, ToneBytes.size() + 100 + 200 + 300 + 2 * 400 + 2 * 500 + 600 + 700);
    QCOMPARE(fixture.outputFiles(), sorted(expected));
    QCOMPARE(QFileInfo(fixture.output(u"W03%%0%%.mp3"_s)).size(), 400);
    QCOMPARE(QFileInfo(fixture.output(u"W04%%0%%.mp3"_s)).size(), 400);
    QCOMPARE(QFileInfo(fixture.output(u"X10%%%%%.mp3"_s)).size(), 700);
}

// A name of blanks counts as no name: segment 0 still gets its file, with no bytes, and its
// section stays ticked. Key 5 of type 1, its value left alone, therefore writes 5A%%%EZ0.mp3.
void TestSegmentMake::segmentZeroWithBlankName()
{
    Fixture fixture;
    SegmentConfig config = blankConfig(fixture.settings);
    config.setTicked(0, true);
    config.setFileName(0, u"   "_s);
    config.setKeyType(5, 1);
    fixture.make(config);
    QCOMPARE(fixture.outputFiles(),
             QStringList({u"5A%%%EZ0.mp3"_s, u"A%%%%G%%.mp3"_s, u"SFTONE.wav"_s}));
    QCOMPARE(QFileInfo(fixture.output(u"A%%%%G%%.mp3"_s)).size(), 0);
}

// Segments 0 and 2 could be written, but the missing prompt of segment 1 stops the whole Make. The
// output folder must not exist afterwards, not even with the file for segment 0.
void TestSegmentMake::missingPromptStopsAfterSegmentZero()
{
    Fixture fixture;
    fixture.prompt(u"c.mp3"_s, 10);
    SegmentConfig config = blankConfig(fixture.settings);
    config.setTicked(1, true);
    config.setFileName(1, u"missing.mp3"_s);
    config.setTicked(2, true);
    config.setFileName(2, u"c.mp3"_s);
    config.setKeyType(0, 2);
    try {
        fixture.make(config);
        QFAIL("Make must stop at the missing prompt");
    } catch (const Error& error) {
        QVERIFY2(error.description().contains(u"missing.mp3"_s), qPrintable(error.description()));
    }
    QVERIFY(!QFileInfo::exists(fixture.output()));
}

void TestSegmentMake::uncheckedSectionWritesNoKeys()
{
    Fixture fixture;
    fixture.prompt(u"b.mp3"_s, 10);
    SegmentConfig config = blankConfig(fixture.settings);
    config.setTicked(1, true);
    config.setFileName(1, u"b.mp3"_s);
    // 1 + k % 4 runs through types 1 to 4 and is never 0, so these ten keys of section 2 stay out
    // only because their section is not ticked.
    for (int k = 20; k < 30; ++k)
        config.setKeyType(k, 1 + k % 4);
    config.setKeyType(10, 3);
    fixture.make(config);
    QCOMPARE(fixture.outputFiles(), QStringList({u"0B%%%F00.mp3"_s, u"A%%%%G%%.mp3"_s,
                                                 u"B%%%%G%%.mp3"_s, u"SFTONE.wav"_s}));
}

void TestSegmentMake::keyFilesOfTickedSections()
{
    Fixture fixture;
    SegmentConfig config = blankConfig(fixture.settings);
    config.setTicked(0, true);
    config.setKeyType(0, 2);
    // 254 is the highest extension index in these tests and gives EON. Further down, 31 gives F2V
    // for type 4 and F0V for type 3. Section 1 is ticked with type 0 keys alone, so it adds no key
    // file.
    config.setKeyValue(0, 254);
    config.setKeyType(9, 4);
    config.setKeyValue(9, 31);
    config.setTicked(1, true);
    config.setTicked(2, true);
    config.setKeyType(29, 3);
    config.setKeyValue(29, 31);
    const VoiceSetPlan plan = SegmentPlan(fixture.installation, config);
    QStringList keyNames;
    for (const VoiceSetEntry& entry : plan.entries) {
        if (entry.kind == VoiceSetEntry::Kind::Key) {
            keyNames << entry.fileName;
            QVERIFY(!entry.isCopy());
        }
    }
    QCOMPARE(keyNames, QStringList({u"0A%%%EON.mp3"_s, u"9A%%%F2V.mp3"_s, u"9C%%%F0V.mp3"_s}));
    QCOMPARE(fixture.make(config), ToneBytes.size());
    for (const QString& name : keyNames)
        QCOMPARE(QFileInfo(fixture.output(name)).size(), 0);
}

void TestSegmentMake::trimmedAndCaseInsensitivePromptName()
{
    Fixture fixture;
    // (1572864 - 1000) / 2 is 785932. Two copies plus the tone make exactly 1572864 bytes, which
    // is 1.5 * 1024 * 1024 and shows as 1.50.
    const qsizetype promptSize = (1572864 - ToneBytes.size()) / 2;
    fixture.prompt(u"intro.mp3"_s, promptSize);
    SegmentConfig config = blankConfig(fixture.settings);
    config.setTicked(0, true);
    config.setFileName(0, u"  intro.mp3 "_s);
    config.setTicked(6, true);
    config.setFileName(6, u"Intro.MP3"_s);
    const qint64 bytes = fixture.make(config);
    QCOMPARE(QFileInfo(fixture.output(u"A%%%%G%%.mp3"_s)).size(), promptSize);
    QCOMPARE(QFileInfo(fixture.output(u"X10%%%%%.mp3"_s)).size(), promptSize);
    QCOMPARE(bytes, 1572864);
    QCOMPARE(segmentMakeSummary(fixture.installation, bytes), u"Made.\r\nSize:1.50MB"_s);
}

void TestSegmentMake::previousOutputIsDeleted()
{
    Fixture fixture;
    QDir().mkpath(fixture.output());
    // The new plan has no such key file, so writing the planned files over the old ones would
    // leave it behind. The folder has to be emptied first.
    fixture.write(u"ogm/RAZUDUZU/0A%%%EZ0.mp3"_s, "");
    fixture.write(u"ogm/RAZUDUZU/SFTONE.wav"_s, "stale");
    fixture.make(blankConfig(fixture.settings));
    QCOMPARE(fixture.outputFiles(), QStringList({u"A%%%%G%%.mp3"_s, u"SFTONE.wav"_s}));
    QCOMPARE(QFileInfo(fixture.output(u"SFTONE.wav"_s)).size(), ToneBytes.size());
}

void TestSegmentMake::keyWithoutValueStopsMake_data()
{
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<QString>("mentioned");
    QTest::newRow("value beyond its list") << QByteArray("2,300") << u"no value"_s;
    QTest::newRow("unknown key type") << QByteArray("9,0") << u"key type"_s;
}

void TestSegmentMake::keyWithoutValueStopsMake()
{
    QFETCH(QByteArray, entry);
    QFETCH(QString, mentioned);
    Fixture fixture;
    // "ogm0=1," ticks segment 0 with no prompt name. The neighbours of key 3 hold usable pairs, or
    // 0,0 for no file, so the problem reported must be that of key 3.
    fixture.write(u"Ogm/config.ini"_s,
                  "[FileName]\nogm0=1,\nogm0_0=1,0\nogm0_1=0,0\nogm0_2=0,0\nogm0_3=" + entry +
                      "\nogm0_4=3,1\n");
    ProfileStore::shared().clear();
    SegmentConfig config(fixture.settings);
    config.load();
    // Planning records the problem without throwing; the Error comes when the plan is passed to
    // writeVoiceSet.
    const VoiceSetPlan plan = SegmentPlan(fixture.installation, config);
    QVERIFY(plan.firstProblem().contains(mentioned));
    QVERIFY(plan.firstProblem().contains(u"key 3 of \"Greeting\""_s, Qt::CaseInsensitive));
    QVERIFY_THROWS_EXCEPTION(Error, writeVoiceSet(plan));
    // No name is made up for it, and nothing at all is written.
    QVERIFY(!QFileInfo::exists(fixture.output()));
}

void TestSegmentMake::promptNameWithPathIsRefused()
{
    Fixture fixture;
    SegmentConfig config = blankConfig(fixture.settings);
    config.setTicked(5, true);
    // Seen from ogm/src this path leads to the tone, which exists. The Error is thus about the
    // path in the name, not about a missing file.
    config.setFileName(5, u"../../tone/SFTONE.wav"_s);
    QVERIFY_THROWS_EXCEPTION(Error, fixture.make(config));
    QVERIFY(!QFileInfo::exists(fixture.output()));
}

void TestSegmentMake::outputFolderThatCannotBeCreated()
{
    Fixture fixture;
    // A plain file takes the place of ogm, so no folder can be made below it. The blank
    // configuration needs no prompt, so losing ogm/src does not cause the Error.
    QDir(fixture.installation.pathBelow(u"ogm"_s)).removeRecursively();
    fixture.write(u"ogm"_s, "a file where the ogm folder belongs");
    try {
        fixture.make(blankConfig(fixture.settings));
        QFAIL("Make must report the folder it could not create");
    } catch (const Error& error) {
        QVERIFY2(error.description().contains(fixture.output()), qPrintable(error.description()));
    }
}

void TestSegmentMake::missingToneStopsFirst()
{
    Fixture fixture;
    // The tone is the first entry of a plan and is needed even when nothing is ticked.
    QVERIFY(QFile::remove(fixture.installation.toneFolder() + u"/SFTONE.wav"_s));
    try {
        fixture.make(blankConfig(fixture.settings));
        QFAIL("Make must stop without its tone");
    } catch (const Error& error) {
        QVERIFY2(error.description().contains(u"SFTONE.wav"_s), qPrintable(error.description()));
    }
    QVERIFY(!QFileInfo::exists(fixture.output()));
}

void TestSegmentMake::outputFolderLinkIsRefused()
{
    Fixture fixture;
    QTemporaryDir elsewhere;
    QFile keep(elsewhere.filePath(u"keep.txt"_s));
    QVERIFY(keep.open(QIODevice::WriteOnly));
    keep.close();
    // A Make deletes what the output folder held before. Through a link that would empty a foreign
    // folder, so the plan must report a problem and keep.txt must survive.
    QVERIFY(QFile::link(elsewhere.path(), fixture.output()));
    const VoiceSetPlan plan = SegmentPlan(fixture.installation, blankConfig(fixture.settings));
    QVERIFY(!plan.outputFolderProblem.isEmpty());
    QVERIFY_THROWS_EXCEPTION(Error, writeVoiceSet(plan));
    QVERIFY(QFileInfo::exists(elsewhere.filePath(u"keep.txt"_s)));
}

void TestSegmentMake::storedPlanMatchesWhatMakeWrites()
{
    Fixture fixture;
    fixture.prompt(u"a.mp3"_s, 50);
    fixture.prompt(u"w.mp3"_s, 70);
    // Keys are stored as type,value: ogm0_1=2,3 is key 1 of section 0 with code E@C, and
    // ogm1_0=4,1 is key 0 of section 1 with code F21.
    fixture.write(u"Ogm/config.ini"_s, "[FileName]\nogm0=1,a.mp3\nogm3=1,w.mp3\nogm1=1,\n"
                                       "ogm0_1=2,3\nogm0_2=0,0\nogm1_0=4,1\n[PbxType]\njx=2\n");
    ProfileStore::shared().clear();
    const VoiceSetPlan plan = storedSegmentPlan(fixture.settings);
    QVERIFY(plan.firstProblem().isEmpty());
    QStringList planned;
    for (const VoiceSetEntry& entry : plan.entries)
        planned << entry.fileName;
    QCOMPARE(writeVoiceSet(plan), ToneBytes.size() + 50 + 2 * 70);
    QCOMPARE(fixture.outputFiles(), sorted(planned));
    // Keys missing from the file read as extension 1 of their ticked section.
    QVERIFY(planned.contains(u"0A%%%E@@.mp3"_s));
    QVERIFY(planned.contains(u"1A%%%E@C.mp3"_s));
    QVERIFY(!planned.contains(u"2A%%%E@@.mp3"_s));
    QVERIFY(planned.contains(u"0B%%%F21.mp3"_s));
    // The tone, one file for segment 0, two for segment 3, nine keys of section 0 since its key 2
    // is type 0, and ten keys of section 1: 23 in all. Segment 1 has no prompt name and, unlike
    // segment 0, gets no empty file.
    QCOMPARE(planned.size(), 1 + 1 + 2 + 9 + 10);
}

void TestSegmentMake::deliveredLibrary()
{
    const test::TemporaryProgramFolder folder(test::ProgramData::Installed);
    const Installation installation = folder.installation(u"MultiSegment"_s);
    ProfileStore::shared().clear();
    const Settings settings(installation);
    const VoiceSetPlan plan = storedSegmentPlan(settings);
    QVERIFY2(plan.firstProblem().isEmpty(), qPrintable(plan.firstProblem()));
    QStringList planned;
    for (const VoiceSetEntry& entry : plan.entries)
        planned << entry.fileName;
    const qint64 bytes = writeVoiceSet(plan);
    QVERIFY(bytes > 0);
    const QStringList written =
        QDir(installation.ogmOutputFolder()).entryList(QDir::Files, QDir::Name);
    QCOMPARE(written, sorted(planned));
    QCOMPARE(planned.first(), u"SFTONE.wav"_s);
    QVERIFY(planned.contains(u"A%%%%G%%.mp3"_s));
    for (const QString& name : planned) {
        if (name != u"SFTONE.wav"_s)
            QCOMPARE(name.size(), 12);
    }
}

// Runs with a QCoreApplication, so no display is needed. The moc output is included below because
// the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestSegmentMake)
#include "tst_segmentmake.moc"
