// The playback service on stand-in back ends: every call to the sound system is made off the
// interface thread, a burst of wishes plays only the newest, a file still being opened is never
// let go, and a sound system that hangs is left behind while the next prompt plays.

#include "support/ui/interfacewatchdog.h"
#include "ui/playbackservice.h"
#include "ui/promptplayer.h"
#include "ui/qtpromptplayer.h"

#include <QMutex>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <memory>

using namespace Qt::Literals::StringLiterals;
using namespace ivr;

namespace {

// What the stand-in back ends were asked, and on which thread.
struct BackendLog
{
    QMutex mutex;
    QStringList calls;
    QList<QThread*> threads;
    QSemaphore hungGate; // released at the end of a test: lets a hung back end go
    int openMs = 0;      // how long a file takes to open
    int lengthMs = 50;   // how long a file plays

    void add(const QString& call)
    {
        const QMutexLocker lock(&mutex);
        calls << call;
        threads << QThread::currentThread();
    }
    QStringList callList()
    {
        const QMutexLocker lock(&mutex);
        return calls;
    }
    QList<QThread*> threadList()
    {
        const QMutexLocker lock(&mutex);
        return threads;
    }
};

// Plays a file by waiting its length; "hang.mp3" blocks in play() until the gate opens.
class FakeBackend : public MediaBackend
{
public:
    FakeBackend(Listener listener, std::shared_ptr<BackendLog> log)
        : m_listener(std::move(listener)), m_log(std::move(log))
    {
        m_log->add(u"make"_s);
    }
    ~FakeBackend() override { m_log->add(u"destroy"_s); }

    void play(const QString& absoluteFilePath) override
    {
        const QString name = absoluteFilePath.section(u'/', -1);
        m_log->add(u"play "_s + name);
        if (name == u"hang.mp3"_s) {
            m_log->hungGate.acquire();
            return;
        }
        const quint64 playing = ++m_playing;
        QTimer::singleShot(m_log->openMs, &m_context, [this, playing, name] {
            if (playing != m_playing)
                return;
            m_log->add(u"opened "_s + name);
            m_listener(Event::Loaded);
            QTimer::singleShot(m_log->lengthMs, &m_context, [this, playing] {
                if (playing == m_playing)
                    m_listener(Event::EndOfMedia);
            });
        });
    }
    void stop() override
    {
        ++m_playing;
        m_log->add(u"stop"_s);
    }
    bool atEndOfMedia() const override { return false; }

private:
    Listener m_listener;
    std::shared_ptr<BackendLog> m_log;
    QObject m_context; // on the playback thread, like the back end
    quint64 m_playing = 0;
};

struct Fixture
{
    explicit Fixture(int hangLimit = PlaybackService::hangLimitMs)
        : service(
              [log = log](MediaBackend::Listener listener) {
                  return new FakeBackend(std::move(listener), log);
              },
              hangLimit)
    {
    }
    ~Fixture() { log->hungGate.release(100); }

    std::shared_ptr<BackendLog> log = std::make_shared<BackendLog>();
    PlaybackService service;
};

// Each ended playback with its notify code, in order.
QList<QPair<quint64, int>> endings(const QSignalSpy& spy)
{
    QList<QPair<quint64, int>> list;
    for (const QList<QVariant>& arguments : spy)
        list.append({arguments.at(0).toULongLong(), arguments.at(1).toInt()});
    return list;
}

} // namespace

class TestPlaybackService : public QObject
{
    Q_OBJECT

private slots:
    void everyCallIsOffTheInterfaceThread()
    {
        Fixture fixture;
        QSignalSpy ended(&fixture.service, &PlaybackService::ended);
        const quint64 first = fixture.service.play(u"/p/a.mp3"_s);
        QTRY_COMPARE(ended.size(), 1);
        QCOMPARE(endings(ended).first(), (QPair<quint64, int>{first, PromptPlayer::Successful}));
        const quint64 second = fixture.service.play(u"/p/b.mp3"_s);
        fixture.service.stop(second);
        QTRY_VERIFY(fixture.log->callList().endsWith(u"stop"_s));
        const QList<QThread*> threads = fixture.log->threadList();
        QVERIFY(!threads.isEmpty());
        for (QThread* thread : threads) {
            QVERIFY(thread != QThread::currentThread());
            QCOMPARE(thread, threads.first());
        }
    }

    void aBurstOfWishesPlaysOnlyTheNewest()
    {
        Fixture fixture;
        // The first file takes a second to open, longer than the burst however busy the machine
        // is, so the wishes that follow meet a sound system that is still busy with it.
        fixture.log->openMs = 1000;
        QSignalSpy ended(&fixture.service, &PlaybackService::ended);
        QList<quint64> playbacks;
        for (int i = 0; i < 200; ++i)
            playbacks << fixture.service.play(u"/p/%1.mp3"_s.arg(i));
        QTRY_COMPARE(ended.size(), 200);
        // Every replaced playback is told it was aborted, the last one how it ended.
        QList<QPair<quint64, int>> expected;
        for (int i = 0; i < 199; ++i)
            expected.append({playbacks[i], PromptPlayer::Aborted});
        expected.append({playbacks.last(), PromptPlayer::Successful});
        QList<QPair<quint64, int>> told = endings(ended);
        std::sort(told.begin(), told.end());
        QCOMPARE(told, expected);
        // The sound system saw the first wish and the newest, each source stopped before the
        // next one started.
        const QStringList plays = fixture.log->callList().filter(u"play "_s);
        QVERIFY2(plays.size() < 50, qPrintable(plays.join(u", "_s)));
        QCOMPARE(plays.last(), u"play 199.mp3"_s);
        QStringList calls = fixture.log->callList();
        calls.removeIf([](const QString& call) { return call.startsWith(u"opened"_s); });
        for (qsizetype i = 2; i < calls.size(); ++i) {
            if (calls[i].startsWith(u"play"_s))
                QCOMPARE(calls[i - 1], u"stop"_s);
        }
    }

    void aFileBeingOpenedIsNotLetGo()
    {
        Fixture fixture;
        fixture.log->openMs = 300;
        QSignalSpy ended(&fixture.service, &PlaybackService::ended);
        fixture.service.play(u"/p/a.mp3"_s);
        QTRY_COMPARE(fixture.log->callList().filter(u"play"_s).size(), 1);
        const quint64 second = fixture.service.play(u"/p/b.mp3"_s);
        QTRY_VERIFY(endings(ended).contains(QPair<quint64, int>{second, PromptPlayer::Successful}));
        QCOMPARE(fixture.log->callList(),
                 (QStringList{u"make"_s, u"play a.mp3"_s, u"opened a.mp3"_s, u"stop"_s,
                              u"play b.mp3"_s, u"opened b.mp3"_s}));
    }

    void stopEndsOnlyThePlaybackStillPlaying()
    {
        Fixture fixture;
        fixture.log->lengthMs = 200;
        QSignalSpy ended(&fixture.service, &PlaybackService::ended);
        const quint64 first = fixture.service.play(u"/p/a.mp3"_s);
        const quint64 second = fixture.service.play(u"/p/b.mp3"_s);
        fixture.service.stop(first);
        QTRY_VERIFY(endings(ended).contains(QPair<quint64, int>{second, PromptPlayer::Successful}));
        fixture.service.stop(second);
        QTRY_VERIFY(fixture.log->callList().endsWith(u"stop"_s));
        QTest::qWait(300);
        // Nothing is told of a stopped playback.
        QCOMPARE(endings(ended), (QList<QPair<quint64, int>>{{first, PromptPlayer::Aborted},
                                                             {second, PromptPlayer::Successful}}));
    }

    void aHungSoundSystemIsLeftBehind()
    {
        Fixture fixture(400);
        const test::InterfaceWatchdog watchdog(2000);
        QSignalSpy ended(&fixture.service, &PlaybackService::ended);
        QtPromptPlayer player(nullptr, &fixture.service);
        QSignalSpy done(&player, &PromptPlayer::done);
        QTemporaryDir folder;
        for (const QString& name : {u"hang.mp3"_s, u"ok.mp3"_s}) {
            QFile file(folder.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        player.open(folder.filePath(u"hang.mp3"_s));
        player.play();
        // The hung playback ends as a failure; the window was never kept waiting.
        QVERIFY(done.wait(10000));
        QCOMPARE(done.first().first().toInt(), int(PromptPlayer::Failure));
        QCOMPARE(fixture.service.abandonedThreads(), 1);
        player.close();
        player.open(folder.filePath(u"ok.mp3"_s));
        player.play();
        QVERIFY(done.wait(10000));
        QCOMPARE(done.last().first().toInt(), int(PromptPlayer::Successful));
        // On a new thread with a new back end.
        const QStringList calls = fixture.log->callList();
        const QList<QThread*> threads = fixture.log->threadList();
        QCOMPARE(calls.count(u"make"_s), 2);
        QVERIFY(threads[calls.indexOf(u"play ok.mp3"_s)] !=
                threads[calls.indexOf(u"play hang.mp3"_s)]);
    }
};

QTEST_MAIN(TestPlaybackService)
#include "tst_playbackservice.moc"
