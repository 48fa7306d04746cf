/*
 * Implements the undo commands of the two editors. A stored edit and a Save go back and forth
 * through a SettingsEdit and report whether it still applied, while a segment edit only hands a
 * saved window state to its callback. QUndoStack calls redo() as soon as a command is pushed, when
 * the edit has already happened, so each command swallows that first call.
 */
#include "ui/editcommands.h"

#include "settings/language.h"

namespace ivr {

QString storedEditName(const Installation& installation, StoredEditKind kind,
                       const QString& subject)
{
    // In the order of StoredEditKind.
    static constexpr const char16_t* textKeys[] = {u"6010", u"6011", u"6012", u"6013",
                                                   u"6014", u"6015", u"6016", u"6017",
                                                   u"6018", u"6019", u"6020"};
    // The kind is used directly as the index, so a new StoredEditKind needs its key at the same
    // position here.
    const QString name = LoadText(installation, u"frmMain", QStringView(textKeys[int(kind)]));
    // A text without a placeholder is returned as it is, because arg() would warn about the
    // missing %1.
    return name.contains(u"%1") ? name.arg(subject) : name;
}

StoredEditCommand::StoredEditCommand(StoredEditKind kind, const QString& text, SettingsEdit edit,
                                     Shown shown)
    : QUndoCommand(text), m_kind(kind), m_edit(std::move(edit)), m_shown(std::move(shown))
{
}

void StoredEditCommand::undo()
{
    apply(m_edit.undo());
}

void StoredEditCommand::redo()
{
    if (std::exchange(m_firstRedo, false))
        return;
    apply(m_edit.redo());
}

void StoredEditCommand::apply(bool applied)
{
    // A command whose record no longer fits the file cannot be used again either way.
    if (!applied)
        setObsolete(true);
    m_shown(applied);
}

SegmentEditCommand::SegmentEditCommand(const QString& text, int mergeId,
                                       SegmentConfig::Shown before, SegmentConfig::Shown after,
                                       Show show)
    : QUndoCommand(text), m_mergeId(mergeId), m_before(std::move(before)),
      m_after(std::move(after)), m_show(std::move(show))
{
}

bool SegmentEditCommand::mergeWith(const QUndoCommand* other)
{
    if (m_mergeId < 0 || other->id() != m_mergeId)
        return false;
    // m_before stays, so after typing "a", "ab", "abc" one undo goes back to the state before "a".
    m_after = static_cast<const SegmentEditCommand*>(other)->m_after;
    return true;
}

void SegmentEditCommand::undo()
{
    m_show(m_before);
}

void SegmentEditCommand::redo()
{
    if (std::exchange(m_firstRedo, false))
        return;
    m_show(m_after);
}

SegmentSaveCommand::SegmentSaveCommand(const QString& text, SettingsEdit edit,
                                       QStringList savedBefore, QStringList savedAfter, Saved saved)
    : QUndoCommand(text), m_edit(std::move(edit)), m_savedBefore(std::move(savedBefore)),
      m_savedAfter(std::move(savedAfter)), m_saved(std::move(saved))
{
}

void SegmentSaveCommand::undo()
{
    const bool applied = m_edit.undo();
    // QUndoStack deletes a command that is obsolete after its undo or redo.
    if (!applied)
        setObsolete(true);
    m_saved(applied, m_savedBefore);
}

void SegmentSaveCommand::redo()
{
    if (std::exchange(m_firstRedo, false))
        return;
    const bool applied = m_edit.redo();
    if (!applied)
        setObsolete(true);
    m_saved(applied, m_savedAfter);
}

} // namespace ivr
