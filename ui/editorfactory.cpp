#include "catalogue/catalogue.h"
#include "ui/editorwindow.h"
#include "ui/frmmainmode1.h"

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
        return new FrmMainMode1(installation, mainWindow, parent);
    return new EmptyEditorWindow(parent);
}

} // namespace ivr
