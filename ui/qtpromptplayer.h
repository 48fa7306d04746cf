#pragma once

#include "ui/promptplayer.h"

#include <QPointer>

namespace ivr {

class PlaybackService;

// The prompt player on the program's playback service. Playback runs asynchronously; its end is
// reported through done() from the event loop, never from inside open(), play() or close()
// except for the superseded or aborted playback those calls end. A file that cannot be read, or
// media the back end cannot play, ends as a failure, and so does a sound system that stops
// answering. Another player's prompt ends this one's as aborted. The media back end is loaded on
// the first play(); play() throws Error, with nothing started, when the playback module cannot
// be loaded.
class QtPromptPlayer : public PromptPlayer
{
    Q_OBJECT
public:
    // Without a service, the program's own.
    explicit QtPromptPlayer(QObject* parent = nullptr, PlaybackService* service = nullptr);
    ~QtPromptPlayer() override;

    void open(const QString& filePath) override;
    void play() override;
    void close() override;

    // True while a playback has been started and its end not yet reported.
    bool isPlaying() const { return m_playing; }

private:
    PlaybackService& service();
    void onEnded(quint64 playback, int notifyCode);
    void endPlayback(int notifyCode);
    void reportFailureLater();
    void stopQuietly();

    QPointer<PlaybackService> m_service; // found on the first play()
    QString m_filePath;
    bool m_playing = false;
    quint64 m_ticket = 0; // the service's number of the playback this player holds
    // Counts playbacks, so that a failure queued for an ended one is dropped.
    quint64 m_playback = 0;
};

} // namespace ivr
