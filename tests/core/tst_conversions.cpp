/*
 * Checks, table by table, how text is read as a number, how halves are rounded, how range errors
 * are reported and how small numbers are written as code, hexadecimal or letter digits. The first
 * tables fix the two basic rules, reading a leading number and rounding a half to even, and the
 * whole-number and byte tables then show both at work together with a range check. Overflow has a
 * table of its own because there the expected outcome is an exception and not a value. No state is
 * shared, so each row stands on its own.
 */
#include "settings/conversions.h"
#include "settings/error.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

// QtTest finds the slots through the meta-object and runs each test once for every row that the
// slot of the same name with _data adds. A column's name and type must agree with the QFETCH that
// reads it, or the test aborts.
class TestConversions : public QObject
{
    Q_OBJECT

private slots:
    void leadingNumber_data();
    void leadingNumber();
    void roundHalfEven_data();
    void roundHalfEven();
    void numberText_data();
    void numberText();
    void wholeNumber_data();
    void wholeNumber();
    void byteNumber_data();
    void byteNumber();
    void overflowIsAnErrorTheCallerCatches_data();
    void overflowIsAnErrorTheCallerCatches();
    void codeDigit_data();
    void codeDigit();
    void hexByte_data();
    void hexByte();
    void hexLetter_data();
    void hexLetter();
    void letterPair_data();
    void letterPair();
};

// The number is what the text starts with: reading stops at the first character that can't belong
// to it, and text that starts with no number gives 0 and no error.
void TestConversions::leadingNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");

    QTest::newRow("empty") << QString() << 0.0;
    QTest::newRow("word") << u"Edit"_s << 0.0;
    QTest::newRow("dots") << u"..."_s << 0.0;
    QTest::newRow("leading zero") << u"07"_s << 7.0;
    QTest::newRow("digits then text") << u"1013Exit"_s << 1013.0;
    // Blanks and tabs count for nothing before the number, while a blank after a digit ends it, as
    // the row with "1 2" shows.
    QTest::newRow("blanks skipped") << u"  \t12x"_s << 12.0;
    QTest::newRow("minus") << u"-3"_s << -3.0;
    QTest::newRow("plus") << u"+4"_s << 4.0;
    QTest::newRow("sign alone") << u"-"_s << 0.0;
    QTest::newRow("fraction") << u"255.4"_s << 255.4;
    QTest::newRow("fraction without integer part") << u".5"_s << 0.5;
    QTest::newRow("second point ends the number") << u"1.2.3"_s << 1.2;
    QTest::newRow("blank ends the number") << u"1 2"_s << 1.0;
    // &H starts a hexadecimal number, in either case of letters: 1F is 1 * 16 + 15 = 31. Without
    // the H the ampersand is plain text, so "&12" gives 0 and not 12.
    QTest::newRow("hexadecimal") << u"&H1F"_s << 31.0;
    QTest::newRow("hexadecimal lower case") << u"&hff"_s << 255.0;
    QTest::newRow("hexadecimal ends at non-digit") << u"&H1G"_s << 1.0;
    QTest::newRow("hexadecimal without digits") << u"&H"_s << 0.0;
    QTest::newRow("ampersand alone") << u"&12"_s << 0.0;
    QTest::newRow("Chinese text") << u"当前"_s << 0.0;
}

void TestConversions::leadingNumber()
{
    QFETCH(QString, text);
    QFETCH(double, expected);
    // QCOMPARE compares doubles with a small relative tolerance, so a fraction such as 255.4 need
    // not match to the last bit.
    QCOMPARE(ivr::leadingNumber(text), expected);
}

// A half goes to the even neighbour, whatever the sign: 2.5 falls to 2 but 3.5 rises to 4.
// Everything else goes to the nearest whole number.
void TestConversions::roundHalfEven_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("expected");

    QTest::newRow("2.5") << 2.5 << 2.0;
    QTest::newRow("3.5") << 3.5 << 4.0;
    QTest::newRow("0.5") << 0.5 << 0.0;
    QTest::newRow("-2.5") << -2.5 << -2.0;
    QTest::newRow("-3.5") << -3.5 << -4.0;
    QTest::newRow("2.4") << 2.4 << 2.0;
    QTest::newRow("2.6") << 2.6 << 3.0;
    // A result of negative zero passes too, as it compares equal to 0.0.
    QTest::newRow("-0.4") << -0.4 << 0.0;
    QTest::newRow("whole") << 7.0 << 7.0;
}

void TestConversions::roundHalfEven()
{
    QFETCH(double, value);
    QFETCH(double, expected);
    QCOMPARE(ivr::roundHalfEven(value), expected);
}

// The text is read as a leading number and written back in its plain form, so leading zeros and
// trailing text are lost.
void TestConversions::numberText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("07") << u"07"_s << u"7"_s;
    QTest::newRow("empty") << QString() << u"0"_s;
    QTest::newRow("letter") << u"B"_s << u"0"_s;
    QTest::newRow("12x") << u"12x"_s << u"12"_s;
    QTest::newRow("&H1F") << u"&H1F"_s << u"31"_s;
    QTest::newRow("negative") << u"-042"_s << u"-42"_s;
    // The sign of a zero must not show in the text.
    QTest::newRow("minus zero") << u"-0"_s << u"0"_s;
    // 4294967296 is 2 to the 32nd, so the value can't pass through a 32-bit integer on its way.
    QTest::newRow("large") << u"4294967296"_s << u"4294967296"_s;
    QTest::newRow("fraction kept") << u"1.5"_s << u"1.5"_s;
}

void TestConversions::numberText()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(ivr::NumberText(text), expected);
}

// Accepted values run from -32768 to 32767, both ends included.
void TestConversions::wholeNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");

    QTest::newRow("2.5") << u"2.5"_s << 2;
    QTest::newRow("3.5") << u"3.5"_s << 4;
    QTest::newRow("lowest") << u"-32768"_s << -32768;
    QTest::newRow("highest") << u"32767"_s << 32767;
    // Rounding comes before the range check: 32767.4 lies above the highest value but rounds to
    // 32767 and is accepted.
    QTest::newRow("rounds into range") << u"32767.4"_s << 32767;
    QTest::newRow("hexadecimal") << u"&H7FFF"_s << 32767;
    QTest::newRow("no number") << u"abc"_s << 0;
}

void TestConversions::wholeNumber()
{
    QFETCH(QString, text);
    QFETCH(int, expected);
    QCOMPARE(int(ivr::WholeNumber(text)), expected);
}

// The range is 0 to 255 and is checked after rounding, so 255.4 and -0.4 are both accepted
// although they lie outside it.
void TestConversions::byteNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");

    QTest::newRow("255.4") << u"255.4"_s << 255;
    QTest::newRow("0") << u"0"_s << 0;
    QTest::newRow("-0.4 rounds to 0") << u"-0.4"_s << 0;
    QTest::newRow("0.5 to even") << u"0.5"_s << 0;
    QTest::newRow("&HFF") << u"&HFF"_s << 255;
    QTest::newRow("blank first") << u" 17 ms"_s << 17;
}

void TestConversions::byteNumber()
{
    QFETCH(QString, text);
    QFETCH(int, expected);
    // The cast makes the comparison one of int with int, the type of the expected column.
    QCOMPARE(int(ivr::ByteNumber(text)), expected);
}

void TestConversions::overflowIsAnErrorTheCallerCatches_data()
{
    QTest::addColumn<bool>("byte");
    QTest::addColumn<QString>("text");

    QTest::newRow("whole 40000") << false << u"40000"_s;
    QTest::newRow("whole -32769") << false << u"-32769"_s;
    // The half goes to the even neighbour, here 32768, which is one too many. In the same way
    // 255.5 becomes 256 below.
    QTest::newRow("whole 32767.5 rounds out") << false << u"32767.5"_s;
    // 400 nines exceed the largest double, about 1.8e308, so this overflows before any whole
    // number can be made of it.
    QTest::newRow("whole huge") << false << QString(400, u'9');
    QTest::newRow("byte 256") << true << u"256"_s;
    QTest::newRow("byte -1") << true << u"-1"_s;
    QTest::newRow("byte 255.5 rounds out") << true << u"255.5"_s;
    QTest::newRow("byte &H100") << true << u"&H100"_s;
}

// Catching the base class shows that a caller who handles ivr::Error gets the overflow as well;
// the cast then checks that it is the overflow kind.
void TestConversions::overflowIsAnErrorTheCallerCatches()
{
    QFETCH(bool, byte);
    QFETCH(QString, text);
    try {
        if (byte)
            ivr::ByteNumber(text);
        else
            ivr::WholeNumber(text);
        // Reached only if the conversion returned. QFAIL notes the failure and leaves the test.
        QFAIL("no overflow reported");
    } catch (const ivr::Error& error) {
        QVERIFY(dynamic_cast<const ivr::OverflowError*>(&error));
        QVERIFY2(error.description().contains(u"Overflow"_s), qPrintable(error.description()));
    }
}

// 0 to 9 give the digit and 10 to 31 the letters A to V, so 31 is the 22nd letter. From 32 on the
// answer is "%", and a negative number comes out as its decimal text.
void TestConversions::codeDigit_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("expected");

    QTest::newRow("0") << 0 << u"0"_s;
    QTest::newRow("9") << 9 << u"9"_s;
    QTest::newRow("10") << 10 << u"A"_s;
    QTest::newRow("31") << 31 << u"V"_s;
    QTest::newRow("32") << 32 << u"%"_s;
    QTest::newRow("300") << 300 << u"%"_s;
    QTest::newRow("-1") << -1 << u"-1"_s;
    QTest::newRow("-32768") << -32768 << u"-32768"_s;
}

void TestConversions::codeDigit()
{
    QFETCH(int, n);
    QFETCH(QString, expected);
    QCOMPARE(ivr::CodeDigit(qint16(n)), expected);
}

// Two upper-case digits come out for every row, with a leading zero below 16: 171 is 10 * 16 + 11,
// hence AB.
void TestConversions::hexByte_data()
{
    QTest::addColumn<int>("b");
    QTest::addColumn<QString>("expected");

    QTest::newRow("0") << 0 << u"00"_s;
    QTest::newRow("5") << 5 << u"05"_s;
    QTest::newRow("16") << 16 << u"10"_s;
    QTest::newRow("171") << 171 << u"AB"_s;
    QTest::newRow("255") << 255 << u"FF"_s;
}

void TestConversions::hexByte()
{
    QFETCH(int, b);
    QFETCH(QString, expected);
    QCOMPARE(ivr::HexByte(quint8(b)), expected);
}

// The result is the character as far after '@' as the digit's value: 1 gives A, and f, which is
// 15, gives O. Either case is read, and what is no hexadecimal digit, or no text, counts as 0 and
// gives '@'.
void TestConversions::hexLetter_data()
{
    QTest::addColumn<QString>("c");
    QTest::addColumn<QChar>("expected");

    QTest::newRow("0") << u"0"_s << QChar(u'@');
    QTest::newRow("1") << u"1"_s << QChar(u'A');
    QTest::newRow("9") << u"9"_s << QChar(u'I');
    QTest::newRow("a") << u"a"_s << QChar(u'J');
    QTest::newRow("f") << u"f"_s << QChar(u'O');
    QTest::newRow("F") << u"F"_s << QChar(u'O');
    QTest::newRow("G") << u"G"_s << QChar(u'@');
    QTest::newRow("none") << QString() << QChar(u'@');
}

void TestConversions::hexLetter()
{
    QFETCH(QString, c);
    QFETCH(QChar, expected);
    QCOMPARE(ivr::HexLetter(c), expected);
}

// Each half of the byte becomes one letter by the rule of hexLetter, the high half first: 171 is
// AB in hexadecimal, so 10 gives J and 11 gives K.
void TestConversions::letterPair_data()
{
    QTest::addColumn<int>("b");
    QTest::addColumn<QString>("expected");

    QTest::newRow("0") << 0 << u"@@"_s;
    QTest::newRow("3") << 3 << u"@C"_s;
    QTest::newRow("16") << 16 << u"A@"_s;
    QTest::newRow("171") << 171 << u"JK"_s;
    QTest::newRow("255") << 255 << u"OO"_s;
}

void TestConversions::letterPair()
{
    QFETCH(int, b);
    QFETCH(QString, expected);
    QCOMPARE(ivr::LetterPair(quint8(b)), expected);
}

// The guiless main makes a QCoreApplication, so the test needs no display. The moc file is
// included because the class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestConversions)
#include "tst_conversions.moc"
