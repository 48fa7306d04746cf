#pragma once

#include "settings/codepage.h"
#include "settings/profilestore.h"
#include "settings/settings.h"

#include <QList>
#include <QString>
#include <functional>

namespace ivr {

// One edit of the current library's settings file, kept so that it can be taken back and done
// again: every entry the edit changed, exactly as the file held it before and after (the bytes
// after "=", or missing). Taking it back writes back exactly those entries, so an edit and its
// undo leave the file byte for byte as it was, and doing it again gives the edited bytes again;
// entries that other writes changed in between are left as they are. Either refuses, writing
// nothing, when one of the edit's own entries no longer holds what the edit (or its undo) left:
// a change made since by someone else is never overwritten.
class SettingsEdit
{
public:
    // Runs edit, which writes through settings, and keeps the entries it changed.
    static SettingsEdit record(const Settings& settings, const std::function<void()>& edit);

    // Whether the edit changed an entry at all.
    bool changedFile() const { return !m_before.isEmpty(); }
    // The entries as the edit found and as it left them, in file order.
    const QList<ProfileStore::RawEntry>& entriesBefore() const { return m_before; }
    const QList<ProfileStore::RawEntry>& entriesAfter() const { return m_after; }

    bool undo() const;
    bool redo() const;

private:
    QString m_filePath;
    FileCodePage m_codePage = CodePage::Western;
    QList<ProfileStore::RawEntry> m_before;
    QList<ProfileStore::RawEntry> m_after;
};

} // namespace ivr
