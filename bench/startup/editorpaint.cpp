// Linked into the program: it ends once the first library editor has been painted, which the
// main window builds only after its own first paint.
#include "quitafterpaint.h"
#include "ui/editorwindow.h"

#include <QCoreApplication>

namespace {

void installQuitAfterEditorPaint()
{
    quitAfterFirstPaint([](const QWidget* widget) {
        return qobject_cast<const ivr::EditorWindow*>(widget) != nullptr;
    });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installQuitAfterEditorPaint)
