/*
 * Plays one file through the shared playback service and reports each end once through done(). The
 * service's ended signal reaches all its players, so the ticket from play() tells which playback
 * is this one's. endPlayback() is the one place that reports.
 */
#include "ui/qtpromptplayer.h"

#include "ui/playbackservice.h"

#include <QFileInfo>

namespace ivr {

QtPromptPlayer::QtPromptPlayer(QObject* parent, PlaybackService* service)
    : PromptPlayer(parent), m_service(service)
{
    if (m_service)
        connect(m_service, &PlaybackService::ended, this, &QtPromptPlayer::onEnded);
}

QtPromptPlayer::~QtPromptPlayer()
{
    // Nobody listens any more: end without reporting.
    m_playing = false;
    stopQuietly();
}

PlaybackService& QtPromptPlayer::service()
{
    if (!m_service) {
        m_service = &PlaybackService::instance();
        connect(m_service, &PlaybackService::ended, this, &QtPromptPlayer::onEnded);
    }
    return *m_service;
}

void QtPromptPlayer::open(const QString& filePath)
{
    // Reported before the service is told to stop, so a late ended signal finds m_playing false
    // and is not reported again.
    if (m_playing)
        endPlayback(Superseded);
    stopQuietly();
    m_filePath = filePath;
}

void QtPromptPlayer::play()
{
    if (m_playing)
        endPlayback(Superseded);
    const QFileInfo file(m_filePath);
    if (m_filePath.isEmpty() || !file.isFile() || !file.isReadable()) {
        stopQuietly();
        m_playing = true;
        // Counted before the report is queued, because reportFailureLater() captures this number.
        ++m_playback;
        reportFailureLater();
        return;
    }
    // A back end that cannot be loaded throws here, before anything counts as playing; the
    // service's new playback ends whatever this player played before.
    m_ticket = service().play(file.absoluteFilePath());
    m_playing = true;
    ++m_playback;
}

void QtPromptPlayer::close()
{
    if (m_playing)
        endPlayback(Aborted);
    stopQuietly();
    m_filePath.clear();
}

void QtPromptPlayer::onEnded(quint64 playback, int notifyCode)
{
    if (m_playing && playback == m_ticket)
        endPlayback(notifyCode);
}

void QtPromptPlayer::endPlayback(int notifyCode)
{
    // Cleared before the signal, since a receiver may call back into this player.
    m_playing = false;
    ++m_playback;
    emit done(notifyCode);
}

void QtPromptPlayer::reportFailureLater()
{
    const quint64 playback = m_playback;
    QMetaObject::invokeMethod(
        this,
        [this, playback] {
            if (m_playing && m_playback == playback)
                endPlayback(Failure);
        },
        Qt::QueuedConnection);
}

void QtPromptPlayer::stopQuietly()
{
    // Ticket 0 means that nothing is held; m_service becomes null if the service is destroyed
    // first.
    if (m_ticket && m_service)
        m_service->stop(m_ticket);
    m_ticket = 0;
}

} // namespace ivr
