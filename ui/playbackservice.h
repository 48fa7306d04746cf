#pragma once

#include "ui/playbackworker.h"

#include <QObject>
#include <QTimer>
#include <memory>

class QThread;

namespace ivr {

// The one place every prompt of the program is played from: the node panes, Speak text and the
// rehearsal. One prompt sounds at a time; a new one ends the last (which is told Aborted). The
// sound system runs on a thread of its own and the interface thread never waits for it: play()
// and stop() leave a wish and return. When the sound system stops answering for longer than the
// hang limit, the playing prompt ends as a failure, the hung thread is left behind, and the next
// prompt starts on a new one.
//
//   PlaybackService& service = PlaybackService::instance();
//   connect(&service, &PlaybackService::ended, this, [](quint64 playback, int code) {...});
//   const quint64 playback = service.play(absolutePath);
//   service.stop(playback);
class PlaybackService : public QObject
{
    Q_OBJECT
public:
    using MakeBackend = PlaybackWorker::MakeBackend;
    static constexpr int hangLimitMs = 5000;
    // Loading the plug-ins of a sound system the first time may take long on a cold disk.
    static constexpr int firstStartLimitMs = 30000;

    // Without make, the back end of the playback module, loaded on the first play.
    explicit PlaybackService(MakeBackend make = {}, int hangLimit = hangLimitMs,
                             QObject* parent = nullptr);
    ~PlaybackService() override;

    // The program's own, a child of the application, made on first use.
    static PlaybackService& instance();

    // The number of the new playback of that file. Throws Error, with nothing started, when the
    // playback module cannot be loaded.
    quint64 play(const QString& absoluteFilePath);
    // Stops that playback if it is still the one playing.
    void stop(quint64 playback);

    // How many hung sound-system threads were left behind.
    int abandonedThreads() const { return m_abandoned; }

signals:
    // Always from the event loop. The notify codes are the prompt player's.
    void ended(quint64 playback, int notifyCode);

private:
    MakeBackend backendMaker();
    void startWorker();
    void ask(quint64 playback, const QString& filePath);
    void watch();
    void abandonWorker();

    MakeBackend m_make;
    const int m_hangLimit;
    std::shared_ptr<PlaybackRequests> m_requests;
    QThread* m_thread = nullptr;
    PlaybackWorker* m_worker = nullptr;
    quint64 m_lastPlayback = 0;
    quint64 m_current = 0;
    QTimer m_watchdog;
    int m_abandoned = 0;
};

} // namespace ivr
