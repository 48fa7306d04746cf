// The list of made files an exported library carries: read whole, or refused naming the line
// that cannot be read.

#include "settings/error.h"
#include "voiceset/madelisting.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace ivr;

class TestMadeListing : public QObject
{
    Q_OBJECT

private slots:
    void readsEveryLine_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("names");

        QTest::newRow("nothing made") << QByteArray() << QStringList();
        QTest::newRow("one line") << QByteArray("1%%%%G%%.mp3\tprompt:welcome.mp3\n")
                                  << QStringList{u"1%%%%G%%.mp3"_s};
        QTest::newRow("last line without its end")
            << QByteArray("a.mp3\t0:d41d8cd98f00b204e9800998ecf8427e\nb.mp3\tprompt:b.mp3")
            << QStringList{u"a.mp3"_s, u"b.mp3"_s};
        QTest::newRow("names in UTF-8")
            << QByteArray("欢迎.mp3\tprompt:欢迎.mp3\n") << QStringList{u"欢迎.mp3"_s};
    }
    void readsEveryLine()
    {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, names);
        QCOMPARE(parseMadeListing(text).keys(), names);
    }

    void refusesWhatItCannotRead_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("message");

        const QString notALine = u"Line %1 of the list of made files is not a file name and a "
                                 u"digest."_s;
        QTest::newRow("an empty line before the last")
            << QByteArray("a.mp3\tprompt:a.mp3\n\nb.mp3\tprompt:b.mp3\n") << notALine.arg(2);
        QTest::newRow("an empty line just before the end")
            << QByteArray("a.mp3\tprompt:a.mp3\n\n") << notALine.arg(2);
        QTest::newRow("an empty first line")
            << QByteArray("\na.mp3\tprompt:a.mp3\n") << notALine.arg(1);
        QTest::newRow("a line of one empty line") << QByteArray("\n") << notALine.arg(1);
        QTest::newRow("no tab") << QByteArray("a.mp3\tprompt:a.mp3\nb.mp3 prompt:b.mp3\n")
                                << notALine.arg(2);
        QTest::newRow("no name") << QByteArray("\tprompt:a.mp3\n") << notALine.arg(1);
        QTest::newRow("no digest") << QByteArray("a.mp3\t\n") << notALine.arg(1);
        QTest::newRow("a third field") << QByteArray("a.mp3\tprompt:a.mp3\tx\n") << notALine.arg(1);
        QTest::newRow("a name twice") << QByteArray("a.mp3\tprompt:a.mp3\na.mp3\tprompt:b.mp3\n")
                                      << u"The list of made files names a.mp3 twice."_s;
    }
    void refusesWhatItCannotRead()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, message);
        try {
            parseMadeListing(text);
            QFAIL("the list was read");
        } catch (const Error& error) {
            QCOMPARE(error.description(), message);
        }
    }
};

QTEST_GUILESS_MAIN(TestMadeListing)
#include "tst_madelisting.moc"
