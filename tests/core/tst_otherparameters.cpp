/*
 * Checks the conversion between hexadecimal text and a string of eight tick boxes, and the storing
 * of ten such strings under [SYS] in a library's config.ini. The first character stands for bit 0,
 * so the boxes read in the opposite order to binary digits. The conversion tests take their cases
 * from data tables; the storage tests put an Installation and Settings on a temporary folder, then
 * compare returned rows, file bytes or refusals. No state passes from one test to the next.
 */
#include "editor/otherparameters.h"
#include "settings/installation.h"
#include "settings/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

class TestOtherParameters : public QObject
{
    Q_OBJECT

private slots:
    void hexToBits_data();
    void hexToBits();
    void bitsToHex_data();
    void bitsToHex();
    void everyByteSurvivesTheRoundTrip();
    void rowKeys();
    void loadsStoredRowsAndDefaults();
    void storesEveryRowAsHex();
    void rowsNotWrittenAreReported();
};

void TestOtherParameters::hexToBits_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("bits");

    // 03 is binary 00000011; written from bit 0 upwards it becomes 11000000.
    QTest::newRow("03") << u"03"_s << u"11000000"_s;
    QTest::newRow("A0") << u"A0"_s << u"00000101"_s;
    QTest::newRow("lower case") << u"a0"_s << u"00000101"_s;
    QTest::newRow("FF") << u"FF"_s << u"11111111"_s;
    QTest::newRow("one digit") << u"8"_s << u"00010000"_s;
    QTest::newRow("empty") << QString() << u"00000000"_s;
    QTest::newRow("no hexadecimal digit") << u"xy"_s << u"00000000"_s;
    // Reading stops at the z, so only the 1 counts and the 5 behind it is not picked up.
    QTest::newRow("digits then text") << u"1z5"_s << u"10000000"_s;
    QTest::newRow("more than two digits keeps bits 0 to 7") << u"1A5"_s << u"10100101"_s;
    // These 22 digits need 88 bits, more than a 64-bit integer holds, yet the last two must still
    // decide: 81 sets bits 0 and 7.
    QTest::newRow("very long number") << u"FFFFFFFFFFFFFFFFFFFF81"_s << u"10000001"_s;
}

void TestOtherParameters::hexToBits()
{
    QFETCH(QString, text);
    QFETCH(QString, bits);
    QCOMPARE(ivr::HexToBits(text), bits);
}

void TestOtherParameters::bitsToHex_data()
{
    QTest::addColumn<QString>("bits");
    QTest::addColumn<QString>("hex");

    QTest::newRow("boxes 1, 3 and 8") << u"10100001"_s << u"85"_s;
    QTest::newRow("all clear") << u"00000000"_s << u"00"_s;
    QTest::newRow("all ticked") << u"11111111"_s << u"FF"_s;
    QTest::newRow("short text counts as clear") << u"11"_s << u"03"_s;
    // The characters at positions 2 and 7 are the only 1s, which gives 4 + 128 = 132, or 84 in
    // hexadecimal.
    QTest::newRow("only 1 sets a bit") << u"2x1 0001"_s << u"84"_s;
    QTest::newRow("characters after eight ignored") << u"000000001111"_s << u"00"_s;
}

void TestOtherParameters::bitsToHex()
{
    QFETCH(QString, bits);
    QFETCH(QString, hex);
    QCOMPARE(ivr::BitsToHex(bits), hex);
}

void TestOtherParameters::everyByteSurvivesTheRoundTrip()
{
    for (int byte = 0; byte < 256; ++byte) {
        // BitsToHex gives two upper-case digits, so the value 10 has to be compared as 0A, not as
        // a.
        const QString hex = QString::number(byte, 16).toUpper().rightJustified(2, u'0');
        QCOMPARE(ivr::BitsToHex(ivr::HexToBits(hex)), hex);
    }
}

void TestOtherParameters::rowKeys()
{
    QStringList keys;
    for (int row = 0; row < ivr::otherParameterRowCount; ++row)
        keys.append(ivr::otherParameterKey(row));
    QCOMPARE(keys, (QStringList{u"extGroup0"_s, u"extGroup1"_s, u"coRingExt00"_s, u"coRingExt01"_s,
                                u"coRingExt02"_s, u"coRingExt03"_s, u"coRingExt10"_s,
                                u"coRingExt11"_s, u"coRingExt12"_s, u"coRingExt13"_s}));
}

void TestOtherParameters::loadsStoredRowsAndDefaults()
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(u"lib"_s);
    QFile file(dir.filePath(u"lib/config.ini"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[SYS]\r\nextGroup1=A0\r\ncoRingExt12=zz\r\n");
    file.close();
    ivr::Installation installation;
    installation.programFolder = dir.path();
    installation.currentLibrary = u"lib"_s;
    const ivr::Settings settings(installation);

    const QStringList rows = ivr::LoadOtherParameters(settings);
    QCOMPARE(rows.size(), ivr::otherParameterRowCount);
    // Row 0 has no key and gets the default 03, while row 8 holds the unreadable zz and comes out
    // all clear: the default replaces a missing key, not a bad value.
    QCOMPARE(rows[0], u"11000000"_s);
    QCOMPARE(rows[1], u"00000101"_s);
    QCOMPARE(rows[8], u"00000000"_s);
    QCOMPARE(rows[9], u"11000000"_s);
}

void TestOtherParameters::storesEveryRowAsHex()
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(u"lib"_s);
    ivr::Installation installation;
    installation.programFolder = dir.path();
    installation.currentLibrary = u"lib"_s;
    const ivr::Settings settings(installation);

    QStringList rows;
    // Row n gets a single 1 at position n modulo 8, so neighbouring rows differ: row 7 is stored
    // as 80, and rows 8 and 9 start again at 01 and 02.
    for (int row = 0; row < ivr::otherParameterRowCount; ++row)
        rows.append(QString(8, u'0').replace(row % 8, 1, u'1'));
    rows[0] = u"10100001"_s;
    QVERIFY(ivr::storeOtherParameters(settings, rows).isEmpty());

    QFile file(dir.filePath(u"lib/config.ini"_s));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The store had to create config.ini itself, so comparing bytes also fixes the [Library]
    // section ahead of [SYS], the key order and the CRLF line ends.
    QCOMPARE(file.readAll(), QByteArray("[Library]\r\nCodePage=1252\r\n"
                                        "[SYS]\r\nextGroup0=85\r\nextGroup1=02\r\n"
                                        "coRingExt00=04\r\ncoRingExt01=08\r\ncoRingExt02=10\r\n"
                                        "coRingExt03=20\r\ncoRingExt10=40\r\ncoRingExt11=80\r\n"
                                        "coRingExt12=01\r\ncoRingExt13=02\r\n"));
    QCOMPARE(ivr::LoadOtherParameters(settings), rows);
}

// A library whose folder has gone takes no row: every one is reported, none said to be saved.
void TestOtherParameters::rowsNotWrittenAreReported()
{
    QTemporaryDir dir;
    ivr::Installation installation;
    installation.programFolder = dir.path();
    installation.currentLibrary = u"gone"_s;
    const ivr::Settings settings(installation);

    const QList<ivr::ValueRefusal> refusals =
        ivr::storeOtherParameters(settings, QStringList(ivr::otherParameterRowCount, u"1"_s));
    QCOMPARE(refusals.size(), ivr::otherParameterRowCount);
    QCOMPARE(refusals.first().key, u"extGroup0"_s);
    // A refusal carries the hexadecimal text meant for the file, not the row passed in: the short
    // row "1" appears as 01.
    QCOMPARE(refusals.first().value, u"01"_s);
    QCOMPARE(refusals.first().reason, ivr::ValueRefusal::Reason::NotWritten);
    QVERIFY(!QFileInfo::exists(dir.filePath(u"gone"_s)));
}

QTEST_GUILESS_MAIN(TestOtherParameters)
#include "tst_otherparameters.moc"
