/*
 * Records stored edits for undo and brings the editor window back in line with the settings. An
 * edit that changed the file goes on the undo stack with a callback that reloads the part of the
 * window it concerns. For node edits that callback finds the node by its key, so it does not
 * depend on a tree item that a reload may have replaced.
 */
#include "settings/error.h"
#include "ui/dialogs.h"
#include "ui/frmmain.h"
#include "ui/nodepane.h"

#include <QFrame>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTreeWidget>
#include <QUndoStack>

namespace ivr {

void FrmMain::pushStoredEdit(StoredEditKind kind, const QString& subject, const SettingsEdit& edit,
                             std::function<void()> show)
{
    // Pushing a command discards those waiting to be redone, so an edit without effect must stop
    // here; show is not called for it either.
    if (!edit.changedFile())
        return;
    undoStack()->push(new StoredEditCommand(
        kind, storedEditName(m_installation, kind, subject), edit,
        [this, show = std::move(show)](bool applied) {
            // Refreshed even when applied is false, so the window is up to date before the message
            // opens.
            show();
            if (!applied)
                Dialogs::current().message(this, text(u"6021"), caption(), Dialogs::Icon::Critical);
        }));
}

void FrmMain::recordNodeEdit(StoredEditKind kind, const std::function<void()>& edit)
{
    // The key is captured by value, so a later undo returns to this node whatever is selected by
    // then.
    const QString key = m_nodePane->operations().nodeKey();
    const MenuNode* node = m_tree.node(key);
    const QString subject = node ? node->caption : key;
    pushStoredEdit(kind, subject, SettingsEdit::record(m_settings, edit),
                   [this, key] { showNode(key); });
}

// After an undo or redo of a tree edit: the tree as stored, opened where it was, with the first
// of the given nodes that exists selected and loaded.
void FrmMain::reloadTree(const QStringList& keysToSelect)
{
    QStringList expanded;
    for (auto it = m_treeItems.cbegin(); it != m_treeItems.cend(); ++it) {
        if (it.value()->isExpanded())
            expanded << it.key();
    }
    // A tree that cannot be read in full shows what could be read, as when the editor opens.
    try {
        showMenuTree();
    } catch (const Error&) {
    }
    for (const QString& key : std::as_const(expanded)) {
        if (QTreeWidgetItem* item = m_treeItems.value(key))
            item->setExpanded(true);
    }
    for (const QString& key : keysToSelect) {
        if (m_treeItems.contains(key)) {
            showNode(key);
            return;
        }
    }
}

void FrmMain::showNode(const QString& key)
{
    QTreeWidgetItem* item = m_treeItems.value(key);
    // Leaving before the page is hidden means an unknown key changes nothing on screen.
    if (!item)
        return;
    m_picOptherPara->hide();
    m_tvwMainMenu->show();
    {
        // Blocks the tree's own selection signals; selectTreeNode is called directly below
        // instead.
        const QSignalBlocker blocker(m_tvwMainMenu);
        m_tvwMainMenu->setCurrentItem(item);
    }
    m_tvwMainMenu->scrollToItem(item);
    selectTreeNode(item);
}

void FrmMain::showCallMenu(const QString& menuKey)
{
    if (!menuKey.isEmpty())
        showNode(menuKey);
}

void FrmMain::showStoredFolder(int which)
{
    const SystemSettingsState stored = LoadSystemSettings(m_settings);
    const QString folder = which == 0 ? stored.sourceFolder : stored.outputFolder;
    (which == 0 ? m_txtSrcPath : m_txtDesPath)->setText(folder);
    (which == 0 ? m_storedPage.sourceFolder : m_storedPage.outputFolder) = folder;
    m_tbsSetting->setCurrentIndex(0);
    updateUnsavedChanges();
}

void FrmMain::showStoredSystemValues()
{
    SystemSettingsState stored = LoadSystemSettings(m_settings);
    // Folder text still being typed must survive the refresh, yet not pass for stored. With "B" in
    // the box and "A" in m_storedPage, showSystemSettings gets "B" and m_storedPage keeps "A".
    stored.sourceFolder = m_txtSrcPath->text();
    stored.outputFolder = m_txtDesPath->text();
    showSystemSettings(stored);
    stored.sourceFolder = m_storedPage.sourceFolder;
    stored.outputFolder = m_storedPage.outputFolder;
    m_storedPage = stored;
    m_tbsSetting->setCurrentIndex(1);
    updateUnsavedChanges();
}

void FrmMain::showStoredOtherParameters()
{
    // Opening switches to the day rows; a page already open keeps its day or night choice.
    if (m_picOptherPara->isHidden())
        openOtherParameters();
    else
        showOtherParameters();
    updateUnsavedChanges();
}

} // namespace ivr
