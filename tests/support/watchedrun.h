#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace ivr::test {

// #include "support/watchedrun.h"
//
// Work run in a child process of its own under a watchdog: killed (SIGKILL) when it has not
// ended within boundMs, so that a reader that hangs (on a FIFO, say) fails its test instead of
// holding it. The child's own peak memory is taken from the system when it is reaped.
struct WatchedRun
{
    bool ended = false; // false: the watchdog killed it
    int exitCode = -1;  // -1 when it did not end by itself
    qint64 peakKiB = 0; // the child's largest resident set
    QString out;        // what it wrote, as UTF-8
    QString err;

    QStringList outLines() const { return out.split(u'\n', Qt::SkipEmptyParts); }
};

// work's return value is the child's exit code.
WatchedRun runWatched(const std::function<int()>& work, int boundMs);

// ivrdesk-cli with "--home home" and the arguments, in a UTF-8 locale.
WatchedRun runCliWatched(const QString& home, const QStringList& arguments, int boundMs);

} // namespace ivr::test
