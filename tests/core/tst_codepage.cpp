/*
 * Checks how text is converted to and from the code pages 1252, 936 and 950, and how a library's
 * settings file records which one it uses. Most tests take a page number from their data rows,
 * turn it into a CodePage and call one conversion function on literal bytes, so the expected
 * values do not depend on the code under test. Cutting and decoding get the most edge cases,
 * because in 936 and 950 a character may take two bytes. The last test works on a real file in a
 * temporary program folder.
 */
#include "settings/codepage.h"
#include "settings/librarycodepage.h"
#include "support/programfolder.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using ivr::CodePage;

// Rows hold code pages as plain numbers. The tests that look them up use the result without
// checking it, so a new row must keep to 936, 950 or 1252.
class TestCodePage : public QObject
{
    Q_OBJECT

private slots:
    void followsLanguage_data();
    void followsLanguage();
    void fromNumber();
    void roundTrips_data();
    void roundTrips();
    void invalidBytesBecomeReplacement_data();
    void invalidBytesBecomeReplacement();
    void tellsWhatCannotBeStored_data();
    void tellsWhatCannotBeStored();
    void recordsALibrarysCodePageOnce_data();
    void recordsALibrarysCodePageOnce();
    void cutsWithoutHalfCharacters_data();
    void cutsWithoutHalfCharacters();
};

void TestCodePage::followsLanguage_data()
{
    QTest::addColumn<int>("languageIndex");
    QTest::addColumn<int>("codePage");
    QTest::newRow("English") << 0 << 1252;
    QTest::newRow("Simplified Chinese") << 1 << 936;
    QTest::newRow("Traditional Chinese") << 2 << 950;
    // An index without a code page of its own, negative ones included, falls back to 1252 instead
    // of failing.
    QTest::newRow("any other") << 7 << 1252;
    QTest::newRow("negative") << -1 << 1252;
}

void TestCodePage::followsLanguage()
{
    QFETCH(int, languageIndex);
    QFETCH(int, codePage);
    // The cast works because the enumerators have the code page numbers as their values.
    QCOMPARE(int(ivr::codePageForLanguage(languageIndex)), codePage);
}

void TestCodePage::fromNumber()
{
    QCOMPARE(ivr::codePageFromNumber(936), CodePage::Gbk);
    QCOMPARE(ivr::codePageFromNumber(950), CodePage::Big5);
    QCOMPARE(ivr::codePageFromNumber(1252), CodePage::Western);
    // An unknown number gives no value at all, unlike an unknown language: the caller has to
    // decide what to do. 65001 is UTF-8, which is not among the supported pages.
    QCOMPARE(ivr::codePageFromNumber(65001), std::nullopt);
}

void TestCodePage::roundTrips_data()
{
    QTest::addColumn<int>("codePage");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("GBK") << 936 << u"当前语音库"_s
                         << QByteArray("\xb5\xb1\xc7\xb0\xd3\xef\xd2\xf4\xbf\xe2");
    // The euro sign is the single byte 0x80 here, so not every character outside ASCII takes two
    // bytes in 936.
    QTest::newRow("GBK euro") << 936 << u"€"_s << QByteArray("\x80");
    QTest::newRow("Big5") << 950 << u"中文"_s << QByteArray("\xa4\xa4\xa4\xe5");
    QTest::newRow("1252") << 1252 << u"Öl €"_s << QByteArray("\xd6l \x80");
    QTest::newRow("ASCII in GBK") << 936 << u"M408J-TQ"_s << QByteArray("M408J-TQ");
}

// Both directions are compared with fixed values, since an encoder and a decoder with the same
// mistake would still agree with each other.
void TestCodePage::roundTrips()
{
    QFETCH(int, codePage);
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    const CodePage page = *ivr::codePageFromNumber(codePage);
    QCOMPARE(ivr::encodeText(text, page), bytes);
    QCOMPARE(ivr::decodeText(bytes, page), text);
    QVERIFY(ivr::isEncodable(text, page));
}

void TestCodePage::invalidBytesBecomeReplacement_data()
{
    QTest::addColumn<int>("codePage");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");

    // The two good characters stay and the lone lead byte becomes one U+FFFD; it is not dropped
    // silently.
    QTest::newRow("GBK lead byte at the end") << 936 << QByteArray("ab\xd6") << u"ab\ufffd"_s;
    // The space cannot be a second byte, so only the lead byte is replaced and the space survives.
    // Swallowing both would lose a good character.
    QTest::newRow("GBK lead byte before ASCII") << 936 << QByteArray("\x81 z") << u"\ufffd z"_s;
    QTest::newRow("Big5 lead byte at the end") << 950 << QByteArray("\xa4") << u"\ufffd"_s;
}

void TestCodePage::invalidBytesBecomeReplacement()
{
    QFETCH(int, codePage);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    QCOMPARE(ivr::decodeText(bytes, *ivr::codePageFromNumber(codePage)), expected);
}

void TestCodePage::tellsWhatCannotBeStored_data()
{
    QTest::addColumn<int>("codePage");
    QTest::addColumn<QString>("text");
    // One character that does not fit is enough to refuse the whole text, though the "a" before it
    // could be stored.
    QTest::newRow("Chinese in 1252") << 1252 << u"a中"_s;
    // The same character is part of the GBK round trip above, so the answer depends on the page
    // and not on the text alone.
    QTest::newRow("Simplified-only in Big5") << 950 << u"语"_s;
    QTest::newRow("emoji in GBK") << 936 << u"😀"_s;
}

void TestCodePage::tellsWhatCannotBeStored()
{
    QFETCH(int, codePage);
    QFETCH(QString, text);
    QVERIFY(!ivr::isEncodable(text, *ivr::codePageFromNumber(codePage)));
}

void TestCodePage::cutsWithoutHalfCharacters_data()
{
    QTest::addColumn<int>("codePage");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("maxBytes");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("short enough") << 936 << QByteArray("ab") << 4 << QByteArray("ab");
    // In 1252 each byte is a character, so the cut falls exactly at the limit, even between two
    // bytes that would be a pair in 936.
    QTest::newRow("single-byte cut")
        << 1252 << QByteArray("\xd6\xd0\xce") << 2 << QByteArray("\xd6\xd0");
    QTest::newRow("pair fits") << 936 << QByteArray("a\xd6\xd0z") << 3 << QByteArray("a\xd6\xd0");
    // A limit of 2 would end between \xd6 and \xd0. The whole pair goes, so the result is 1 byte
    // long: the limit is a maximum, not the length to expect.
    QTest::newRow("pair would split") << 936 << QByteArray("a\xd6\xd0z") << 2 << QByteArray("a");
    QTest::newRow("Big5 pair would split")
        << 950 << QByteArray("\xa4\xa4\xa4\xe5") << 3 << QByteArray("\xa4\xa4");
    // \xd0 may be a lead byte as well as a second byte, so the last byte kept does not tell where
    // a character starts. Counted from the start, the pairs are bytes 0-1 and 2-3; the second
    // crosses the limit of 3, which leaves 2 bytes.
    QTest::newRow("trail byte looks like a lead byte")
        << 936 << QByteArray("\xd6\xd0\xd6\xd0") << 3 << QByteArray("\xd6\xd0");
}

void TestCodePage::cutsWithoutHalfCharacters()
{
    QFETCH(int, codePage);
    QFETCH(QByteArray, bytes);
    QFETCH(int, maxBytes);
    QFETCH(QByteArray, expected);
    QCOMPARE(ivr::cutToBytes(bytes, maxBytes, *ivr::codePageFromNumber(codePage)), expected);
}

void TestCodePage::recordsALibrarysCodePageOnce_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("expected");
    // Without the section, both it and the record are added at the end, with the CRLF line ends of
    // the file, and the existing lines stay byte for byte.
    QTest::newRow("no record yet")
        << QByteArray("[SYS]\r\nHoldTime=10\r\n")
        << QByteArray("[SYS]\r\nHoldTime=10\r\n[Library]\r\nCodePage=936\r\n");
    QTest::newRow("its section without the record")
        << QByteArray("[Library]\r\nName=x\r\n")
        << QByteArray("[Library]\r\nName=x\r\nCodePage=936\r\n");
    // Another code page recorded first stays: the file is written in it.
    QTest::newRow("recorded already") << QByteArray("[Library]\r\nCodePage=950\r\n")
                                      << QByteArray("[Library]\r\nCodePage=950\r\n");
}

// Each row asks for 936. Finding a record already there counts as success too: the call returns
// true, leaves the error empty and keeps the 950 of the last row.
void TestCodePage::recordsALibrarysCodePageOnce()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, expected);
    const ivr::test::TemporaryProgramFolder folder;
    folder.writeFile(u"Lib/config.ini"_s, file);
    QString error;
    QVERIFY(ivr::recordLibraryCodePage(folder.filePath(u"Lib/config.ini"_s), ivr::CodePage::Gbk,
                                       &error));
    QCOMPARE(error, QString());
    QCOMPARE(folder.readFile(u"Lib/config.ini"_s), expected);
}

QTEST_GUILESS_MAIN(TestCodePage)
#include "tst_codepage.moc"
