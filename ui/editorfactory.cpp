#include "catalogue/catalogue.h"
#include "ui/editorwindow.h"

namespace ivr {

namespace {

// Holds the place of an editor for a library whose editor window is not built yet.
class EmptyEditorWindow final : public EditorWindow
{
public:
    using EditorWindow::EditorWindow;
    void QueryUnload() override {}
};

} // namespace

EditorWindow* createEditorWindow(int libraryType, Installation& installation, QWidget* mainWindow,
                                 QWidget* parent)
{
    Q_UNUSED(installation);
    Q_UNUSED(mainWindow);
    if (libraryType == MultiSegment)
        return new EmptyEditorWindow(parent);
    return new EmptyEditorWindow(parent);
}

} // namespace ivr
