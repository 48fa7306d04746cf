/*
 * Pins down how Installation derives paths and how Settings reads and writes the ini files behind
 * them, byte for byte. Tests put files into a TemporaryProgramFolder, take an Installation from
 * it, act through Settings and compare the raw file or the value read back. A library that is
 * missing or named like a path causes no error: reads give the fallback and writes are dropped.
 * The code page belongs to the library file, and its [Library] record, once there, outranks the
 * interface language.
 */
#include "settings/librarycodepage.h"
#include "settings/settings.h"
#include "support/programfolder.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using ivr::Settings;
using ivr::test::TemporaryProgramFolder;

namespace {

// What the first write into a new or plain ASCII library file adds under the English interface.
const QByteArray westernRecord = "[Library]\r\nCodePage=1252\r\n";

} // namespace

class TestSettings : public QObject
{
    Q_OBJECT

private slots:
    void buildsPathsBelowProgramFolder();
    void globalFileMissingGivesOneModel();
    void readsGlobalModelList();
    void readsLibraryValueWithDefaults();
    void addsListValue_data();
    void addsListValue();
    void removesListValue_data();
    void removesListValue();
    void writesEachSection_data();
    void writesEachSection();
    void writeForMissingLibraryIsLost();
    void followsCurrentLibrary();
    void keepsLibraryAccessInsideProgramFolder_data();
    void keepsLibraryAccessInsideProgramFolder();
    void storesChineseInLanguageCodePage();
    void libraryKeepsItsCodePageUnderEveryLanguage_data();
    void libraryKeepsItsCodePageUnderEveryLanguage();
    void libraryWithoutRecordKeepsTheLanguageCodePage();
    void installedCopyHoldsDataButNoPrograms();
};

void TestSettings::buildsPathsBelowProgramFolder()
{
    ivr::Installation installation;
    installation.programFolder = u"/opt/ivrdesk"_s;
    installation.currentLibrary = u"Shop"_s;
    QCOMPARE(installation.globalSettingsPath(), u"/opt/ivrdesk/config/config.ini"_s);
    QCOMPARE(installation.templatePath(2), u"/opt/ivrdesk/config/2/config.ini"_s);
    QCOMPARE(installation.cataloguePath(), u"/opt/ivrdesk/config/kvt.mdb"_s);
    QCOMPARE(installation.toneFolder(), u"/opt/ivrdesk/tone"_s);
    QCOMPARE(installation.ogmSourceFolder(), u"/opt/ivrdesk/ogm/src"_s);
    QCOMPARE(installation.ogmOutputFolder(), u"/opt/ivrdesk/ogm/RAZUDUZU"_s);
    QCOMPARE(installation.libraryFolder(u"Other"_s), u"/opt/ivrdesk/Other"_s);
    QCOMPARE(installation.librarySettingsPath(), u"/opt/ivrdesk/Shop/config.ini"_s);
}

void TestSettings::globalFileMissingGivesOneModel()
{
    TemporaryProgramFolder folder;
    const ivr::Installation installation = folder.installation(u"Lib"_s);
    const Settings settings(installation);
    // No file exists, so both reads return the fallback passed in. A num of 0 together with a p0
    // makes a list of one model.
    QCOMPARE(settings.ReadGlobalPbxValue(u"num"_s, u"0"_s), u"0"_s);
    QCOMPARE(settings.ReadGlobalPbxValue(u"p0"_s, u"M408J-TQ"_s), u"M408J-TQ"_s);
}

void TestSettings::readsGlobalModelList()
{
    TemporaryProgramFolder folder;
    // Section and key are stored in another letter case than they are asked for, and must still
    // match. NUM=1 goes with p0 and p1, so it is the last index and not a count; p2 is missing and
    // gives the fallback.
    folder.writeFile(u"config/config.ini"_s, "[pbxtype]\r\nNUM=1\r\np0=M408J-TQ\r\np1=M816\r\n");
    const ivr::Installation installation = folder.installation(u"Lib"_s);
    const Settings settings(installation);
    QCOMPARE(settings.ReadGlobalPbxValue(u"num"_s, u"0"_s), u"1"_s);
    QCOMPARE(settings.ReadGlobalPbxValue(u"p1"_s, u"M408J-TQ"_s), u"M816"_s);
    QCOMPARE(settings.ReadGlobalPbxValue(u"p2"_s, u"M408J-TQ"_s), u"M408J-TQ"_s);
}

void TestSettings::readsLibraryValueWithDefaults()
{
    TemporaryProgramFolder folder;
    folder.writeFile(u"Lib/config.ini"_s,
                     "[listview]\r\nRoot=1,2\r\ncodeNoDial=\r\n[SYS]\r\nHoldTime = 12 \r\n");
    const ivr::Installation installation = folder.installation(u"Lib"_s);
    const Settings settings(installation);
    QCOMPARE(settings.ReadLibraryValue(u"ListView"_s, u"root"_s, QString()), u"1,2"_s);
    // A key that is present with nothing after the equals sign gives an empty string. The fallback
    // is for missing keys, as operErrCnt shows below.
    QCOMPARE(settings.ReadLibraryValue(u"ListView"_s, u"codeNoDial"_s, u"A,B,C,D,E,F"_s),
             QString());
    // Blanks around the key and the value are dropped, so "HoldTime = 12 " reads as 12.
    QCOMPARE(settings.ReadLibraryValue(u"SYS"_s, u"HoldTime"_s, u"10"_s), u"12"_s);
    QCOMPARE(settings.ReadLibraryValue(u"SYS"_s, u"operErrCnt"_s, u"3"_s), u"3"_s);
}

void TestSettings::addsListValue_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QByteArray>("after");

    // A comma goes in only if there is a value already: 1,2 and 3 give 1,2,3, while an empty value
    // and 4 give 4. Items are not checked, so duplicates stay and an empty item turns 1 into "1,".
    // A missing key is added at the end of its section.
    QTest::newRow("missing key") << QByteArray("[ListView]\r\nroot=1\r\n") << u"3"_s
                                 << QByteArray("[ListView]\r\nroot=1\r\n13=3\r\n");
    QTest::newRow("appended") << QByteArray("[ListView]\r\n13=1,2\r\n") << u"3"_s
                              << QByteArray("[ListView]\r\n13=1,2,3\r\n");
    QTest::newRow("duplicate appended") << QByteArray("[ListView]\r\n13=1,2\r\n") << u"2"_s
                                        << QByteArray("[ListView]\r\n13=1,2,2\r\n");
    QTest::newRow("empty item leaves a comma") << QByteArray("[ListView]\r\n13=1\r\n") << QString()
                                               << QByteArray("[ListView]\r\n13=1,\r\n");
    QTest::newRow("empty value") << QByteArray("[ListView]\r\n13=\r\n") << u"4"_s
                                 << QByteArray("[ListView]\r\n13=4\r\n");
}

void TestSettings::addsListValue()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, item);
    QFETCH(QByteArray, after);
    TemporaryProgramFolder folder;
    // The code page record is already in the file, so AddListValue has none to add and the
    // comparison shows the list change alone.
    folder.writeFile(u"Lib/config.ini"_s, westernRecord + before);
    const ivr::Installation installation = folder.installation(u"Lib"_s);
    Settings(installation).AddListValue(u"13"_s, item);
    QCOMPARE(folder.readFile(u"Lib/config.ini"_s), westernRecord + after);
}

void TestSettings::removesListValue_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QByteArray>("after");

    QTest::newRow("every occurrence") << QByteArray("[ListView]\r\n1=1,2,3,2\r\n") << u"2"_s
                                      << QByteArray("[ListView]\r\n1=1,3\r\n");
    QTest::newRow("last item leaves an empty value")
        << QByteArray("[ListView]\r\n1=2\r\n") << u"2"_s << QByteArray("[ListView]\r\n1=\r\n");
    // When the key is missing no empty 1= is created, whereas removing the last item in the row
    // above leaves one.
    QTest::newRow("missing key writes nothing") << QByteArray("[ListView]\r\nroot=1\r\n") << u"2"_s
                                                << QByteArray("[ListView]\r\nroot=1\r\n");
    QTest::newRow("empty value writes nothing")
        << QByteArray("[ListView]\n1=\n") << u"2"_s << QByteArray("[ListView]\n1=\n");
    // The results fit a rebuild that puts a comma before a part only once there is text in front.
    // In ",3" the empty first part leaves no text, so 3 gets no comma. Taking 4 out of "3,,4,"
    // grows the text from "3" to "3," and then "3,,".
    QTest::newRow("leading empty part disappears")
        << QByteArray("[ListView]\r\n1=,3\r\n") << u"5"_s << QByteArray("[ListView]\r\n1=3\r\n");
    QTest::newRow("later empty parts stay") << QByteArray("[ListView]\r\n1=3,,4,\r\n") << u"4"_s
                                            << QByteArray("[ListView]\r\n1=3,,\r\n");
    QTest::newRow("case-sensitive items")
        << QByteArray("[ListView]\r\n1=a,A\r\n") << u"a"_s << QByteArray("[ListView]\r\n1=A\r\n");
    QTest::newRow("whole items only")
        << QByteArray("[ListView]\r\n1=12,2\r\n") << u"2"_s << QByteArray("[ListView]\r\n1=12\r\n");
}

void TestSettings::removesListValue()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, item);
    QFETCH(QByteArray, after);
    TemporaryProgramFolder folder;
    folder.writeFile(u"Lib/config.ini"_s, westernRecord + before);
    const ivr::Installation installation = folder.installation(u"Lib"_s);
    Settings(installation).RemoveListValue(u"1"_s, item);
    QCOMPARE(folder.readFile(u"Lib/config.ini"_s), westernRecord + after);
}

void TestSettings::writesEachSection_data()
{
    // Operations 10 to 14 pick a writer in the switch of the test. Other numbers are passed on to
    // WriteFilePath as its own argument, where 0 selects src and both 1 and 7 select des.
    QTest::addColumn<int>("operation");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");

    QTest::newRow("WriteFilePath 0") << 0 << u"FilePath"_s << u"src"_s;
    QTest::newRow("WriteFilePath 1") << 1 << u"FilePath"_s << u"des"_s;
    QTest::newRow("WriteFilePath 7") << 7 << u"FilePath"_s << u"des"_s;
    QTest::newRow("WriteFileNameValue") << 10 << u"FileName"_s << u"12_c0"_s;
    QTest::newRow("WriteNoDialValue") << 11 << u"NoDial"_s << u"12_c0"_s;
    QTest::newRow("WriteSysValue") << 12 << u"SYS"_s << u"12_c0"_s;
    QTest::newRow("WritePbxModel") << 13 << u"PbxType"_s << u"jx"_s;
    QTest::newRow("WriteListValue") << 14 << u"ListView"_s << u"12_c0"_s;
}

void TestSettings::writesEachSection()
{
    QFETCH(int, operation);
    QFETCH(QString, section);
    QFETCH(QString, key);
    TemporaryProgramFolder folder;
    // The library folder must exist, or the write would be dropped. Only config.ini is missing,
    // and the first write creates it.
    folder.makeFolder(u"Lib"_s);
    const ivr::Installation installation = folder.installation(u"Lib"_s);
    const Settings settings(installation);
    const QString value = u"/data/value 1"_s;
    const QString nodeKey = u"12_c0"_s;

    switch (operation) {
    case 10:
        settings.WriteFileNameValue(nodeKey, value);
        break;
    case 11:
        settings.WriteNoDialValue(nodeKey, value);
        break;
    case 12:
        settings.WriteSysValue(nodeKey, value);
        break;
    case 13:
        settings.WritePbxModel(value);
        break;
    case 14:
        settings.WriteListValue(nodeKey, value);
        break;
    default:
        settings.WriteFilePath(operation, value);
    }
    // A new file starts with the code page record and the written section follows. An existing
    // file gets the record at its end instead, as in followsCurrentLibrary.
    const QByteArray expected = westernRecord + "[" + section.toLatin1() + "]\r\n" +
                                key.toLatin1() + "=" + value.toLatin1() + "\r\n";
    QCOMPARE(folder.readFile(u"Lib/config.ini"_s), expected);
    QCOMPARE(settings.ReadLibraryValue(section, key, QString()), value);
}

void TestSettings::writeForMissingLibraryIsLost()
{
    TemporaryProgramFolder folder;
    const ivr::Installation installation = folder.installation(u"Gone"_s);
    const Settings settings(installation);
    // Both calls are expected to do nothing and not to throw. The last check lists the whole
    // program folder, so a stray file elsewhere would show up as well.
    settings.WriteSysValue(u"HoldTime"_s, u"10"_s);
    settings.AddListValue(u"1"_s, u"2"_s);
    QVERIFY(!QDir(folder.filePath(u"Gone"_s)).exists());
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

void TestSettings::followsCurrentLibrary()
{
    TemporaryProgramFolder folder;
    folder.writeFile(u"A/config.ini"_s, "[SYS]\r\nHoldTime=1\r\n");
    folder.writeFile(u"B/config.ini"_s, "[SYS]\r\nHoldTime=2\r\n");
    ivr::Installation installation = folder.installation(u"A"_s);
    const Settings settings(installation);
    QCOMPARE(settings.ReadLibraryValue(u"SYS"_s, u"HoldTime"_s, QString()), u"1"_s);
    // Settings looks up the library name when it is used, so this assignment moves the existing
    // object to B. The Installation must therefore outlive the Settings made from it.
    installation.currentLibrary = u"B"_s;
    QCOMPARE(settings.ReadLibraryValue(u"SYS"_s, u"HoldTime"_s, QString()), u"2"_s);
    settings.WriteSysValue(u"HoldTime"_s, u"3"_s);
    QCOMPARE(folder.readFile(u"A/config.ini"_s), QByteArray("[SYS]\r\nHoldTime=1\r\n"));
    // The file was plain ASCII without a record, so the write also adds one, after the existing
    // section.
    QCOMPARE(folder.readFile(u"B/config.ini"_s), "[SYS]\r\nHoldTime=3\r\n" + westernRecord);
}

void TestSettings::keepsLibraryAccessInsideProgramFolder_data()
{
    // None of these names a folder directly below the program folder. An empty name or a dot means
    // the program folder itself, config/3 lies one level too deep, and the other two climb out,
    // the last with a backslash as separator.
    QTest::addColumn<QString>("library");
    QTest::newRow("empty") << QString();
    QTest::newRow("dot") << u"."_s;
    QTest::newRow("parent") << u".."_s;
    QTest::newRow("nested") << u"config/3"_s;
    QTest::newRow("backslash") << u"..\\x"_s;
}

void TestSettings::keepsLibraryAccessInsideProgramFolder()
{
    QFETCH(QString, library);
    TemporaryProgramFolder folder;
    // Files such a name would reach if it were taken as a path.
    folder.writeFile(u"config.ini"_s, "[SYS]\r\nHoldTime=1\r\n");
    folder.writeFile(u"config/3/config.ini"_s, "[SYS]\r\nHoldTime=1\r\n");
    const ivr::Installation installation = folder.installation(library);
    const Settings settings(installation);

    QCOMPARE(settings.ReadLibraryValue(u"SYS"_s, u"HoldTime"_s, u"d"_s), u"d"_s);
    settings.WriteSysValue(u"HoldTime"_s, u"9"_s);
    QCOMPARE(folder.readFile(u"config.ini"_s), QByteArray("[SYS]\r\nHoldTime=1\r\n"));
    QCOMPARE(folder.readFile(u"config/3/config.ini"_s), QByteArray("[SYS]\r\nHoldTime=1\r\n"));
    // Only the two entries made by the test may be there. The extra parentheses keep the commas of
    // the list from splitting the macro arguments.
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             (QStringList{u"config"_s, u"config.ini"_s}));
}

void TestSettings::storesChineseInLanguageCodePage()
{
    TemporaryProgramFolder folder;
    folder.makeFolder(u"Lib"_s);
    const ivr::Installation installation = folder.installation(u"Lib"_s, 1);
    const Settings settings(installation);
    settings.WriteFileNameValue(u"12"_s, u"中文.mp3"_s);
    // The record for code page 936 comes first, then the name in that encoding: 中 is D6 D0 and 文
    // is CE C4. UTF-8 would take three bytes for each.
    QCOMPARE(folder.readFile(u"Lib/config.ini"_s),
             QByteArray("[Library]\r\nCodePage=936\r\n[FileName]\r\n12=\xd6\xd0\xce\xc4.mp3\r\n"));
    QCOMPARE(settings.ReadLibraryValue(u"FileName"_s, u"12"_s, QString()), u"中文.mp3"_s);
}

void TestSettings::libraryKeepsItsCodePageUnderEveryLanguage_data()
{
    QTest::addColumn<int>("languageIndex");
    QTest::newRow("Simplified Chinese") << 1;
    QTest::newRow("English") << 0;
    QTest::newRow("Traditional Chinese") << 2;
}

// A library written from the Simplified Chinese interface, opened from another.
void TestSettings::libraryKeepsItsCodePageUnderEveryLanguage()
{
    QFETCH(int, languageIndex);
    TemporaryProgramFolder folder;
    // Plain ASCII reads the same in all the code pages used here, so the file commits to none and
    // the first write can choose.
    folder.writeFile(u"Lib/config.ini"_s, "[PbxType]\r\njx=0\r\n[FileName]\r\n1=\r\n");
    const QString prompt = u"欢迎词.mp3"_s;
    const QByteArray promptBytes = "\xbb\xb6\xd3\xad\xb4\xca.mp3";
    {
        // This write settles the code page for later ones. The new key goes to the end of its
        // section and the record to the end of the file.
        const ivr::Installation chinese = folder.installation(u"Lib"_s, 1);
        Settings(chinese).WriteFileNameValue(u"12"_s, prompt);
    }
    const QByteArray written = "[PbxType]\r\njx=0\r\n[FileName]\r\n1=\r\n12=" + promptBytes +
                               "\r\n[Library]\r\nCodePage=936\r\n";
    QCOMPARE(folder.readFile(u"Lib/config.ini"_s), written);

    const ivr::Installation installation = folder.installation(u"Lib"_s, languageIndex);
    const Settings settings(installation);
    // The second argument is the code page of the interface, which counts when the file has no
    // record. Here the record says 936, so Gbk comes back under all three languages.
    QCOMPARE(ivr::libraryFileCodePage(installation.librarySettingsPath(), installation.codePage()),
             ivr::CodePage::Gbk);
    QCOMPARE(settings.ReadLibraryValue(u"FileName"_s, u"12"_s, QString()), prompt);

    // Saving changes the entries written and no other byte, in the library's own code page.
    settings.WriteSysValue(u"HoldTime"_s, u"12"_s);
    // Key 1 exists with an empty value and is filled in place. [SYS] is new and goes to the end,
    // after the record, and writing 12 with its old value changes nothing.
    settings.WriteFileNameValue(u"1"_s, u"中文.mp3"_s);
    settings.WriteFileNameValue(u"12"_s, prompt);
    QCOMPARE(folder.readFile(u"Lib/config.ini"_s),
             "[PbxType]\r\njx=0\r\n[FileName]\r\n1=\xd6\xd0\xce\xc4.mp3\r\n12=" + promptBytes +
                 "\r\n[Library]\r\nCodePage=936\r\n[SYS]\r\nHoldTime=12\r\n");
    QCOMPARE(settings.ReadLibraryValue(u"FileName"_s, u"1"_s, QString()), u"中文.mp3"_s);
}

// A library from before the record reads as it always did and is not given a guessed one.
void TestSettings::libraryWithoutRecordKeepsTheLanguageCodePage()
{
    TemporaryProgramFolder folder;
    // BB B6 D3 AD is 欢迎 in code page 936 but four single characters in 1252, the last an invisible
    // soft hyphen.
    const QByteArray before = "[FileName]\r\n12=\xbb\xb6\xd3\xad.mp3\r\n";
    folder.writeFile(u"Lib/config.ini"_s, before);
    const ivr::Installation chinese = folder.installation(u"Lib"_s, 1);
    const ivr::Installation english = folder.installation(u"Lib"_s, 0);

    QCOMPARE(Settings(chinese).ReadLibraryValue(u"FileName"_s, u"12"_s, QString()), u"欢迎.mp3"_s);
    QCOMPARE(Settings(english).ReadLibraryValue(u"FileName"_s, u"12"_s, QString()),
             u"»¶Ó\u00ad.mp3"_s);
    QCOMPARE(ivr::libraryFileCodePage(english.librarySettingsPath(), english.codePage()),
             ivr::CodePage::Western);
    // The file holds bytes outside ASCII and does not say which code page they are in. The write
    // adds its section and no record; a record for 1252 would make the Chinese interface misread
    // the name from then on.
    Settings(english).WriteSysValue(u"HoldTime"_s, u"12"_s);
    QCOMPARE(folder.readFile(u"Lib/config.ini"_s), before + "[SYS]\r\nHoldTime=12\r\n");
}

void TestSettings::installedCopyHoldsDataButNoPrograms()
{
    const TemporaryProgramFolder folder(ivr::test::ProgramData::Installed);
    const QString installed = QStringLiteral(IVR_PROGRAM_FOLDER);
    const QByteArray global = ivr::test::fileContents(installed + u"/config/config.ini"_s);
    QVERIFY(!global.isEmpty());
    QCOMPARE(folder.readFile(u"config/config.ini"_s), global);
    // The program has to exist in the installed folder, or its absence from the copy would prove
    // nothing.
    QVERIFY(QFileInfo::exists(installed + u"/ivrdesk-cli"_s));
    QVERIFY(!QFileInfo::exists(folder.filePath(u"ivrdesk-cli"_s)));

    const ivr::Installation installation = folder.installation(u"Lib"_s);
    // p0 comes from the global file, so the library name given above does not matter.
    QVERIFY(!Settings(installation).ReadGlobalPbxValue(u"p0"_s, QString()).isEmpty());
}

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
