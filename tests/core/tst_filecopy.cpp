/*
 * Exercises the file copying functions on real files: one copy that overwrites its destination,
 * one that only makes new files, and the making of an empty file. Each test run builds its own
 * TemporaryProgramFolder, sets up source and destination there, makes its calls and then reads the
 * folder back, so rows share no files. Results are judged by return value or thrown error and also
 * by what is left on disk, including files that had to stay untouched.
 */
#include "settings/error.h"
#include "support/programfolder.h"
#include "voiceset/filecopy.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using ivr::test::TemporaryProgramFolder;

// Qt Test runs the private slots, taking rows from the slot of the same name with _data added.
// Such a pair must be renamed together, and each QFETCH must match its column's name and type.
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
        // Here the destination grows from 3 bytes to 70000. The row above shrinks it from 4194304
        // bytes to 3145745, so a copy that did not cut the file would leave 1048559 old bytes at
        // the end.
        QTest::newRow("over a shorter file") << QByteArray(70000, 'q') << QByteArray("old");
    }

    void copiesEveryByteOverWhatWasThere()
    {
        QFETCH(QByteArray, source);
        QFETCH(QByteArray, before);
        const TemporaryProgramFolder folder;
        folder.writeFile(u"src/a.mp3"_s, source);
        // An empty "before" means no destination file at all, not an empty one. The folder must
        // still exist, because a copy into a missing folder is expected to fail.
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
            // Reached only when the copy returns without throwing.
            QFAIL("no error");
        } catch (const ivr::Error& error) {
            QVERIFY2(error.description().contains(folder.filePath(source)) &&
                         error.description().contains(folder.filePath(destination)),
                     qPrintable(error.description()));
        }
        // Matters for the "missing folder" row: a failed copy must not have created the
        // destination's folder.
        QVERIFY(!QFile::exists(folder.filePath(u"none"_s)));
    }

    // A copy into a new file never replaces what is there, whatever it is, and says whether it
    // made the file, found the name taken or left an empty source alone.
    void copiesIntoANewFileOnly_data()
    {
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QString>("there"); // "", "file", "link", "dangling link"
        QTest::addColumn<bool>("leaveEmpty");
        QTest::addColumn<int>("outcome");
        // Outcomes travel as int, so the column and the comparison work on plain numbers.
        const int made = int(ivr::NewFileCopy::Made);
        const int taken = int(ivr::NewFileCopy::NameTaken);
        const int empty = int(ivr::NewFileCopy::SourceEmpty);
        QTest::newRow("new name") << QByteArray(70000, 'p') << u""_s << false << made;
        QTest::newRow("empty source copied") << QByteArray() << u""_s << false << made;
        QTest::newRow("empty source left") << QByteArray() << u""_s << true << empty;
        // Same flag as the row above but one byte of source: leaving applies to empty sources
        // only.
        QTest::newRow("full source, empty left") << QByteArray("p") << u""_s << true << made;
        QTest::newRow("a file there") << QByteArray("p") << u"file"_s << false << taken;
        QTest::newRow("a link there") << QByteArray("p") << u"link"_s << false << taken;
        // QFile::exists follows links and reports false for this one, yet the name must count as
        // taken.
        QTest::newRow("a dangling link there")
            << QByteArray("p") << u"dangling link"_s << false << taken;
    }

    void copiesIntoANewFileOnly()
    {
        QFETCH(QByteArray, source);
        QFETCH(QString, there);
        QFETCH(bool, leaveEmpty);
        QFETCH(int, outcome);
        const TemporaryProgramFolder folder;
        folder.writeFile(u"src/a.mp3"_s, source);
        // Lies outside "out", so a copy that wrote through the link would show up as a change to
        // "kept".
        folder.writeFile(u"elsewhere/target.mp3"_s, "kept");
        folder.makeFolder(u"out"_s);
        const QString destination = folder.filePath(u"out/b.mp3"_s);
        if (there == u"file"_s)
            folder.writeFile(u"out/b.mp3"_s, "old");
        else if (there == u"link"_s)
            QVERIFY(QFile::link(folder.filePath(u"elsewhere/target.mp3"_s), destination));
        else if (there == u"dangling link"_s)
            QVERIFY(QFile::link(folder.filePath(u"elsewhere/none.mp3"_s), destination));

        const ivr::NewFileCopy result =
            ivr::copyToNewFile(folder.filePath(u"src/a.mp3"_s), destination,
                               leaveEmpty ? ivr::EmptySource::Leave : ivr::EmptySource::Copy);
        QCOMPARE(int(result), outcome);
        if (result == ivr::NewFileCopy::Made)
            QCOMPARE(folder.readFile(u"out/b.mp3"_s), source);
        // Leaving an empty source must not leave an empty destination behind.
        if (result == ivr::NewFileCopy::SourceEmpty)
            QVERIFY(!QFileInfo::exists(destination));
        if (there == u"file"_s)
            QCOMPARE(folder.readFile(u"out/b.mp3"_s), QByteArray("old"));
        QCOMPARE(folder.readFile(u"elsewhere/target.mp3"_s), QByteArray("kept"));
        // Opening a dangling link for writing could create the file it points to.
        QVERIFY(!QFileInfo::exists(folder.filePath(u"elsewhere/none.mp3"_s)));
    }

    void createsOrEmptiesAFile()
    {
        const TemporaryProgramFolder folder;
        folder.writeFile(u"out/full.mp3"_s, "bytes");
        ivr::createEmptyFile(folder.filePath(u"out/full.mp3"_s));
        ivr::createEmptyFile(folder.filePath(u"out/new.mp3"_s));
        QCOMPARE(QFile(folder.filePath(u"out/full.mp3"_s)).size(), 0);
        QVERIFY(QFile::exists(folder.filePath(u"out/new.mp3"_s)));
        // A missing parent folder is an error here too.
        QVERIFY_THROWS_EXCEPTION(ivr::Error,
                                 ivr::createEmptyFile(folder.filePath(u"none/new.mp3"_s)));
    }
};

QTEST_GUILESS_MAIN(TestFileCopy)
#include "tst_filecopy.moc"
