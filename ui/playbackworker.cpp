/*
 * Carries out the newest wish on the playback thread and reports how each playback ended.
 * Wake-ups, the settle timer and back-end events all lead to takeRequest(), which compares the
 * wanted number with m_playback and changes the source only if they differ. The heartbeat runs on
 * this thread's event loop, so a blocking back-end call silences it, which the service's watchdog
 * notices.
 */
#include "ui/playbackworker.h"

#include "ui/promptplayer.h"

#include <QDeadlineTimer>
#include <QThread>

namespace ivr {

PlaybackWorker::PlaybackWorker(MakeBackend make, std::shared_ptr<PlaybackRequests> requests)
    : m_make(std::move(make)), m_requests(std::move(requests)), m_heartbeat(new QTimer(this)),
      m_settle(new QTimer(this))
{
    m_heartbeat->setInterval(250);
    connect(m_heartbeat, &QTimer::timeout, this, &PlaybackWorker::beat);
    m_settle->setSingleShot(true);
    connect(m_settle, &QTimer::timeout, this, &PlaybackWorker::takeRequest);
    // aliveAtMs starts at 0, which the watchdog would read as a very long silence before the
    // thread has run.
    beat();
}

PlaybackWorker::~PlaybackWorker() = default;

void PlaybackWorker::beat()
{
    m_requests->aliveAtMs = QDeadlineTimer::current().deadline();
}

void PlaybackWorker::start()
{
    beat();
    m_heartbeat->start();
}

void PlaybackWorker::takeRequest()
{
    beat();
    quint64 wanted = 0;
    QString filePath;
    {
        const QMutexLocker lock(&m_requests->mutex);
        wanted = m_requests->playback;
        filePath = m_requests->filePath;
    }
    // After a burst of wishes 4, 5 and 6 the first call takes 6 and the other two return here.
    if (wanted == m_playback)
        return;
    // With the file opening for 400 ms, the timer is set to the remaining 1100 ms; an event from
    // the back end can end the wait sooner.
    if (m_opening && m_openingSince.elapsed() < settleMs) {
        if (!m_settle->isActive())
            m_settle->start(int(settleMs - m_openingSince.elapsed()));
        return;
    }
    m_settle->stop();
    if (m_backend && m_playback)
        m_backend->stop();
    beat();
    m_playback = wanted;
    m_ended = true;
    m_opening = false;
    if (!wanted)
        return;
    if (!m_backend) {
        // Making the back end blocks the heartbeat, so this flag gives the watchdog its longer
        // limit meanwhile.
        m_requests->makingBackend = true;
        m_backend.reset(m_make([this](MediaBackend::Event event) { onBackendEvent(event); }));
        m_requests->makingBackend = false;
        beat();
    }
    // Set before play(), so that an event raised from inside that call already counts for this
    // playback.
    m_ended = false;
    m_opening = true;
    m_openingSince.start();
    m_backend->play(filePath);
    beat();
}

void PlaybackWorker::shutDown()
{
    m_heartbeat->stop();
    m_settle->stop();
    // Destroyed here, on its own thread, before quit() ends the event loop and lets the service's
    // wait return.
    m_backend.reset();
    thread()->quit();
}

void PlaybackWorker::onBackendEvent(MediaBackend::Event event)
{
    beat();
    switch (event) {
    case MediaBackend::Event::Loaded:
        break;
    case MediaBackend::Event::EndOfMedia:
        finish(PromptPlayer::Successful);
        break;
    case MediaBackend::Event::Failed:
        finish(PromptPlayer::Failure);
        break;
    case MediaBackend::Event::NoOutput:
        finish(PromptPlayer::NoSoundDevice);
        break;
    case MediaBackend::Event::Stopped: {
        // A stop that is neither the end of the media nor an error still ends the playback;
        // the end-of-media status may follow the stop, so wait for the event loop first.
        const quint64 playback = m_playback;
        QMetaObject::invokeMethod(
            this,
            [this, playback] {
                // The number is compared again because another wish may have been taken since the
                // stop.
                if (m_playback == playback && !m_ended)
                    finish(m_backend->atEndOfMedia() ? PromptPlayer::Successful
                                                     : PromptPlayer::Failure);
            },
            Qt::QueuedConnection);
        return;
    }
    }
    if (m_opening) {
        m_opening = false;
        // A wish that waited for the file to be opened is taken now.
        if (m_settle->isActive()) {
            m_settle->stop();
            QMetaObject::invokeMethod(this, &PlaybackWorker::takeRequest, Qt::QueuedConnection);
        }
    }
}

void PlaybackWorker::finish(int notifyCode)
{
    // The first end wins: a Failed followed by a Stopped is told once.
    if (m_ended || !m_playback)
        return;
    m_ended = true;
    emit ended(m_playback, notifyCode);
}

} // namespace ivr
