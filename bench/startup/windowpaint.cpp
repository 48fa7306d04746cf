// Linked into a window program: it ends once its first window has been painted.
#include "quitafterpaint.h"

#include <QCoreApplication>
#include <QWidget>

namespace {

void installQuitAfterWindowPaint()
{
    quitAfterFirstPaint([](const QWidget* widget) { return widget->isWindow(); });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installQuitAfterWindowPaint)
