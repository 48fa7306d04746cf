#pragma once

#include "settings/codepage.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

namespace ivr {

class WriteLock;

// Why a copy of a library's settings file was kept.
enum class HistoryReason
{
    Opened,        // the state the library was opened in, kept at the first change after that
    Made,          // the state a Make wrote its voice file set from
    BeforeRestore, // the state an earlier copy was about to replace
    Restored       // the state after an earlier copy was brought back
};

struct HistoryEntry
{
    int number = 0; // grows with every copy and is never given again
    QDateTime time; // UTC
    HistoryReason reason = HistoryReason::Opened;
    int restoredFrom = 0; // for Restored: the number of the copy brought back
    QString filePath;
};

// The copies of one library settings file kept in the history folder beside it, the newest
// keptCopies of them. A copy is written whole or not at all, and only when the file differs from
// the newest copy, so repeated Makes of an unchanged library add nothing. Every failure throws
// Error naming the file and the reason. Copies are numbered and kept under the settings file's
// write lock, so two keepers never give one number twice and what is kept is what a writer
// confirmed last.
class LibraryHistory
{
public:
    static constexpr int keptCopies = 50;

    explicit LibraryHistory(QString settingsFilePath);

    QString folder() const;
    // Oldest first.
    QList<HistoryEntry> entries() const;
    QByteArray contents(const HistoryEntry& entry) const;

    // Keeps a copy of the settings file as it is now; nothing when there is no settings file.
    void keep(HistoryReason reason, int restoredFrom = 0) const;

    // Brings back copy number: the current state is kept first, then the file is replaced
    // atomically through the settings store, then the restored state is kept as well, all under
    // the file's write lock, so a write confirmed meanwhile lands in the copy kept before or
    // after the restore, never between. When the current state cannot be kept, nothing is
    // replaced.
    void restore(int number, CodePage codePage) const;

private:
    void keep(const WriteLock& held, HistoryReason reason, int restoredFrom) const;
    // All but the newest copies of list (oldest first) go.
    void removeOldCopies(const QList<HistoryEntry>& list) const;

    QString m_settingsFilePath;
};

// The editing session of a library: the first change after its editor opened keeps the state it
// was opened in. Opening marks the settings file; the settings writes call keepBeforeFirstChange
// before they change it, which keeps one copy and clears the mark.
void markOpenedForEditing(const QString& settingsFilePath);
void keepBeforeFirstChange(const QString& settingsFilePath);

} // namespace ivr
