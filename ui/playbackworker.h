#pragma once

#include "playback/mediabackend.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QObject>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>

namespace ivr {

// What the interface thread wants played, and the playback thread's last sign of life. The
// interface only ever writes the newest wish and reads the clock: it never waits for the sound
// system. Shared, so that a worker left behind in a hung sound system keeps its own.
struct PlaybackRequests
{
    QMutex mutex;
    quint64 playback = 0;                   // the playback wanted, 0 for silence
    QString filePath;                       // its file
    std::atomic<qint64> aliveAtMs{0};       // on the steady clock, milliseconds
    std::atomic<bool> makingBackend{false}; // the first start of a sound system may take long
};

// The playback thread's side: it owns the media back end, makes, uses and destroys it on its own
// thread, and plays only the newest wish: a burst of wishes costs one change of source. It never
// lets go of a file the sound system is still opening (that race hangs GStreamer), but waits for
// the file to be opened, at most settleMs. It tells how each playback ended with the prompt
// player's notify codes, never for a playback that was replaced or stopped.
class PlaybackWorker : public QObject
{
    Q_OBJECT
public:
    using MakeBackend = std::function<MediaBackend*(MediaBackend::Listener)>;
    static constexpr int settleMs = 1500;

    PlaybackWorker(MakeBackend make, std::shared_ptr<PlaybackRequests> requests);
    ~PlaybackWorker() override;

    // On the playback thread, queued: begin beating, take the newest wish, end.
    void start();
    void takeRequest();
    void shutDown();

signals:
    void ended(quint64 playback, int notifyCode);

private:
    void onBackendEvent(MediaBackend::Event event);
    void finish(int notifyCode);
    void beat();

    MakeBackend m_make;
    std::shared_ptr<PlaybackRequests> m_requests;
    std::unique_ptr<MediaBackend> m_backend;
    quint64 m_playback = 0; // what the back end holds
    bool m_ended = true;    // its end has been told
    bool m_opening = false; // the sound system is still opening its file
    QElapsedTimer m_openingSince;
    QTimer* m_heartbeat = nullptr;
    QTimer* m_settle = nullptr;
};

} // namespace ivr
