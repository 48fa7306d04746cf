// The list of made files an exported library carries: read whole, or refused naming the line
// that cannot be read.

#include "archive/libraryexport.h"
#include "catalogue/catalogue.h"
#include "settings/error.h"
#include "settings/profilestore.h"
#include "settings/settings.h"
#include "support/programfolder.h"
#include "voiceset/madelisting.h"
#include "voiceset/openedlibraryplan.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace ivr;

// Checks both directions of the list: parseMadeListing turning text into entries keyed by file
// name, and madeListingText writing the text from a library's plan. A line is a file name, a tab
// and a digest, which is either a prompt's name or a size with an MD5. The writing test works out
// each expected digest from the source file itself, while the reading tests run from tables of
// accepted and refused texts.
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
        // Only the names are compared; the digests read with them are not checked here.
        QCOMPARE(parseMadeListing(text).keys(), names);
    }

    // Each file Make writes, in its order: a copy of one of the library's own prompts by the
    // prompt's name, which travels with the library; any other copy by its size and MD5; an
    // empty file as the empty file's.
    void listsEachFileMakeWrites()
    {
        const ivr::test::TemporaryProgramFolder program(ivr::test::ProgramData::Installed);
        ProfileStore::shared().clear();
        const Installation installation = program.installation(u"Default"_s);
        const Settings settings(installation);
        const VoiceSetPlan plan = openedLibraryPlan(settings, Default);
        const QString prompts = libraryPromptFolder(settings, Default);
        const QList<QByteArray> lines = madeListingText(plan, prompts).split('\n');
        // Splitting text that ends in a line end leaves an empty last piece: "a\nb\n" gives "a",
        // "b" and "". One piece more than the entries therefore means a line for each file and a
        // closed last line, and it keeps lines[i] below within range.
        QCOMPARE(lines.size(), plan.entries.size() + 1);
        QCOMPARE(lines.last(), QByteArray());
        QSet<QByteArray> kinds;
        for (qsizetype i = 0; i < plan.entries.size(); ++i) {
            const VoiceSetEntry& entry = plan.entries[i];
            // Size 0 and the MD5 of no bytes, which stands for every entry that is not a copy.
            QByteArray digest = "0:d41d8cd98f00b204e9800998ecf8427e";
            const QFileInfo source(entry.sourcePath);
            // Both sides are made absolute before comparing. Only a file directly in the prompt
            // folder matches; one in a subfolder is expected by size and MD5.
            if (entry.isCopy() && source.absolutePath() == QFileInfo(prompts).absoluteFilePath()) {
                digest = "prompt:" + source.fileName().toUtf8();
            } else if (entry.isCopy()) {
                QFile file(entry.sourcePath);
                QVERIFY(file.open(QIODevice::ReadOnly));
                const QByteArray bytes = file.readAll();
                digest = QByteArray::number(bytes.size()) + ':' +
                         QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex();
            }
            // The part before the first colon is "prompt" or a size, so copies of 10 and 20 bytes
            // count as two kinds.
            kinds << digest.left(digest.indexOf(':'));
            QCOMPARE(lines[i], entry.fileName.toUtf8() + '\t' + digest);
        }
        // The library has files of all three kinds.
        QVERIFY(kinds.contains("prompt") && kinds.contains("0") && kinds.size() >= 3);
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
        // Differs from empty text, which is accepted as nothing made.
        QTest::newRow("a line of one empty line") << QByteArray("\n") << notALine.arg(1);
        QTest::newRow("no tab") << QByteArray("a.mp3\tprompt:a.mp3\nb.mp3 prompt:b.mp3\n")
                                << notALine.arg(2);
        QTest::newRow("no name") << QByteArray("\tprompt:a.mp3\n") << notALine.arg(1);
        QTest::newRow("no digest") << QByteArray("a.mp3\t\n") << notALine.arg(1);
        QTest::newRow("a third field") << QByteArray("a.mp3\tprompt:a.mp3\tx\n") << notALine.arg(1);
        // The digests differ, so the repeated name alone is the reason for refusal, and the
        // message gives the name instead of a line number.
        QTest::newRow("a name twice") << QByteArray("a.mp3\tprompt:a.mp3\na.mp3\tprompt:b.mp3\n")
                                      << u"The list of made files names a.mp3 twice."_s;
    }
    void refusesWhatItCannotRead()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, message);
        try {
            parseMadeListing(text);
            // Without this, a text that was wrongly accepted would pass, since the comparison runs
            // only when an Error is thrown.
            QFAIL("the list was read");
        } catch (const Error& error) {
            QCOMPARE(error.description(), message);
        }
    }
};

QTEST_GUILESS_MAIN(TestMadeListing)
#include "tst_madelisting.moc"
