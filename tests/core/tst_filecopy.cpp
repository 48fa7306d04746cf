#include "settings/error.h"
#include "support/programfolder.h"
#include "voiceset/filecopy.h"

#include <QFile>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using ivr::test::TemporaryProgramFolder;

class TestFileCopy : public QObject
{
    Q_OBJECT

private slots:
    void copiesEveryByteOverWhatWasThere_data()
    {
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QByteArray>("before");
        QTest::newRow("empty source") << QByteArray() << QByteArray();
        QTest::newRow("new file") << QByteArray("ID3 prompt") << QByteArray();
        // More than one kernel copy step and more than one buffer of a plain copy.
        QTest::newRow("large, over a longer file")
            << QByteArray(3 * 1024 * 1024 + 17, 'p') << QByteArray(4 * 1024 * 1024, 'x');
        QTest::newRow("over a shorter file") << QByteArray(70000, 'q') << QByteArray("old");
    }

    void copiesEveryByteOverWhatWasThere()
    {
        QFETCH(QByteArray, source);
        QFETCH(QByteArray, before);
        const TemporaryProgramFolder folder;
        folder.writeFile(u"src/a.mp3"_s, source);
        if (!before.isEmpty())
            folder.writeFile(u"out/b.mp3"_s, before);
        else
            folder.makeFolder(u"out"_s);

        QCOMPARE(
            ivr::copyFileBytes(folder.filePath(u"src/a.mp3"_s), folder.filePath(u"out/b.mp3"_s)),
            source.size());
        QCOMPARE(folder.readFile(u"out/b.mp3"_s), source);
        QCOMPARE(folder.readFile(u"src/a.mp3"_s), source);
    }

    void failuresNameBothFiles_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("destination");
        QTest::newRow("missing source") << u"src/none.mp3"_s << u"out/b.mp3"_s;
        QTest::newRow("missing folder") << u"src/a.mp3"_s << u"none/b.mp3"_s;
        QTest::newRow("destination is a folder") << u"src/a.mp3"_s << u"out"_s;
    }

    void failuresNameBothFiles()
    {
        QFETCH(QString, source);
        QFETCH(QString, destination);
        const TemporaryProgramFolder folder;
        folder.writeFile(u"src/a.mp3"_s, "prompt");
        folder.makeFolder(u"out"_s);
        try {
            ivr::copyFileBytes(folder.filePath(source), folder.filePath(destination));
            QFAIL("no error");
        } catch (const ivr::Error& error) {
            QVERIFY2(error.description().contains(folder.filePath(source)) &&
                         error.description().contains(folder.filePath(destination)),
                     qPrintable(error.description()));
        }
        QVERIFY(!QFile::exists(folder.filePath(u"none"_s)));
    }

    void createsOrEmptiesAFile()
    {
        const TemporaryProgramFolder folder;
        folder.writeFile(u"out/full.mp3"_s, "bytes");
        ivr::createEmptyFile(folder.filePath(u"out/full.mp3"_s));
        ivr::createEmptyFile(folder.filePath(u"out/new.mp3"_s));
        QCOMPARE(QFile(folder.filePath(u"out/full.mp3"_s)).size(), 0);
        QVERIFY(QFile::exists(folder.filePath(u"out/new.mp3"_s)));
        QVERIFY_THROWS_EXCEPTION(ivr::Error,
                                 ivr::createEmptyFile(folder.filePath(u"none/new.mp3"_s)));
    }
};

QTEST_GUILESS_MAIN(TestFileCopy)
#include "tst_filecopy.moc"
