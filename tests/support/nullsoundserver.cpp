/*
 * Starts a private PulseAudio process, waits for its socket file to appear, and gives child
 * processes an environment that points at that socket. Each early return in the constructor leaves
 * m_running false, so callers must ask isRunning() before they rely on the server.
 */
#include "support/nullsoundserver.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

using namespace Qt::Literals::StringLiterals;

namespace ivr::test {

NullSoundServer::NullSoundServer()
{
    const QString program = QStandardPaths::findExecutable(u"pulseaudio"_s);
    if (program.isEmpty() || !m_folder.isValid())
        return;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Private home and runtime folders keep the server away from the user's own configuration and
    // session server.
    environment.insert(u"HOME"_s, m_folder.path());
    environment.insert(u"XDG_RUNTIME_DIR"_s, m_folder.path());
    environment.insert(u"PULSE_RUNTIME_PATH"_s, m_folder.path());
    m_server.setProcessEnvironment(environment);
    m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // -n skips the default startup script, so just the modules named here are loaded; the idle
    // time of -1 keeps the server up while no client is connected.
    m_server.start(program,
                   {u"-n"_s, u"--daemonize=no"_s, u"--exit-idle-time=-1"_s, u"--use-pid-file=no"_s,
                    u"--log-level=error"_s, u"--load=module-null-sink"_s,
                    u"--load=module-native-protocol-unix auth-anonymous=1 socket="_s +
                        m_folder.filePath(u"native"_s)});
    if (!m_server.waitForStarted(5000))
        return;
    // A started process does not have its socket yet. Poll every 50 ms for up to 10 s, and give up
    // early if the server exits.
    const QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired() && m_server.state() == QProcess::Running) {
        if (QFileInfo::exists(m_folder.filePath(u"native"_s))) {
            m_running = true;
            return;
        }
        QThread::msleep(50);
    }
}

NullSoundServer::~NullSoundServer()
{
    if (m_server.state() == QProcess::NotRunning)
        return;
    m_server.terminate();
    if (!m_server.waitForFinished(5000)) {
        m_server.kill();
        m_server.waitForFinished(5000);
    }
}

QProcessEnvironment NullSoundServer::environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"PULSE_SERVER"_s, u"unix:"_s + m_folder.filePath(u"native"_s));
    return environment;
}

QProcessEnvironment environmentWithoutSoundServer()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Leaving the variable unset would let a client look for the default server; a path that does
    // not exist makes the connection fail.
    environment.insert(u"PULSE_SERVER"_s, u"unix:/nonexistent/ivrdesk-test/native"_s);
    environment.insert(u"PIPEWIRE_REMOTE"_s, u"/nonexistent/ivrdesk-test/pipewire-0"_s);
    return environment;
}

} // namespace ivr::test
