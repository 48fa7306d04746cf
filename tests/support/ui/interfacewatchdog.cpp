/*
 * A background thread posts questions to the application's event loop and measures the age of the
 * latest answer. The application object must outlive the watchdog.
 */
#include "support/ui/interfacewatchdog.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <cstdio>
#include <cstdlib>

namespace ivr::test {

namespace {

long long nowMs()
{
    return QDeadlineTimer::current().deadline();
}

} // namespace

// m_thread is declared last, so run() starts with the other fields already initialised.
InterfaceWatchdog::InterfaceWatchdog(int limitMs)
    : m_limit(limitMs), m_answeredAt(std::make_shared<std::atomic<long long>>(nowMs())),
      m_thread([this] { run(); })
{
}

InterfaceWatchdog::~InterfaceWatchdog()
{
    m_stop = true;
    m_thread.join();
}

void InterfaceWatchdog::run()
{
    while (!m_stop) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [answeredAt = m_answeredAt] { *answeredAt = nowMs(); },
            Qt::QueuedConnection);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // The age includes the 100 ms sleep, so a responsive interface thread still shows about
        // 100.
        const long long waited = nowMs() - *m_answeredAt;
        if (waited > m_longest)
            m_longest = int(waited);
        if (waited > m_limit) {
            std::fprintf(stderr, "The interface thread has not answered for %lld ms\n", waited);
            std::fflush(stderr);
            std::abort();
        }
    }
}

} // namespace ivr::test
