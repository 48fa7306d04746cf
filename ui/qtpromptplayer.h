#pragma once

#include "playback/mediabackend.h"
#include "ui/promptplayer.h"

#include <memory>

namespace ivr {

// The prompt player on Qt Multimedia. Playback runs asynchronously; its end is reported through
// done() from the event loop, never from inside open(), play() or close() except for the
// superseded or aborted playback those calls end. A file that cannot be read, or media the
// back end cannot play, ends as a failure. The media back end is loaded and made on the first
// play(); play() throws Error, with nothing started, when the playback module cannot be loaded.
class QtPromptPlayer : public PromptPlayer
{
    Q_OBJECT
public:
    explicit QtPromptPlayer(QObject* parent = nullptr);
    ~QtPromptPlayer() override;

    void open(const QString& filePath) override;
    void play() override;
    void close() override;

    // True while a playback has been started and its end not yet reported.
    bool isPlaying() const { return m_playing; }

private:
    MediaBackend* backend();
    void onBackendEvent(MediaBackend::Event event);
    void endPlayback(int notifyCode);
    void reportFailureLater();
    void stopQuietly();

    std::unique_ptr<MediaBackend> m_backend; // made on the first play()
    QString m_filePath;
    bool m_playing = false;
    // Counts playbacks, so that a failure queued for an ended one is dropped.
    quint64 m_playback = 0;
};

} // namespace ivr
