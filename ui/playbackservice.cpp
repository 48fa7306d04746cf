/*
 * Passes play and stop wishes from the interface thread to a worker on a second thread. A wish is
 * written into the shared PlaybackRequests, then a queued call wakes the worker, whose ended
 * signal comes back through the event loop. A watchdog timer compares the worker's last sign of
 * life with a limit and drops worker and thread together when it is exceeded. A null m_worker
 * means that the next play() starts a new pair.
 */
#include "ui/playbackservice.h"

#include "files/programmodule.h"
#include "ui/promptplayer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QThread>

namespace ivr {

PlaybackService::PlaybackService(MakeBackend make, int hangLimit, QObject* parent)
    : QObject(parent), m_make(std::move(make)), m_hangLimit(hangLimit)
{
    // A fifth of the limit: 5000 ms is checked every 1000 ms, and limits under 250 ms still every
    // 50 ms.
    m_watchdog.setInterval(std::max(50, hangLimit / 5));
    connect(&m_watchdog, &QTimer::timeout, this, &PlaybackService::watch);
}

PlaybackService::~PlaybackService()
{
    if (!m_worker)
        return;
    QMetaObject::invokeMethod(m_worker, &PlaybackWorker::shutDown, Qt::QueuedConnection);
    // A sound system that does not let go in time is left to the end of the process.
    if (m_thread->wait(QDeadlineTimer(2000))) {
        delete m_worker;
        delete m_thread;
    }
}

PlaybackService& PlaybackService::instance()
{
    static QPointer<PlaybackService> service;
    if (!service)
        service = new PlaybackService({}, hangLimitMs, QCoreApplication::instance());
    return *service;
}

PlaybackService::MakeBackend PlaybackService::backendMaker()
{
    // m_make is kept only once the module has loaded, so a failed load is tried again at the next
    // play.
    if (!m_make) {
        // Throws while nothing is started when the module is missing.
        const auto make = reinterpret_cast<MakeMediaBackend>(
            programModuleFunction(QString::fromLatin1(mediaBackendModule), makeMediaBackendSymbol));
        m_make = [make](MediaBackend::Listener listener) { return make(std::move(listener)); };
    }
    return m_make;
}

void PlaybackService::startWorker()
{
    m_requests = std::make_shared<PlaybackRequests>();
    m_worker = new PlaybackWorker(backendMaker(), m_requests);
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("playback"));
    m_worker->moveToThread(m_thread);
    connect(m_thread, &QThread::started, m_worker, &PlaybackWorker::start);
    connect(m_worker, &PlaybackWorker::ended, this, &PlaybackService::ended, Qt::QueuedConnection);
    m_thread->start();
    m_watchdog.start();
}

quint64 PlaybackService::play(const QString& absoluteFilePath)
{
    if (!m_worker)
        startWorker();
    if (m_current) {
        const quint64 last = m_current;
        // Queued, so that the caller has the new number before it hears of the last one's end.
        QMetaObject::invokeMethod(
            this, [this, last] { emit ended(last, PromptPlayer::Aborted); }, Qt::QueuedConnection);
    }
    m_current = ++m_lastPlayback;
    ask(m_current, absoluteFilePath);
    return m_current;
}

void PlaybackService::stop(quint64 playback)
{
    // A number from an earlier play() is ignored: after 7 was replaced by 8, stop(7) leaves 8
    // playing.
    if (!playback || playback != m_current)
        return;
    m_current = 0;
    ask(0, QString());
}

void PlaybackService::ask(quint64 playback, const QString& filePath)
{
    {
        // Number and path change under one lock, so the worker cannot pair a new number with an
        // old file.
        const QMutexLocker lock(&m_requests->mutex);
        m_requests->playback = playback;
        m_requests->filePath = filePath;
    }
    QMetaObject::invokeMethod(m_worker, &PlaybackWorker::takeRequest, Qt::QueuedConnection);
}

void PlaybackService::watch()
{
    const qint64 silentFor = QDeadlineTimer::current().deadline() - m_requests->aliveAtMs;
    if (silentFor >
        (m_requests->makingBackend ? std::max(m_hangLimit, firstStartLimitMs) : m_hangLimit))
        abandonWorker();
}

void PlaybackService::abandonWorker()
{
    m_watchdog.stop();
    disconnect(m_worker, nullptr, this, nullptr);
    // It quits if the sound system ever lets it go; its objects are left to the process's end.
    m_thread->quit();
    m_worker = nullptr;
    m_thread = nullptr;
    // Drops only the service's share; the hung worker still holds its own and can go on writing to
    // it.
    m_requests.reset();
    ++m_abandoned;
    if (m_current) {
        const quint64 hung = m_current;
        // Cleared before the signal, because a slot may call play() at once and set a new number.
        m_current = 0;
        emit ended(hung, PromptPlayer::Failure);
    }
}

} // namespace ivr
