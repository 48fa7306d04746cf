/*
 * Checks how a locale becomes an interface language and how that language yields text. A locale
 * name or the environment gives a numeric locale id, the id gives a language index, and the index
 * selects the language file, its code page and the form of short times. Qt Test calls each slot
 * ending in _data first to fill a table, then calls the slot of the same name once per row, where
 * QFETCH reads the columns by name. The text lookups build a new temporary program folder for each
 * row, so rows do not depend on each other. The environment test changes process-wide variables
 * and puts their values back before it compares.
 */
#include "settings/language.h"
#include "support/programfolder.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using ivr::test::TemporaryProgramFolder;

class TestLanguage : public QObject
{
    Q_OBJECT

private slots:
    void detectsLanguage_data();
    void detectsLanguage();
    void mapsLocaleNames_data();
    void mapsLocaleNames();
    void readsLocaleFromEnvironment_data();
    void readsLocaleFromEnvironment();
    void choosesLanguageFileAndCodePage_data();
    void choosesLanguageFileAndCodePage();
    void loadsText_data();
    void loadsText();
    void loadsNothingWithoutLanguageFile();
    void decidesCaptionKey_data();
    void decidesCaptionKey();
    void addsTrailingSeparator_data();
    void addsTrailingSeparator();
    void writesShortTimesInTheInterfaceLanguage_data();
    void writesShortTimesInTheInterfaceLanguage();
};

void TestLanguage::detectsLanguage_data()
{
    QTest::addColumn<int>("localeId");
    QTest::addColumn<int>("languageIndex");

    QTest::newRow("2052 Chinese PRC") << 2052 << 1;
    QTest::newRow("4 Chinese") << 4 << 1;
    QTest::newRow("4100 Chinese Singapore") << 4100 << 1;
    QTest::newRow("1028 Chinese Taiwan") << 1028 << 2;
    QTest::newRow("3076 Chinese Hong Kong") << 3076 << 2;
    // Macau is expected to give 0, the index of the English file, although Taiwan and Hong Kong
    // give 2.
    QTest::newRow("5124 Chinese Macau") << 5124 << 0;
    QTest::newRow("1033 English") << 1033 << 0;
    QTest::newRow("1031 German") << 1031 << 0;
}

void TestLanguage::detectsLanguage()
{
    QFETCH(int, localeId);
    QFETCH(int, languageIndex);
    QCOMPARE(ivr::DetectLanguage(localeId), languageIndex);
}

void TestLanguage::mapsLocaleNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("localeId");

    // The codeset after a dot and the modifier after @ must not affect the id: zh_TW.Big5 gives
    // 1028 just as a plain zh_TW would.
    QTest::newRow("zh_CN") << u"zh_CN.UTF-8"_s << 2052;
    QTest::newRow("zh_SG") << u"zh_SG"_s << 4100;
    QTest::newRow("zh") << u"zh"_s << 4;
    QTest::newRow("zh_TW") << u"zh_TW.Big5"_s << 1028;
    QTest::newRow("zh_HK") << u"zh_HK.UTF-8"_s << 3076;
    QTest::newRow("zh_MO") << u"zh_MO"_s << 5124;
    // An unknown country falls back to the id of the bare language, so zh_XX gives the same 4 as
    // zh.
    QTest::newRow("zh unknown country") << u"zh_XX"_s << 4;
    QTest::newRow("en_US") << u"en_US.UTF-8"_s << 1033;
    QTest::newRow("de_DE with modifier") << u"de_DE@euro"_s << 1031;
    // 12 is the id of French without a country.
    QTest::newRow("fr_CA by language") << u"fr_CA"_s << 12;
    // C, POSIX and unknown languages all end at 1033, the id that en_US has.
    QTest::newRow("C") << u"C.UTF-8"_s << 1033;
    QTest::newRow("POSIX") << u"POSIX"_s << 1033;
    QTest::newRow("unknown") << u"xx_YY"_s << 1033;
}

void TestLanguage::mapsLocaleNames()
{
    QFETCH(QString, name);
    QFETCH(int, localeId);
    QCOMPARE(ivr::localeIdForName(name), localeId);
}

void TestLanguage::readsLocaleFromEnvironment_data()
{
    QTest::addColumn<QByteArray>("lcAll");
    QTest::addColumn<QByteArray>("lcMessages");
    QTest::addColumn<QByteArray>("lang");
    QTest::addColumn<int>("localeId");

    // The three variables name different locales, so the resulting id shows which one was read:
    // 1028 can only come from LC_ALL here.
    QTest::newRow("LC_ALL first") << "zh_TW.UTF-8"_ba
                                  << "zh_CN"_ba
                                  << "de_DE"_ba << 1028;
    // An empty array reaches the environment as an empty value on Unix, so a variable that is set
    // but empty has to be passed over like one that is not set.
    QTest::newRow("then LC_MESSAGES") << QByteArray() << "zh_CN"_ba
                                      << "de_DE"_ba << 2052;
    QTest::newRow("then LANG") << QByteArray() << QByteArray() << "zh_HK.UTF-8"_ba << 3076;
    QTest::newRow("none") << QByteArray() << QByteArray() << QByteArray() << 1033;
}

void TestLanguage::readsLocaleFromEnvironment()
{
    QFETCH(QByteArray, lcAll);
    QFETCH(QByteArray, lcMessages);
    QFETCH(QByteArray, lang);
    QFETCH(int, localeId);
    const QByteArray saved[] = {qgetenv("LC_ALL"), qgetenv("LC_MESSAGES"), qgetenv("LANG")};
    qputenv("LC_ALL", lcAll);
    qputenv("LC_MESSAGES", lcMessages);
    qputenv("LANG", lang);
    // The result is kept in a variable and compared only after the environment is put back.
    // QCOMPARE returns from the function on a mismatch, which would leave the changed values to
    // later tests.
    const int detected = ivr::systemLocaleId();
    qputenv("LC_ALL", saved[0]);
    qputenv("LC_MESSAGES", saved[1]);
    qputenv("LANG", saved[2]);
    QCOMPARE(detected, localeId);
}

void TestLanguage::choosesLanguageFileAndCodePage_data()
{
    QTest::addColumn<int>("languageIndex");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("codePage");

    QTest::newRow("English") << 0 << u"config/english.lng"_s << 1252;
    QTest::newRow("Simplified") << 1 << u"config/chinese.lng"_s << 936;
    QTest::newRow("Traditional") << 2 << u"config/big5.lng"_s << 950;
    // An index outside 0 to 2 gets the English file and code page.
    QTest::newRow("any other") << 5 << u"config/english.lng"_s << 1252;
}

void TestLanguage::choosesLanguageFileAndCodePage()
{
    QFETCH(int, languageIndex);
    QFETCH(QString, file);
    QFETCH(int, codePage);
    ivr::Installation installation;
    // Given without a trailing slash, and the expected path has exactly one between folder and
    // file. The folder need not exist, as only the path is built.
    installation.programFolder = u"/opt/ivrdesk"_s;
    installation.languageIndex = languageIndex;
    QCOMPARE(installation.languageFilePath(), u"/opt/ivrdesk/"_s + file);
    QCOMPARE(int(installation.codePage()), codePage);
}

void TestLanguage::loadsText_data()
{
    QTest::addColumn<int>("languageIndex");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("keyLength");
    QTest::addColumn<QString>("expected");

    // Only the first keyLength characters count as the key: "1000=当前语音库" cut to 4 becomes "1000".
    QTest::newRow("caption as key")
        << 1 << u"frmMdiMain"_s << u"1000=当前语音库"_s << 4 << u"当前语音库"_s;
    QTest::newRow("public") << 1 << u"public"_s << u"2000"_s << 4 << u"语音"_s;
    // The file spells the section [Public], so this row and the one before it show that the case
    // of section names does not matter.
    QTest::newRow("Public") << 1 << u"Public"_s << u"2000"_s << 4 << u"语音"_s;
    QTest::newRow("short key used whole") << 1 << u"frmMain"_s << u"3"_s << 4 << u"三"_s;
    // The file line is 1013 = " 退出 ". The blanks around the equals sign, the quotes and the blanks
    // inside the quotes must all go.
    QTest::newRow("blanks and quotes") << 1 << u"frmMain"_s << u"1013Exit"_s << 4 << u"退出"_s;
    // QString::trimmed would remove U+3000 too, so values cannot simply be trimmed with it.
    QTest::newRow("ideographic spaces are no blanks")
        << 1 << u"frmDialog"_s << u"1004"_s << 4 << u"\u3000新建\u3000"_s;
    // The section exists but holds only 1002 and 1004. QCOMPARE treats a null and an empty string
    // as equal, so the row asks only for no text.
    QTest::newRow("missing key") << 1 << u"frmDialog"_s << u"1003机型"_s << 4 << QString();
    QTest::newRow("missing section") << 1 << u"frmNone"_s << u"1000"_s << 4 << QString();
    QTest::newRow("Big5 file") << 2 << u"frmMdiMain"_s << u"1000"_s << 4 << u"中文"_s;
    QTest::newRow("English file") << 0 << u"frmMdiMain"_s << u"1000"_s << 4 << u"Current library"_s;
}

void TestLanguage::loadsText()
{
    QFETCH(int, languageIndex);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(int, keyLength);
    QFETCH(QString, expected);
    TemporaryProgramFolder folder;
    // All three files are written for every row, and languageIndex decides which one is read. This
    // one is encoded as GBK because index 1 reads with code page 936.
    folder.writeFile(u"config/chinese.lng"_s,
                     ivr::encodeText(u"[frmMdiMain]\r\n1000=当前语音库\r\n[Public]\r\n2000= 语音 "
                                     u"\r\n[frmMain]\r\n3=三\r\n1013 = \" 退出 \"\r\n"
                                     u"[frmDialog]\r\n1002=名称\r\n1004=\u3000新建\u3000\r\n",
                                     ivr::CodePage::Gbk));
    // Written as raw Big5 bytes, so decoding is checked without relying on encodeText.
    folder.writeFile(u"config/big5.lng"_s, "[frmMdiMain]\r\n1000=\xa4\xa4\xa4\xe5\r\n");
    folder.writeFile(u"config/english.lng"_s, "[frmMdiMain]\n1000=Current library\n");

    const ivr::Installation installation = folder.installation(QString(), languageIndex);
    QCOMPARE(ivr::LoadText(installation, section, key, keyLength), expected);
}

void TestLanguage::loadsNothingWithoutLanguageFile()
{
    TemporaryProgramFolder folder;
    // A language file that cannot be found gives empty text rather than an error. The key length
    // is left to its default.
    QCOMPARE(ivr::LoadText(folder.installation(), u"public", u"1000"), QString());
}

void TestLanguage::decidesCaptionKey_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("key"); // a null string: the caption stays

    QTest::newRow("number then text") << u"1013Exit"_s << u"1013"_s;
    QTest::newRow("number = text") << u"1000=当前语音库"_s << u"1000"_s;
    QTest::newRow("single digit") << u"3"_s << u"3"_s;
    QTest::newRow("bare key") << u"4255"_s << u"4255"_s;
    QTest::newRow("word") << u"Edit"_s << QString();
    QTest::newRow("dots") << u"..."_s << QString();
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("separator") << u"-"_s << QString();
    // A lone 0 is no key although it is a digit, so the caption stays.
    QTest::newRow("zero") << u"0"_s << QString();
}

void TestLanguage::decidesCaptionKey()
{
    QFETCH(QString, caption);
    QFETCH(QString, key);
    const std::optional<QString> found = ivr::localizedCaptionKey(caption);
    // isNull tells "no key expected" from a key. The value is read below only when there is one,
    // since captions that stay give an empty optional.
    QCOMPARE(found.has_value(), !key.isNull());
    if (found)
        QCOMPARE(*found, key);
}

void TestLanguage::addsTrailingSeparator_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("folder") << u"/usr/lib"_s << u"/usr/lib/"_s;
    QTest::newRow("already there") << u"/usr/lib/"_s << u"/usr/lib/"_s;
    QTest::newRow("root") << u"/"_s << u"/"_s;
    // An empty path becomes the root, not an empty string.
    QTest::newRow("empty") << QString() << u"/"_s;
}

void TestLanguage::addsTrailingSeparator()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(ivr::withTrailingSeparator(path), expected);
}

void TestLanguage::writesShortTimesInTheInterfaceLanguage_data()
{
    QTest::addColumn<int>("languageIndex");
    QTest::addColumn<QString>("expected");
    // The time is in the afternoon, so 4:22 PM and 16:22 differ, and day 17 cannot be mistaken for
    // a month.
    QTest::newRow("English") << 0 << u"12/17/26 4:22 PM"_s;
    QTest::newRow("Simplified Chinese") << 1 << u"2026/12/17 16:22"_s;
    // Its day period would come out as a letter B.
    QTest::newRow("Traditional Chinese") << 2 << u"2026/12/17 16:22"_s;
}

void TestLanguage::writesShortTimesInTheInterfaceLanguage()
{
    QFETCH(int, languageIndex);
    QFETCH(QString, expected);
    const QDateTime time(QDate(2026, 12, 17), QTime(16, 22));
    QCOMPARE(ivr::shortDateTimeText(languageIndex, time), expected);
}

// Runs on a QCoreApplication, so no display is needed. The moc output is included below because
// the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestLanguage)
#include "tst_language.moc"
