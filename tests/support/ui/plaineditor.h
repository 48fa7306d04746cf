#pragma once

#include "ui/editorwindow.h"

namespace ivr::test {

// An editor with nothing of its own, for tests of the window that hosts it: it never has unsaved
// changes and always saves.
class PlainEditor : public EditorWindow
{
public:
    using EditorWindow::EditorWindow;
    void QueryUnload() override {}
    bool hasUnsavedChanges() const override { return false; }
    bool saveChanges() override { return true; }
    void discardChanges() override {}
};

} // namespace ivr::test
