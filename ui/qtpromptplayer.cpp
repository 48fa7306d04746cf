#include "ui/qtpromptplayer.h"

#include "files/programmodule.h"

#include <QFileInfo>

namespace ivr {

QtPromptPlayer::QtPromptPlayer(QObject* parent) : PromptPlayer(parent)
{
}

QtPromptPlayer::~QtPromptPlayer()
{
    // Nobody listens any more: end without reporting.
    m_playing = false;
    stopQuietly();
}

MediaBackend* QtPromptPlayer::backend()
{
    if (m_backend)
        return m_backend.get();
    static const auto make = reinterpret_cast<MakeMediaBackend>(
        programModuleFunction(QString::fromLatin1(mediaBackendModule), makeMediaBackendSymbol));
    m_backend.reset(make([this](MediaBackend::Event event) { onBackendEvent(event); }));
    return m_backend.get();
}

void QtPromptPlayer::open(const QString& filePath)
{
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
        m_playing = true;
        ++m_playback;
        reportFailureLater();
        return;
    }
    // A back end that cannot be loaded throws here, before anything counts as playing.
    MediaBackend* media = backend();
    m_playing = true;
    ++m_playback;
    media->play(file.absoluteFilePath());
}

void QtPromptPlayer::close()
{
    if (m_playing)
        endPlayback(Aborted);
    stopQuietly();
    m_filePath.clear();
}

void QtPromptPlayer::onBackendEvent(MediaBackend::Event event)
{
    if (!m_playing)
        return;
    switch (event) {
    case MediaBackend::Event::EndOfMedia:
        endPlayback(Successful);
        break;
    case MediaBackend::Event::Failed:
        endPlayback(Failure);
        break;
    case MediaBackend::Event::NoOutput:
        endPlayback(NoSoundDevice);
        break;
    case MediaBackend::Event::Stopped: {
        // A stop that is neither the end of the media nor an error still ends the playback;
        // the end-of-media status may follow the stop, so wait for the event loop first.
        const quint64 playback = m_playback;
        QMetaObject::invokeMethod(
            this,
            [this, playback] {
                if (m_playing && m_playback == playback)
                    endPlayback(m_backend->atEndOfMedia() ? Successful : Failure);
            },
            Qt::QueuedConnection);
        break;
    }
    }
}

void QtPromptPlayer::endPlayback(int notifyCode)
{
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
    if (m_backend)
        m_backend->stop();
}

} // namespace ivr
