/*
 * Filters the application's events and queues a quit after the first paint of a widget that the
 * caller's predicate accepts.
 */
#include "quitafterpaint.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace {

class QuitAfterFirstPaint : public QObject
{
public:
    QuitAfterFirstPaint(std::function<bool(const QWidget*)> counts, QObject* parent)
        : QObject(parent), m_counts(std::move(counts))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The predicate comes last, so it is handed nothing but widgets, which the cast relies on,
        // and is not asked again after a match.
        if (event->type() == QEvent::Paint && watched->isWidgetType() && !m_painted &&
            m_counts(static_cast<const QWidget*>(watched))) {
            m_painted = true;
            // After the paint has been handled: the widget is on the screen then.
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        }
        return false;
    }

private:
    std::function<bool(const QWidget*)> m_counts;
    bool m_painted = false;
};

} // namespace

void quitAfterFirstPaint(std::function<bool(const QWidget*)> counts)
{
    // qApp must exist by now; as parent it owns the filter.
    qApp->installEventFilter(new QuitAfterFirstPaint(std::move(counts), qApp));
}
