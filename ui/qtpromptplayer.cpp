#include "ui/qtpromptplayer.h"

#include <QAudioOutput>
#include <QFileInfo>
#include <QUrl>

namespace ivr {

QtPromptPlayer::QtPromptPlayer(QObject* parent) : PromptPlayer(parent)
{
}

// The media back end costs a good part of a window's start and memory, and most sessions never
// play a prompt: it is made on the first Play.
QMediaPlayer* QtPromptPlayer::mediaPlayer()
{
    if (m_player)
        return m_player;
    m_player = new QMediaPlayer(this);
    m_output = new QAudioOutput(this);
    // Without an audio output set on it the player never reaches the end of the media.
    m_player->setAudioOutput(m_output);
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this,
            &QtPromptPlayer::onMediaStatusChanged);
    connect(m_player, &QMediaPlayer::errorOccurred, this, &QtPromptPlayer::onErrorOccurred);
    connect(m_player, &QMediaPlayer::playbackStateChanged, this,
            &QtPromptPlayer::onPlaybackStateChanged);
    return m_player;
}

QtPromptPlayer::~QtPromptPlayer()
{
    // Nobody listens any more: end without reporting.
    m_playing = false;
    stopQuietly();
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
    m_playing = true;
    ++m_playback;
    const QFileInfo file(m_filePath);
    if (m_filePath.isEmpty() || !file.isFile() || !file.isReadable()) {
        reportFailureLater();
        return;
    }
    QMediaPlayer* player = mediaPlayer();
    player->setSource(QUrl::fromLocalFile(file.absoluteFilePath()));
    player->play();
}

void QtPromptPlayer::close()
{
    if (m_playing)
        endPlayback(Aborted);
    stopQuietly();
    m_filePath.clear();
}

void QtPromptPlayer::onMediaStatusChanged(QMediaPlayer::MediaStatus status)
{
    if (!m_playing)
        return;
    if (status == QMediaPlayer::EndOfMedia)
        endPlayback(Successful);
    else if (status == QMediaPlayer::InvalidMedia)
        endPlayback(Failure);
}

void QtPromptPlayer::onErrorOccurred(QMediaPlayer::Error error)
{
    if (m_playing && error != QMediaPlayer::NoError)
        endPlayback(Failure);
}

void QtPromptPlayer::onPlaybackStateChanged(QMediaPlayer::PlaybackState state)
{
    // A stop that is neither the end of the media nor an error still ends the playback;
    // the end-of-media status may follow the stop, so wait for the event loop first.
    if (m_playing && state == QMediaPlayer::StoppedState) {
        const quint64 playback = m_playback;
        QMetaObject::invokeMethod(
            this,
            [this, playback] {
                if (m_playing && m_playback == playback)
                    endPlayback(m_player->mediaStatus() == QMediaPlayer::EndOfMedia ? Successful
                                                                                    : Failure);
            },
            Qt::QueuedConnection);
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
    if (!m_player)
        return;
    const QSignalBlocker blocker(m_player);
    m_player->stop();
    m_player->setSource(QUrl());
}

} // namespace ivr
