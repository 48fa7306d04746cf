#include "ui/localizeform.h"

#include "settings/language.h"
#include "ui/editorwindow.h"
#include "ui/mnemonics.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QWidget>

namespace ivr {

namespace {

// A caption that does not look like a text key stays as it is.
QString localizedCaption(const Installation& installation, const QString& section,
                         const QString& caption)
{
    const std::optional<QString> key = localizedCaptionKey(caption);
    return key ? LoadText(installation, section, *key) : caption;
}

// The captioned controls: labels, buttons of every kind, group boxes and actions (menu items and
// the titles of their menus). Controls without a caption are not touched.
void localizeControl(const Installation& installation, const QString& section, QObject* control)
{
    if (auto* label = qobject_cast<QLabel*>(control)) {
        label->setText(localizedCaption(installation, section, label->text()));
    } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        button->setText(localizedCaption(installation, section, button->text()));
    } else if (auto* group = qobject_cast<QGroupBox*>(control)) {
        group->setTitle(localizedCaption(installation, section, group->title()));
    } else if (auto* action = qobject_cast<QAction*>(control)) {
        if (!action->isSeparator())
            action->setText(localizedCaption(installation, section, action->text()));
    }
}

bool isSeparateForm(const QObject* object)
{
    // A menu is a pop-up window of its own, but its items belong to the window that owns it.
    const auto* widget = qobject_cast<const QWidget*>(object);
    if (!widget || qobject_cast<const QMenu*>(widget))
        return false;
    return widget->isWindow() || qobject_cast<const EditorWindow*>(widget);
}

void localizeChildren(const Installation& installation, const QString& section, QObject* parent)
{
    for (QObject* child : parent->children()) {
        if (isSeparateForm(child))
            continue;
        localizeControl(installation, section, child);
        localizeChildren(installation, section, child);
    }
}

} // namespace

void LocalizeForm(const Installation& installation, QWidget* window)
{
    const QString section = window->objectName();
    window->setWindowTitle(LoadText(installation, section, window->windowTitle()));
    localizeChildren(installation, section, window);
    // An editor's buttons get theirs in the window that hosts it, against that window's letters.
    if (window->isWindow())
        assignButtonMnemonics(window);
}

} // namespace ivr
