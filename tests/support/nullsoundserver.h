#pragma once

#include <QProcess>
#include <QTemporaryDir>

namespace ivr::test {

// #include "support/nullsoundserver.h"
//
// A PulseAudio server of the test's own with one null sink: a sound device that takes what is
// played in real time and hears nothing. Its socket is in a temporary folder; environment()
// is what a child process needs to play to it. isRunning() is false where pulseaudio is not
// installed or did not start.
//
//   NullSoundServer server;
//   if (!server.isRunning()) QSKIP("no pulseaudio");
//   process.setProcessEnvironment(server.environment());
class NullSoundServer
{
public:
    NullSoundServer();
    ~NullSoundServer();
    NullSoundServer(const NullSoundServer&) = delete;
    NullSoundServer& operator=(const NullSoundServer&) = delete;

    bool isRunning() const { return m_running; }
    QProcessEnvironment environment() const;

private:
    QTemporaryDir m_folder;
    QProcess m_server;
    bool m_running = false;
};

// The environment of a child process that finds no sound server at all.
QProcessEnvironment environmentWithoutSoundServer();

} // namespace ivr::test
