#pragma once

#include <atomic>
#include <memory>
#include <thread>

namespace ivr::test {

// #include "support/ui/interfacewatchdog.h"
//
// Asks the interface thread a question every 100 ms from a thread of its own. When the
// interface thread has not answered for limitMs, it prints what it waited for and aborts the
// process: a hung window fails its test instead of stopping it for good.
//
//   InterfaceWatchdog watchdog(2000);
//   ... drive the windows ...
class InterfaceWatchdog
{
public:
    explicit InterfaceWatchdog(int limitMs);
    ~InterfaceWatchdog();
    InterfaceWatchdog(const InterfaceWatchdog&) = delete;
    InterfaceWatchdog& operator=(const InterfaceWatchdog&) = delete;

    // The longest the interface thread took to answer so far, in milliseconds.
    int longestWaitMs() const { return m_longest; }

private:
    void run();

    const int m_limit;
    std::atomic<bool> m_stop{false};
    // Shared with the questions still queued when the watchdog goes.
    std::shared_ptr<std::atomic<long long>> m_answeredAt;
    std::atomic<int> m_longest{0};
    std::thread m_thread;
};

} // namespace ivr::test
