/*
 * Drives a real QtPromptPlayer through open, play and close, mostly on a delivered sample, and
 * checks the notify codes its done signal carries. A playback that ends or fails reports later
 * through the event loop, so those cases wait on a QSignalSpy, while an aborted or superseded one
 * is reported before close() or open() returns. Each case builds its own player, but loaded
 * libraries belong to the whole process, which ties the library case to its place as the first
 * test.
 */
#include "support/loadedlibraries.h"
#include "support/programfolder.h"
#include "ui/qtpromptplayer.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using ivr::PromptPlayer;
using ivr::QtPromptPlayer;

namespace {

// Generous: the end of a short prompt is awaited, not timed.
constexpr int playbackWait = 30000;

QString deliveredSample()
{
    return QStringLiteral(IVR_PROGRAM_FOLDER) + u"/Default/src/sales.mp3"_s;
}

} // namespace

class TestQtPromptPlayer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY2(QFileInfo::exists(deliveredSample()), "sample prompt"); }

    // Runs first: nothing in this process has played yet.
    void theMediaModuleIsLoadedOnTheFirstPlay()
    {
        QtPromptPlayer player;
        player.open(deliveredSample());
        player.close();
        player.open(deliveredSample());
        // Two opens and a close have run by now, so a library found here would mean that opening a
        // file already loads the media module, before anything is played.
        QVERIFY(!ivr::test::isLibraryLoaded(u"libivrdesk_playback"_s));
        QVERIFY(!ivr::test::isLibraryLoaded(u"libQt6Multimedia"_s));
        player.play();
        QVERIFY(ivr::test::isLibraryLoaded(u"libivrdesk_playback"_s));
        QVERIFY(ivr::test::isLibraryLoaded(u"libQt6Multimedia"_s));
        player.close();
    }

    void aDeliveredPromptPlaysToItsEnd()
    {
        QtPromptPlayer player;
        QSignalSpy done(&player, &PromptPlayer::done);
        player.open(deliveredSample());
        player.play();
        QVERIFY(player.isPlaying());
        // The event loop has not run since play(), so a signal counted here would have been
        // emitted from inside that call.
        QCOMPARE(done.size(), 0);
        QVERIFY(done.wait(playbackWait));
        QCOMPARE(done.size(), 1);
        // A machine without a sound device says so rather than playing to nobody.
        const int ended = done.first().first().toInt();
        QVERIFY2(ended == PromptPlayer::Successful || ended == PromptPlayer::NoSoundDevice,
                 qPrintable(QString::number(ended)));
        QVERIFY(!player.isPlaying());
    }

    void whatCannotBePlayedFailsLater_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("exists");
        QTest::newRow("missing file") << QByteArray() << false;
        // The file exists and holds 4000 letters, so the failure has to come from its content and
        // not from a missing or empty file.
        QTest::newRow("no audio in it") << QByteArray(4000, 'x') << true;
    }

    void whatCannotBePlayedFailsLater()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, exists);
        const ivr::test::TemporaryProgramFolder folder;
        if (exists)
            folder.writeFile(u"bad.mp3"_s, content);
        QtPromptPlayer player;
        QSignalSpy done(&player, &PromptPlayer::done);
        player.open(folder.filePath(u"bad.mp3"_s));
        player.play();
        // Even a file that does not exist is not reported from inside play(); the caller hears of
        // the failure once its event loop runs.
        QCOMPARE(done.size(), 0);
        QVERIFY(done.wait(playbackWait));
        QCOMPARE(done.size(), 1);
        QCOMPARE(done.first().first().toInt(), int(PromptPlayer::Failure));
    }

    void closeAbortsAndNothingFollows()
    {
        QtPromptPlayer player;
        QSignalSpy done(&player, &PromptPlayer::done);
        player.open(deliveredSample());
        player.play();
        player.close();
        QCOMPARE(done.size(), 1);
        QCOMPARE(done.first().first().toInt(), int(PromptPlayer::Aborted));
        // Longer than the sample lasts: its end is never reported.
        QVERIFY(!done.wait(3000));
        // Closing an idle player reports nothing.
        player.close();
        QCOMPARE(done.size(), 1);
    }

    void openingAnotherFileSupersedesThePlayback()
    {
        QtPromptPlayer player;
        QSignalSpy done(&player, &PromptPlayer::done);
        player.open(deliveredSample());
        player.play();
        player.open(deliveredSample());
        // The second open() reports the first playback at once. The count then goes from 1 to 2
        // when the new playback ends, so the replaced one adds no ending of its own, and last()
        // below reads the new one's code.
        QCOMPARE(done.size(), 1);
        QCOMPARE(done.first().first().toInt(), int(PromptPlayer::Superseded));
        player.play();
        QVERIFY(done.wait(playbackWait));
        QCOMPARE(done.size(), 2);
        const int ended = done.last().first().toInt();
        QVERIFY(ended == PromptPlayer::Successful || ended == PromptPlayer::NoSoundDevice);
    }
};

QTEST_MAIN(TestQtPromptPlayer)
#include "tst_nodepane_qtpromptplayer.moc"
