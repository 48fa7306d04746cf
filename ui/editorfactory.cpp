/*
 * Chooses the editor by library type: MultiSegment gets FrmMainMode1 and any other value gets
 * FrmMain, for which the least height is 0, meaning no demand of its own.
 */
#include "catalogue/catalogue.h"
#include "ui/editorwindow.h"
#include "ui/frmmain.h"
#include "ui/frmmainmode1.h"

namespace ivr {

EditorWindow* createEditorWindow(int libraryType, Installation& installation, QWidget* mainWindow,
                                 QWidget* parent)
{
    if (libraryType == MultiSegment)
        return new FrmMainMode1(installation, mainWindow, parent);
    return new FrmMain(installation, mainWindow, parent);
}

int editorMinimumHeight(int libraryType)
{
    return libraryType == MultiSegment ? FrmMainMode1::leastSize().height() : 0;
}

} // namespace ivr
