// A file's bytes as the mapped reader gives them: every byte, at the page edges too.

#include "files/mappedfile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;
using namespace ivr;

namespace {

// Bytes that differ from page to page and end in something other than zero, so a lost or
// doubled page, or a last byte cut, shows.
QByteArray patterned(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    // Values stay within 1 to 251, so no byte is 0 and the zero fill after a file's end in its
    // last page cannot pass for data. The page term shifts each 4096-byte block: byte 0 is 2, byte
    // 4096 is (28672 + 13 + 1) % 251 + 1 = 73.
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + i / 4096 * 13 + 1) % 251 + 1);
    return bytes;
}

} // namespace

class TestMappedFile : public QObject
{
    Q_OBJECT

private slots:
    void readsEveryByte_data()
    {
        // The page size comes from the running system, so the edge rows stay at the edge where
        // pages are not 4096 bytes. With 4096-byte pages the 4,097 row repeats the one before it.
        const qsizetype page = ::sysconf(_SC_PAGESIZE);
        QTest::addColumn<qsizetype>("size");
        QTest::newRow("one byte") << qsizetype(1);
        QTest::newRow("one byte short of a page") << page - 1;
        QTest::newRow("one page") << page;
        QTest::newRow("one page and one byte") << page + 1;
        QTest::newRow("4,097 bytes") << qsizetype(4097);
        QTest::newRow("two pages") << 2 * page;
        QTest::newRow("two pages and one byte") << 2 * page + 1;
    }
    void readsEveryByte()
    {
        QFETCH(qsizetype, size);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"prompt.mp3"_s);
        const QByteArray bytes = patterned(size);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == size);
        // QFile buffers what it writes; closing flushes it, so the reader finds the full length on
        // disk.
        file.close();

        const MappedFile mapped(path);
        QVERIFY(mapped.isOpen());
        QVERIFY(!mapped.readFailed());
        QCOMPARE(mapped.bytes().size(), size);
        QVERIFY(mapped.bytes() == QByteArrayView(bytes));
    }

    void anEmptyFileHasNoBytes()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"empty.mp3"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        const MappedFile mapped(path);
        // An empty file counts as opened and read without failure. Only isOpen() tells it from the
        // missing file below, as both give empty bytes.
        QVERIFY(mapped.isOpen());
        QVERIFY(!mapped.readFailed());
        QVERIFY(mapped.bytes().isEmpty());
    }

    void aMissingFileIsNotOpen()
    {
        QTemporaryDir dir;
        const MappedFile mapped(dir.filePath(u"gone.mp3"_s));
        QVERIFY(!mapped.isOpen());
        QVERIFY(mapped.bytes().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestMappedFile)
#include "tst_mappedfile.moc"
