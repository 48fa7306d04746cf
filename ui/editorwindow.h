#pragma once

#include "settings/installation.h"

#include <QWidget>

namespace ivr {

// An editor that the main window hosts for the current library: the menu-tree editor
// (frmMain) or the multi-segment editor (frmMainMode1).
class EditorWindow : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;

    // The editor's closing behaviour (stop the preview, store a pending edit). The main window
    // calls it exactly once, while CurrentLibrary still names the library being left.
    virtual void QueryUnload() = 0;

signals:
    // The library's settings file was replaced under the editor (a copy from its history was
    // restored); what the editor shows is stale and it must be opened afresh.
    void libraryReplaced();
};

// Creates and loads the editor for a library type: frmMainMode1 for type 2, frmMain otherwise.
// The editor sets mainWindow's caption while it loads.
EditorWindow* createEditorWindow(int libraryType, Installation& installation, QWidget* mainWindow,
                                 QWidget* parent);

} // namespace ivr
