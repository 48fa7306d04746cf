/*
 * Checks how the system settings page is loaded from a library's config.ini and stored back into
 * it. A test builds a LibraryFixture, a throwaway program folder with its own settings, then calls
 * the load or store functions on it and compares the resulting state, or the raw bytes of the
 * file. The byte comparisons show that loading leaves the file alone and that a refused page or
 * folder changes nothing. Slots with a _data partner run once per row, with a new fixture for each
 * row that needs one.
 */
#include "editor/systemsettings.h"
#include "settings/installation.h"
#include "settings/settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// A program folder with an English language file and one library "lib".
class LibraryFixture
{
public:
    // A null array leaves config.ini out altogether, while an empty but non-null one creates an
    // empty file.
    explicit LibraryFixture(const QByteArray& libraryIni)
    {
        QDir root(m_dir.path());
        root.mkpath(u"config"_s);
        root.mkpath(u"lib"_s);
        write(u"config/english.lng"_s, "[frmMain]\r\n4126=Ringback\r\n4127=Music\r\n"
                                       "4128=Prompt\r\n4129=Off\r\n4130=Busy\r\n"
                                       "4131=No answer\r\n4132=Both\r\n4133=Tone\r\n");
        if (!libraryIni.isNull())
            write(u"lib/config.ini"_s, libraryIni);
        m_installation.programFolder = m_dir.path();
        m_installation.currentLibrary = u"lib"_s;
    }

    const ivr::Settings& settings() const { return m_settings; }
    QString path(const QString& relativePath) const { return m_dir.filePath(relativePath); }
    // Gives an empty array when the file cannot be opened, so a missing file and an empty one look
    // the same here.
    QByteArray settingsBytes() const
    {
        QFile file(path(u"lib/config.ini"_s));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The marker default tells an absent key from one that is stored with an empty value.
    QString sys(const QString& key) const
    {
        return m_settings.ReadLibraryValue(u"SYS"_s, key, u"<missing>"_s);
    }

private:
    // Returns void because QVERIFY leaves the function with a plain return. A failed open
    // therefore ends only this helper: the test is marked as failed, but the constructor goes on.
    void write(const QString& relativePath, const QByteArray& bytes)
    {
        QFile file(m_dir.filePath(relativePath));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Declaration order matters: m_settings is built from m_installation, so it must come after
    // it, and the folder, declared first, is removed last. The constructor body fills in the paths
    // only after m_settings exists.
    QTemporaryDir m_dir;
    ivr::Installation m_installation;
    ivr::Settings m_settings{m_installation};
};

// Builds a page whose list choices differ from the defaults for a missing file (2 against 3, 1
// against 0, 3 against 0, 8 against 5), so a written choice cannot be mistaken for a default. The
// -1 in cuiGua stands for a list with no selection.
ivr::SystemSettingsState pageWithTimings(const QString& holdTime, const QString& noAnsTime)
{
    ivr::SystemSettingsState page;
    page.operErrCnt = 2;
    page.ringDealMode = 1;
    page.followMe = 3;
    page.cuiGua = -1;
    page.waitDialTime = 8;
    page.holdTime = holdTime;
    page.noAnsTime = noAnsTime;
    return page;
}

} // namespace

class TestSystemSettings : public QObject
{
    Q_OBJECT

private slots:
    void defaultsWithoutSettingsFile();
    void loadsStoredValues();
    void storedIndexOutsideListLeavesNoSelection_data();
    void storedIndexOutsideListLeavesNoSelection();
    void timingsShownAsNumbers_data();
    void timingsShownAsNumbers();
    void missingFoldersFallBackWithoutWriting();
    void loadingWritesNothing();
    void timingAccepted_data();
    void timingAccepted();
    void storesPageInOrder();
    void timingsOutsideTheRange_data();
    void timingsOutsideTheRange();
    void textTheFileCannotHoldStoresNothing();
    void folderPaths_data();
    void folderPaths();
};

void TestSystemSettings::defaultsWithoutSettingsFile()
{
    // The null array means that there is no config.ini, so what follows comes from defaults and
    // the language file.
    LibraryFixture fixture{QByteArray()};
    const ivr::SystemSettingsState state = ivr::LoadSystemSettings(fixture.settings());

    QCOMPARE(state.sourceFolder, fixture.path(u"lib/src"_s));
    QCOMPARE(state.outputFolder, fixture.path(u"lib/RAZUDUZU"_s));
    QCOMPARE(state.operErrCnt, 3);
    QCOMPARE(state.ringDealModeOptions, (QStringList{u"Ringback"_s, u"Music"_s, u"Prompt"_s}));
    QCOMPARE(state.ringDealMode, 0);
    QCOMPARE(state.followMeOptions, (QStringList{u"Off"_s, u"Busy"_s, u"No answer"_s, u"Both"_s}));
    QCOMPARE(state.followMe, 0);
    // "Off" is language text 4129, which the FollowMe list shows as well; "Tone" is 4133.
    QCOMPARE(state.cuiGuaOptions, (QStringList{u"Off"_s, u"Tone"_s}));
    QCOMPARE(state.cuiGua, 0);
    QCOMPARE(state.waitDialTime, 5);
    QCOMPARE(state.holdTime, u"10"_s);
    QCOMPARE(state.noAnsTime, u"25"_s);
    QCOMPARE(state.extMaxNum, qint16(256));
    QCOMPARE(state.groupMaxNum, qint16(32));
    QCOMPARE(ivr::systemNumberOptions().first(), u"1"_s);
    QCOMPARE(ivr::systemNumberOptions().last(), u"9"_s);
    // Loading must not create the file that it failed to find.
    QVERIFY(!QFile::exists(fixture.path(u"lib/config.ini"_s)));
}

void TestSystemSettings::loadsStoredValues()
{
    LibraryFixture fixture("[SYS]\r\noperErrCnt=0\r\nRingDealMode=2\r\nFollowMe=3\r\nCuiGua=1\r\n"
                           "WaitDialTime=8\r\nHoldTime=7\r\nNoAnsTime=30\r\nextMaxNum=99\r\n"
                           "groupMaxNum=8\r\nRingDealModeStr=4128,4126xyz\r\n");
    const ivr::SystemSettingsState state = ivr::LoadSystemSettings(fixture.settings());

    // A stored 0 is a valid choice, the first entry, and must not be replaced by the default 3.
    QCOMPARE(state.operErrCnt, 0);
    // Only the first four characters of an option element are its text key.
    QCOMPARE(state.ringDealModeOptions, (QStringList{u"Prompt"_s, u"Ringback"_s}));
    // RingDealModeStr cuts the list to two entries, so the last index is 1 and the stored 2
    // selects nothing.
    QCOMPARE(state.ringDealMode, -1);
    QCOMPARE(state.followMe, 3);
    QCOMPARE(state.cuiGua, 1);
    QCOMPARE(state.waitDialTime, 8);
    QCOMPARE(state.holdTime, u"7"_s);
    QCOMPARE(state.noAnsTime, u"30"_s);
    QCOMPARE(state.extMaxNum, qint16(99));
    QCOMPARE(state.groupMaxNum, qint16(8));
}

// Each row must give -1, not the default 3, which is for an absent key. The numbers run from 1 to
// 9, so the last index is 8: 8.6 rounds to 9 and falls just past it.
void TestSystemSettings::storedIndexOutsideListLeavesNoSelection_data()
{
    QTest::addColumn<QByteArray>("ini");

    QTest::newRow("above the number list") << QByteArray("[SYS]\r\noperErrCnt=12\r\n");
    QTest::newRow("negative") << QByteArray("[SYS]\r\noperErrCnt=-1\r\n");
    QTest::newRow("too large for a whole number") << QByteArray("[SYS]\r\noperErrCnt=99999\r\n");
    QTest::newRow("rounds past the end of the list") << QByteArray("[SYS]\r\noperErrCnt=8.6\r\n");
}

void TestSystemSettings::storedIndexOutsideListLeavesNoSelection()
{
    QFETCH(QByteArray, ini);
    LibraryFixture fixture(ini);
    const ivr::SystemSettingsState state = ivr::LoadSystemSettings(fixture.settings());
    QCOMPARE(state.operErrCnt, -1);
    // The other lists still load.
    QCOMPARE(state.waitDialTime, 5);

    // Storing in that state keeps the value the list could not show.
    const QString stored = fixture.sys(u"operErrCnt"_s);
    // The loaded page goes back unchanged, with -1 for operErrCnt. That key is skipped, so 12, for
    // example, stays in the file, while WaitDialTime, absent before, is written with the 5 that
    // the page showed.
    ivr::SystemSettingsState page = state;
    QVERIFY(ivr::storeSystemPage(fixture.settings(), page).stored());
    QCOMPARE(fixture.sys(u"operErrCnt"_s), stored);
    QCOMPARE(fixture.sys(u"WaitDialTime"_s), u"5"_s);
}

// The leading number counts, read as decimal, and text without one counts as 0. An empty value
// also shows 0: the defaults 10 and 25 are only for keys that are absent.
void TestSystemSettings::timingsShownAsNumbers_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("shown");

    QTest::newRow("leading zero") << QByteArray("010") << u"10"_s;
    QTest::newRow("empty") << QByteArray("") << u"0"_s;
    QTest::newRow("trailing text") << QByteArray("8s") << u"8"_s;
    QTest::newRow("no number") << QByteArray("abc") << u"0"_s;
}

void TestSystemSettings::timingsShownAsNumbers()
{
    QFETCH(QByteArray, stored);
    QFETCH(QString, shown);
    LibraryFixture fixture("[SYS]\r\nHoldTime=" + stored + "\r\nNoAnsTime=" + stored + "\r\n");
    const ivr::SystemSettingsState state = ivr::LoadSystemSettings(fixture.settings());
    QCOMPARE(state.holdTime, shown);
    QCOMPARE(state.noAnsTime, shown);
}

void TestSystemSettings::missingFoldersFallBackWithoutWriting()
{
    // One path names a folder that does not exist and the other is empty; both must fall back to
    // the folders inside the library.
    LibraryFixture fixture("[FilePath]\r\nsrc=/no/such/folder\r\ndes=\r\n");
    QDir().mkpath(fixture.path(u"elsewhere"_s));
    const ivr::SystemSettingsState fallback = ivr::LoadSystemSettings(fixture.settings());
    QCOMPARE(fallback.sourceFolder, fixture.path(u"lib/src"_s));
    QCOMPARE(fallback.outputFolder, fixture.path(u"lib/RAZUDUZU"_s));
    // The fallback is only shown: the unusable path stays in the file as it was.
    QCOMPARE(fixture.settings().ReadLibraryValue(u"FilePath"_s, u"src"_s, {}),
             u"/no/such/folder"_s);

    // Index 1 is the output folder, stored under des. The folder was created above because a path
    // to a missing one would fall back again.
    fixture.settings().WriteFilePath(1, fixture.path(u"elsewhere"_s));
    const ivr::SystemSettingsState stored = ivr::LoadSystemSettings(fixture.settings());
    QCOMPARE(stored.outputFolder, fixture.path(u"elsewhere"_s));
}

void TestSystemSettings::loadingWritesNothing()
{
    // These are values that the page shows differently from how they are stored: 12 as no
    // selection, 010 as 10 and /nope as the fallback folder. None of these corrections may reach
    // the file.
    LibraryFixture fixture("[SYS]\r\noperErrCnt=12\r\nHoldTime=010\r\n[FilePath]\r\nsrc=/nope\r\n");
    const QByteArray before = fixture.settingsBytes();
    ivr::LoadSystemSettings(fixture.settings());
    QCOMPARE(fixture.settingsBytes(), before);
}

// The range is checked before any rounding: 31.2 and -0.5 are refused although rounding could
// bring them to 31 and 0. Blanks around the number are ignored, and text after it does not count,
// so "12abc" is judged as 12.
void TestSystemSettings::timingAccepted_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("31") << u"31"_s << true;
    QTest::newRow("31.5") << u"31.5"_s << false;
    QTest::newRow("31.2") << u"31.2"_s << false;
    QTest::newRow("32") << u"32"_s << false;
    QTest::newRow("blanks around 8") << u"  8  "_s << true;
    QTest::newRow("no number counts 0") << u"abc"_s << true;
    QTest::newRow("12abc") << u"12abc"_s << true;
    QTest::newRow("0") << u"0"_s << true;
    QTest::newRow("-1") << u"-1"_s << false;
    QTest::newRow("-0.5") << u"-0.5"_s << false;
    QTest::newRow("-5 with blanks") << u" -5"_s << false;
}

void TestSystemSettings::timingAccepted()
{
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QCOMPARE(ivr::timingAccepted(text), accepted);
}

// A list that shows no choice (CuiGua here) keeps what is stored.
void TestSystemSettings::storesPageInOrder()
{
    // The key already in the file has to keep its place and value, with the page's keys added
    // after it.
    LibraryFixture fixture("[SYS]\r\nextMaxNum=99\r\n");
    QVERIFY(
        ivr::storeSystemPage(fixture.settings(), pageWithTimings(u" 8 "_s, u"12abc"_s)).stored());

    // The blanks around 8 are dropped, but "12abc" is stored as typed. CuiGua is missing because
    // the page held -1, and storing also adds the code page.
    QCOMPARE(fixture.settingsBytes(), QByteArray("[SYS]\r\nextMaxNum=99\r\noperErrCnt=2\r\n"
                                                 "RingDealMode=1\r\nFollowMe=3\r\n"
                                                 "WaitDialTime=8\r\nHoldTime=8\r\n"
                                                 "NoAnsTime=12abc\r\n"
                                                 "[Library]\r\nCodePage=1252\r\n"));
}

// Only one timing is tested per row; the other is a valid 10. The "no answer" rows thus show that
// a good HoldTime is not written before NoAnsTime is refused.
void TestSystemSettings::timingsOutsideTheRange_data()
{
    QTest::addColumn<QString>("holdTime");
    QTest::addColumn<QString>("noAnsTime");
    QTest::addColumn<bool>("stored");

    QTest::newRow("hold -1") << u"-1"_s << u"10"_s << false;
    QTest::newRow("hold 0") << u"0"_s << u"10"_s << true;
    QTest::newRow("hold 31") << u"31"_s << u"10"_s << true;
    QTest::newRow("hold 31.5") << u"31.5"_s << u"10"_s << false;
    QTest::newRow("hold 32") << u"32"_s << u"10"_s << false;
    QTest::newRow("no answer -1") << u"10"_s << u"-1"_s << false;
    QTest::newRow("no answer 0") << u"10"_s << u"0"_s << true;
    QTest::newRow("no answer 31") << u"10"_s << u"31"_s << true;
    QTest::newRow("no answer 32") << u"10"_s << u"32"_s << false;
    QTest::newRow("no answer -0.2") << u"10"_s << u"-0.2"_s << false;
}

// A timing outside 0 to 31 stores nothing of the page, not even the lists.
void TestSystemSettings::timingsOutsideTheRange()
{
    QFETCH(QString, holdTime);
    QFETCH(QString, noAnsTime);
    QFETCH(bool, stored);
    // No row uses 3 for HoldTime, so a partial write would show up in the byte comparison.
    LibraryFixture fixture("[SYS]\r\nHoldTime=3\r\n");
    const QByteArray before = fixture.settingsBytes();
    const ivr::SystemPageResult result =
        ivr::storeSystemPage(fixture.settings(), pageWithTimings(holdTime, noAnsTime));
    QCOMPARE(result.stored(), stored);
    if (stored) {
        QCOMPARE(fixture.sys(u"HoldTime"_s), holdTime);
        QCOMPARE(fixture.sys(u"NoAnsTime"_s), noAnsTime);
        return;
    }
    QCOMPARE(result.outcome, ivr::SystemPageResult::Outcome::TimingRefused);
    // A timing out of range is reported by the outcome alone; the list of refusals is for values
    // that the file cannot hold.
    QVERIFY(result.refusals.isEmpty());
    QCOMPARE(fixture.settingsBytes(), before);
}

// Under code page 1252 a Chinese character cannot be held: the page is refused as a whole and
// the refusal names the box's key and the character.
void TestSystemSettings::textTheFileCannotHoldStoresNothing()
{
    LibraryFixture fixture("[SYS]\r\nHoldTime=3\r\n");
    const QByteArray before = fixture.settingsBytes();
    // "12秒" counts as 12 and passes the range check, so only the character check can stop this
    // page.
    const ivr::SystemPageResult result =
        ivr::storeSystemPage(fixture.settings(), pageWithTimings(u"12秒"_s, u"10"_s));
    QCOMPARE(result.outcome, ivr::SystemPageResult::Outcome::NotStored);
    QCOMPARE(result.refusals.size(), 1);
    QCOMPARE(result.refusals.first().key, u"HoldTime"_s);
    QCOMPARE(result.refusals.first().reason, ivr::ValueRefusal::Reason::Characters);
    QCOMPARE(result.refusals.first().characters, u"秒"_s);
    QCOMPARE(fixture.settingsBytes(), before);
}

// The limit is 254 bytes: the slash and 253 letters just fit, and one letter more is refused. The
// accented path passes because code page 1252 has its é.
void TestSystemSettings::folderPaths_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("stored");

    QTest::newRow("plain path") << u"/srv/prompts"_s << true;
    QTest::newRow("accented, in 1252") << u"/srv/invités"_s << true;
    QTest::newRow("Chinese, not in 1252") << u"/srv/语音"_s << false;
    QTest::newRow("254 bytes") << u"/"_s + QString(253, u'a') << true;
    QTest::newRow("255 bytes") << u"/"_s + QString(254, u'a') << false;
}

// A folder the file cannot hold whole leaves the stored one, which the box shows again.
void TestSystemSettings::folderPaths()
{
    QFETCH(QString, path);
    QFETCH(bool, stored);
    LibraryFixture fixture("[FilePath]\r\ndes=/old\r\n");
    const QByteArray before = fixture.settingsBytes();
    const auto refusal = ivr::storeFolderPath(fixture.settings(), 1, path);
    // An empty result means that the path was stored.
    QCOMPARE(!refusal, stored);
    if (stored) {
        QCOMPARE(fixture.settings().ReadLibraryValue(u"FilePath"_s, u"des"_s, {}), path);
        return;
    }
    // The refusal carries the whole path, not a shortened one.
    QCOMPARE(refusal->value, path);
    QCOMPARE(fixture.settingsBytes(), before);
    // The file still says /old, but no such folder is expected to exist, so the box shows the
    // library's own output folder.
    QCOMPARE(ivr::shownFolder(fixture.settings(), 1), fixture.path(u"lib/RAZUDUZU"_s));
}

// Runs the slots under a QCoreApplication, so no display is needed. The .moc include has to follow
// because a Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestSystemSettings)
#include "tst_systemsettings.moc"
