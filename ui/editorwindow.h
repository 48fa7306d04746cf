#pragma once

#include "settings/installation.h"
#include "ui/makereport.h"

#include <QWidget>
#include <optional>

class QAction;
class QToolButton;
class QUndoStack;

namespace ivr {

// An editor that the main window hosts for the current library: the menu-tree editor
// (frmMain) or the multi-segment editor (frmMainMode1).
class EditorWindow : public QWidget
{
    Q_OBJECT
public:
    explicit EditorWindow(QWidget* parent = nullptr);

    // The editor's closing behaviour (stop the preview, store a pending edit). The main window
    // calls it exactly once, while CurrentLibrary still names the library being left.
    virtual void QueryUnload() = 0;

    // Whether the window shows edits that only a button of its own would store.
    virtual bool hasUnsavedChanges() const = 0;
    // Stores them as that button would; false when a value was refused (its message shown), so
    // that whatever was about to close the editor does not go on.
    virtual bool saveChanges() = 0;
    // Lets them go: the window shows what the library stores.
    virtual void discardChanges() = 0;

    // Shows the menu a rehearsed call is in (a node key of the call's script); "" once the call's
    // window has closed. An editor with nothing to show for it leaves it.
    virtual void showCallMenu(const QString& /*menuKey*/) {}

    // The one question before anything replaces what the editor shows, or makes the set from the
    // stored library: with unsaved changes, Save stores them, Discard lets them go, Cancel (or a
    // refused save) answers false and the flow stops. Afterwards the editor shows what is stored.
    bool settleUnsavedChanges(const Installation& installation);

    // The edits of this library since the editor opened; it ends with the window.
    QUndoStack* undoStack() const { return m_undoStack; }

signals:
    // The library's settings file was replaced under the editor (a copy from its history was
    // restored); what the editor shows is stale and it must be opened afresh.
    void libraryReplaced();
    void unsavedChangesChanged(bool unsaved);
    // A Make ended well.
    void made(const ivr::MakeReport& report);

protected:
    // The main window's caption: the program's name and version, then lastPart, and the
    // platform's marker for unsaved changes.
    static void showMainWindowCaption(const Installation& installation, QWidget* mainWindow,
                                      const QString& lastPart);
    void reportMake(const std::optional<MakeReport>& report)
    {
        if (report)
            emit made(*report);
    }
    // Tells the main window when the answer of hasUnsavedChanges() may have changed.
    void updateUnsavedChanges();

    // The Undo and Redo actions on the platform's keys, named after the edit they take back or
    // do again (prefix and the edit's name), and a button for one of them.
    void createUndoActions(const QString& undoPrefix, const QString& redoPrefix);
    QAction* undoAction() const { return m_undoAction; }
    QAction* redoAction() const { return m_redoAction; }
    QToolButton* makeActionButton(QAction* action, QWidget* parent);

private:
    QUndoStack* m_undoStack = nullptr;
    QAction* m_undoAction = nullptr;
    QAction* m_redoAction = nullptr;
    bool m_unsaved = false;
};

// Creates and loads the editor for a library type: frmMainMode1 for type 2, frmMain otherwise.
// The editor sets mainWindow's caption while it loads.
EditorWindow* createEditorWindow(int libraryType, Installation& installation, QWidget* mainWindow,
                                 QWidget* parent);

// The least height the editor for a library type asks for, known before the editor is built.
int editorMinimumHeight(int libraryType);

} // namespace ivr
