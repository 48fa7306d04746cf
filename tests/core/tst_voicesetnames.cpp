// The names an import reads from a voice file set's folder: every entry is either read or told
// under "Not imported", including one whose name is no text in the system's encoding.

#include "voiceset/voicesetimport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;
using namespace ivr;

class TestVoiceSetNames : public QObject
{
    Q_OBJECT

private slots:
    void everyEntryIsReadOrTold_data()
    {
        QTest::addColumn<QByteArray>("entry"); // the name's bytes as the folder holds them
        QTest::addColumn<QString>("kind");     // file, folder, link
        QTest::addColumn<bool>("read");
        QTest::addColumn<QString>("told"); // a part of the note, "" when read
        QTest::newRow("voice set name")
            << QByteArray("1A%%%E%%.mp3") << u"file"_s << true << QString();
        QTest::newRow("UTF-8 name")
            << QByteArray("\xe6\xac\xa2\xe8\xbf\x8e.mp3") << u"file"_s << true << QString();
        QTest::newRow("GBK name") << QByteArray("\xbb\xb6\xd3\xad.mp3") << u"file"_s << false
                                  << u"encoding"_s;
        QTest::newRow("Big5 name")
            << QByteArray("\xc5\x77\xaa\xef.mp3") << u"file"_s << false << u"encoding"_s;
        QTest::newRow("subfolder")
            << QByteArray("sub") << u"folder"_s << false << u"Not a plain file"_s;
        QTest::newRow("link") << QByteArray("2A%%%E%%.mp3") << u"link"_s << false
                              << u"Not a plain file"_s;
    }
    void everyEntryIsReadOrTold()
    {
        QFETCH(QByteArray, entry);
        QFETCH(QString, kind);
        QFETCH(bool, read);
        QFETCH(QString, told);
        QTemporaryDir dir;
        const QByteArray path = QFile::encodeName(dir.path()) + '/' + entry;
        if (kind == u"file"_s) {
            const int file = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
            QVERIFY(file >= 0);
            ::close(file);
        } else if (kind == u"folder"_s) {
            QCOMPARE(::mkdir(path.constData(), 0755), 0);
        } else {
            QCOMPARE(::symlink("elsewhere.mp3", path.constData()), 0);
        }

        QList<DecodeNote> notes;
        const QStringList names = voiceSetFileNames(dir.path(), &notes);

        QCOMPARE(names.size() + notes.size(), 1);
        QCOMPARE(names.size(), read ? 1 : 0);
        if (read) {
            QCOMPARE(QFile::encodeName(names.first()), entry);
            return;
        }
        QVERIFY2(notes.first().reason.contains(told), qPrintable(notes.first().reason));
    }
};

QTEST_GUILESS_MAIN(TestVoiceSetNames)
#include "tst_voicesetnames.moc"
