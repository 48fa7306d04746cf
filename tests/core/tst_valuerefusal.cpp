/*
 * Checks which values a settings file can hold under a given code page and how a refusal is
 * reported. The first test asks valueRefusal directly, row by row; the second passes a counting
 * callback to storeValue to see whether the write is reached. The last one turns refusals into
 * user texts with patterns from a small language file.
 */
#include "editor/valuerefusal.h"
#include "support/programfolder.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using ivr::ValueRefusal;
using Reason = ivr::ValueRefusal::Reason;

// Makes Reason known to Qt's type system, so that it can be the type of a data column.
Q_DECLARE_METATYPE(Reason)

class TestValueRefusal : public QObject
{
    Q_OBJECT

private slots:
    void whatASettingsFileCannotHold_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("codePage");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<Reason>("reason");
        QTest::addColumn<QString>("characters");

        // Each of these characters takes two bytes in code page 936, so 127 of them fill the 254
        // bytes exactly and 128 need 256.
        const QString chinese127 = QString(127, u'语');
        // In rows that are not refused, Reason{} and the empty string are only fillers; the test
        // returns before comparing them.
        QTest::newRow("plain text") << u"Welcome.mp3"_s << 1252 << false << Reason{} << QString();
        QTest::newRow("accents in 1252") << u"Café.mp3"_s << 1252 << false << Reason{} << QString();
        QTest::newRow("Chinese in 1252, each character once")
            << u"欢迎欢迎词.mp3"_s << 1252 << true << Reason::Characters << u"欢迎词"_s;
        QTest::newRow("Chinese in 936") << u"欢迎词.mp3"_s << 936 << false << Reason{} << QString();
        // Only the character that 950 lacks is reported; 迎 exists there and is left out.
        QTest::newRow("Simplified-only character in 950")
            << u"欢迎.mp3"_s << 950 << true << Reason::Characters << u"欢"_s;
        QTest::newRow("Korean in 936")
            << u"안녕"_s << 936 << true << Reason::Characters << u"안녕"_s;
        // QString holds this character as two code units, but the refusal must name it as one
        // whole character.
        QTest::newRow("character outside the basic plane")
            << u"a\U0001F600"_s << 936 << true << Reason::Characters << u"\U0001F600"_s;
        // A line break would end the value's line in the file. It is reported by its code point
        // because it cannot be shown as a visible character.
        QTest::newRow("line break")
            << u"a\nb"_s << 1252 << true << Reason::Characters << u"U+000A"_s;
        QTest::newRow("254 bytes") << QString(254, u'a') << 1252 << false << Reason{} << QString();
        QTest::newRow("255 bytes")
            << QString(255, u'a') << 1252 << true << Reason::TooLong << QString();
        QTest::newRow("127 double-byte characters")
            << chinese127 << 936 << false << Reason{} << QString();
        QTest::newRow("128 double-byte characters")
            << chinese127 + u'语' << 936 << true << Reason::TooLong << QString();
    }

    void whatASettingsFileCannotHold()
    {
        QFETCH(QString, value);
        QFETCH(int, codePage);
        QFETCH(bool, refused);
        QFETCH(Reason, reason);
        QFETCH(QString, characters);
        // The code page is dereferenced unchecked, so a new row must use a number that
        // codePageFromNumber knows.
        const auto refusal = ivr::valueRefusal(u"key"_s, value, *ivr::codePageFromNumber(codePage));
        QCOMPARE(refusal.has_value(), refused);
        if (!refused)
            return;
        QCOMPARE(refusal->reason, reason);
        QCOMPARE(refusal->characters, characters);
        QCOMPARE(refusal->value, value);
        QCOMPARE(refusal->key, u"key"_s);
    }

    // A value the file cannot hold is never handed to the write; a write that fails is reported.
    void storeValueChecksBeforeWriting_data()
    {
        // The writes column is the number of times the callback must run.
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("writeSucceeds");
        QTest::addColumn<int>("writes");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<Reason>("reason");

        QTest::newRow("stored") << u"abc"_s << true << 1 << false << Reason{};
        QTest::newRow("write failed") << u"abc"_s << false << 1 << true << Reason::NotWritten;
        // The callback would succeed here, so the refusal can only come from the check made before
        // it.
        QTest::newRow("cannot be held") << u"欢迎"_s << true << 0 << true << Reason::Characters;
    }

    void storeValueChecksBeforeWriting()
    {
        QFETCH(QString, value);
        QFETCH(bool, writeSucceeds);
        QFETCH(int, writes);
        QFETCH(bool, refused);
        QFETCH(Reason, reason);
        ivr::test::TemporaryProgramFolder folder;
        // No code page is set, so the Chinese row relies on the default one not holding those
        // characters.
        const ivr::Installation installation = folder.installation(u"lib"_s);
        const ivr::Settings settings(installation);
        int calls = 0;
        // The callback takes the place of the real write: it counts its calls and returns the
        // outcome that the row asks for.
        const auto refusal = ivr::storeValue(settings, u"k"_s, value, [&] {
            ++calls;
            return writeSucceeds;
        });
        QCOMPARE(calls, writes);
        QCOMPARE(refusal.has_value(), refused);
        if (refused)
            QCOMPARE(refusal->reason, reason);
    }

    // The texts come from the language file and name the value and what is wrong with it.
    void refusalTexts()
    {
        ivr::test::TemporaryProgramFolder folder;
        // The patterns print their arguments between bars, so the expected strings show both
        // content and order. Text 3003 is the line that refusalMessage adds below the refusal.
        folder.writeFile(u"config/english.lng"_s,
                         "[public]\r\n3000=%1|%2|%3\r\n3001=%1|%2|%3\r\n3002=%1\r\n3003=kept\r\n");
        const ivr::Installation installation = folder.installation(u"lib"_s);
        ValueRefusal refusal = *ivr::valueRefusal(u"k"_s, u"欢迎.mp3"_s, ivr::CodePage::Western);
        QCOMPARE(ivr::refusalText(installation, refusal), u"欢迎.mp3|1252|欢迎"_s);
        QCOMPARE(ivr::refusalMessage(installation, refusal), u"欢迎.mp3|1252|欢迎\nkept"_s);
        // In code page 1252 each letter is one byte, so the text gives 300 as the length and 254
        // as the limit.
        refusal = *ivr::valueRefusal(u"k"_s, QString(300, u'a'), ivr::CodePage::Western);
        QCOMPARE(ivr::refusalText(installation, refusal), QString(300, u'a') + u"|300|254"_s);
        refusal.reason = Reason::NotWritten;
        // Place markers inside the value must come out as they are, not be filled in as if they
        // belonged to the pattern.
        refusal.value = u"%1 and %2"_s;
        QCOMPARE(ivr::refusalText(installation, refusal), u"%1 and %2"_s);
    }
};

QTEST_GUILESS_MAIN(TestValueRefusal)
#include "tst_valuerefusal.moc"
