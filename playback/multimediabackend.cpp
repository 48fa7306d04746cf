// The playback module: the media back end on Qt Multimedia.
#include "playback/mediabackend.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QUrl>

namespace ivr {

namespace {

class MultimediaBackend : public MediaBackend
{
public:
    explicit MultimediaBackend(Listener listener) : m_listener(std::move(listener))
    {
        // Without an audio output set on it the player never reaches the end of the media.
        m_player.setAudioOutput(&m_output);
        QObject::connect(&m_player, &QMediaPlayer::mediaStatusChanged, &m_player,
                         [this](QMediaPlayer::MediaStatus status) {
                             if (status == QMediaPlayer::LoadedMedia ||
                                 status == QMediaPlayer::BufferedMedia)
                                 m_listener(Event::Loaded);
                             if (status == QMediaPlayer::InvalidMedia) {
                                 m_listener(Event::Failed);
                             } else if (m_noDevice && (status == QMediaPlayer::BufferedMedia ||
                                                       status == QMediaPlayer::EndOfMedia)) {
                                 // The file plays, but to nobody.
                                 stop();
                                 m_listener(Event::NoOutput);
                             } else if (status == QMediaPlayer::EndOfMedia) {
                                 m_listener(Event::EndOfMedia);
                             }
                         });
        QObject::connect(&m_player, &QMediaPlayer::errorOccurred, &m_player,
                         [this](QMediaPlayer::Error error) {
                             if (error != QMediaPlayer::NoError)
                                 m_listener(Event::Failed);
                         });
        QObject::connect(&m_player, &QMediaPlayer::playbackStateChanged, &m_player,
                         [this](QMediaPlayer::PlaybackState state) {
                             if (state == QMediaPlayer::StoppedState)
                                 m_listener(Event::Stopped);
                         });
    }

    ~MultimediaBackend() override { stop(); }

    void play(const QString& absoluteFilePath) override
    {
        // Without a device the player runs to the end in silence, as if all went well; a file
        // that cannot be played still says so first.
        m_noDevice = QMediaDevices::defaultAudioOutput().isNull();
        m_player.setSource(QUrl::fromLocalFile(absoluteFilePath));
        m_player.play();
    }

    void stop() override
    {
        const QSignalBlocker blocker(&m_player);
        m_player.stop();
        m_player.setSource(QUrl());
    }

    bool atEndOfMedia() const override
    {
        return m_player.mediaStatus() == QMediaPlayer::EndOfMedia;
    }

private:
    Listener m_listener;
    bool m_noDevice = false;
    // The output is declared first so that it outlives the player that plays into it.
    QAudioOutput m_output;
    QMediaPlayer m_player;
};

} // namespace

} // namespace ivr

extern "C" Q_DECL_EXPORT ivr::MediaBackend*
ivrMakeMediaBackend(ivr::MediaBackend::Listener listener)
{
    return new ivr::MultimediaBackend(std::move(listener));
}
