#pragma once

#include "settings/installation.h"
#include "settings/libraryhistory.h"

#include <QList>
#include <QStringList>

namespace ivr {

// One kept copy as the history window and the command line show it.
struct HistoryLine
{
    HistoryEntry entry;
    QString reason;      // why it was kept, in words
    QStringList changes; // what changed since the copy before it, in words
};

// The kept copies of a library settings file, oldest first, each with what changed since the one
// before it. A copy that cannot be read says so instead of its changes.
QList<HistoryLine> describeHistory(const Installation& installation, const LibraryHistory& history,
                                   CodePage codePage);

} // namespace ivr
