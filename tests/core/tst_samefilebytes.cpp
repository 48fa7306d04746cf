// Whether two files hold the same bytes: what a comparison of Make's plan with a set folder
// decides each file by, read without waiting on what is no regular file.

#include "files/samefilebytes.h"
#include "support/programfolder.h"

#include <QFile>
#include <QTest>
#include <sys/stat.h>

using namespace Qt::Literals::StringLiterals;
using ivr::test::TemporaryProgramFolder;

class TestSameFileBytes : public QObject
{
    Q_OBJECT

private slots:
    void comparesEveryByte_data()
    {
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<QByteArray>("second");
        QTest::addColumn<bool>("same");
        const QByteArray long3(3 * 1024 * 1024 + 5, 'x');
        QByteArray lastDiffers = long3;
        lastDiffers[lastDiffers.size() - 1] = 'y';
        QTest::newRow("equal") << QByteArray("ID3 prompt") << QByteArray("ID3 prompt") << true;
        QTest::newRow("both empty") << QByteArray() << QByteArray() << true;
        QTest::newRow("second empty") << QByteArray("a") << QByteArray() << false;
        QTest::newRow("first empty") << QByteArray() << QByteArray("a") << false;
        QTest::newRow("one byte more") << QByteArray("abc") << QByteArray("abcd") << false;
        QTest::newRow("one byte less") << QByteArray("abcd") << QByteArray("abc") << false;
        QTest::newRow("same length, other byte")
            << QByteArray("abcd") << QByteArray("abce") << false;
        // Longer than one piece read: the pieces after the first count too.
        QTest::newRow("long, equal") << long3 << long3 << true;
        QTest::newRow("long, last byte differs") << long3 << lastDiffers << false;
        QTest::newRow("long, one byte more") << long3 << long3 + 'x' << false;
    }

    void comparesEveryByte()
    {
        QFETCH(QByteArray, first);
        QFETCH(QByteArray, second);
        QFETCH(bool, same);
        const TemporaryProgramFolder folder;
        folder.writeFile(u"a"_s, first);
        folder.writeFile(u"b"_s, second);
        const QString a = folder.filePath(u"a"_s);
        const QString b = folder.filePath(u"b"_s);
        QCOMPARE(ivr::sameFileBytes(a, b), std::optional<bool>(same));
        // A size measured before, right or since changed, gives the same answer.
        QCOMPARE(ivr::sameFileBytes(a, first.size(), b), std::optional<bool>(same));
        QCOMPARE(ivr::sameFileBytes(a, first.size() + 1, b), std::optional<bool>(same));
        if (!first.isEmpty())
            QCOMPARE(ivr::sameFileBytes(a, first.size() - 1, b), std::optional<bool>(same));
    }

    // What is no regular file is never waited on: looked at first, it is refused unopened; put
    // in a file's place after a listing looked at it, it is opened without blocking and read no
    // further than the size the listing measured.
    void refusesOrDiffersWithoutWaiting()
    {
        const TemporaryProgramFolder folder;
        folder.writeFile(u"a"_s, "prompt");
        const QString a = folder.filePath(u"a"_s);
        const QString link = folder.filePath(u"link"_s);
        const QString fifo = folder.filePath(u"fifo"_s);
        QVERIFY(QFile::link(a, link));
        QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);

        QCOMPARE(ivr::sameFileBytes(link, a), std::optional<bool>(true));
        QCOMPARE(ivr::sameFileBytes(link, 6, a), std::nullopt);
        QCOMPARE(ivr::sameFileBytes(a, 6, link), std::optional<bool>(true));
        QCOMPARE(ivr::sameFileBytes(fifo, a), std::nullopt);
        QCOMPARE(ivr::sameFileBytes(a, fifo), std::nullopt);
        QCOMPARE(ivr::sameFileBytes(fifo, 6, a), std::nullopt);
        QCOMPARE(ivr::sameFileBytes(a, 6, fifo), std::optional<bool>(false));
        QCOMPARE(ivr::sameFileBytes(a, folder.filePath(u"none"_s)), std::nullopt);
        QCOMPARE(ivr::sameFileBytes(a, u"/dev/zero"_s), std::nullopt);
        QCOMPARE(ivr::sameFileBytes(a, 6, u"/dev/zero"_s), std::optional<bool>(false));
    }
};

QTEST_GUILESS_MAIN(TestSameFileBytes)
#include "tst_samefilebytes.moc"
