// Linked into a window program for the start-up benchmark: the program ends as soon as its
// first window has been painted, so that timing the whole process from outside measures
// start to first paint (plus a shutdown both sides of the comparison share).
#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace {

class QuitOnFirstPaint : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->isWindow() && !m_painted) {
            m_painted = true;
            // After the paint has been handled: the window is on the screen then.
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        }
        return false;
    }

private:
    bool m_painted = false;
};

void installQuitOnFirstPaint()
{
    qApp->installEventFilter(new QuitOnFirstPaint(qApp));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installQuitOnFirstPaint)
