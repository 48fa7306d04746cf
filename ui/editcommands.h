#pragma once

#include "editor/segmentconfig.h"
#include "settings/settingsedit.h"

#include <QStringList>
#include <QUndoCommand>
#include <functional>

namespace ivr {

// The edits of the menu-tree editor that are stored in the settings file as the user makes
// them; each has its own name on the undo stack.
enum class StoredEditKind
{
    AddMenu,
    DeleteMenu,
    KeyOperation,
    NoDialOperation,
    NoDialSwitch,
    PromptName,
    NoDialPromptName,
    SystemPage,
    SourceFolder,
    OutputFolder,
    OtherParameters,
};

// The name of such an edit on the undo stack, about subject (a menu's caption).
QString storedEditName(const Installation& installation, StoredEditKind kind,
                       const QString& subject);

// An edit already stored in the settings file. Undo and redo put the file back or forward
// through the edit's record; afterwards shown(applied) lets the window show the file again, and
// tell the user when the record refused because the file was changed since (the command then
// leaves the stack).
class StoredEditCommand : public QUndoCommand
{
public:
    using Shown = std::function<void(bool applied)>;

    StoredEditCommand(StoredEditKind kind, const QString& text, SettingsEdit edit, Shown shown);

    int id() const override { return int(m_kind); }
    void undo() override;
    void redo() override;

private:
    void apply(bool applied);

    StoredEditKind m_kind;
    SettingsEdit m_edit;
    Shown m_shown;
    bool m_firstRedo = true; // the edit itself did the first one
};

// An edit on the screen of the multi-segment editor, which stores nothing until Save: the
// window's state before and after it. Typing into the same file box is one edit.
class SegmentEditCommand : public QUndoCommand
{
public:
    using Show = std::function<void(const SegmentConfig::Shown&)>;

    // mergeId: edits with the same id that follow one another become one; -1 never merges.
    SegmentEditCommand(const QString& text, int mergeId, SegmentConfig::Shown before,
                       SegmentConfig::Shown after, Show show);

    int id() const override { return m_mergeId; }
    bool mergeWith(const QUndoCommand* other) override;
    void undo() override;
    void redo() override;

private:
    int m_mergeId;
    SegmentConfig::Shown m_before;
    SegmentConfig::Shown m_after;
    Show m_show;
    bool m_firstRedo = true;
};

// The Save of the multi-segment editor: the settings file through its record, and what the
// editor counts as saved, so that the unsaved-changes marker follows undo and redo.
class SegmentSaveCommand : public QUndoCommand
{
public:
    using Saved = std::function<void(bool applied, const QStringList& savedEntries)>;

    SegmentSaveCommand(const QString& text, SettingsEdit edit, QStringList savedBefore,
                       QStringList savedAfter, Saved saved);

    void undo() override;
    void redo() override;

private:
    SettingsEdit m_edit;
    QStringList m_savedBefore;
    QStringList m_savedAfter;
    Saved m_saved;
    bool m_firstRedo = true;
};

} // namespace ivr
