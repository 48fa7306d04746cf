#pragma once

#include "settings/error.h"

#include <QString>
#include <exception>

namespace ivr {

// Runs work on a program module's side of its edge and returns "" when it succeeded and the
// reason when it did not, so that no exception crosses the edge. A failure is never "": that
// would read as success on the other side, so an empty reason becomes fallback.
template <typename Work> QString reasonOfFailure(const QString& fallback, Work work)
{
    QString reason;
    try {
        work();
        return QString();
    } catch (const Error& error) {
        reason = error.description();
    } catch (const std::exception& error) {
        reason = QString::fromLocal8Bit(error.what());
    }
    return reason.isEmpty() ? fallback : reason;
}

} // namespace ivr
