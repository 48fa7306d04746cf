/*
 * Holds what the library editors share: the undo stack and its actions, the question about unsaved
 * changes and the main window's caption. settleUnsavedChanges() asks the user and then relies on
 * the editor's own saveChanges() or discardChanges(). updateUnsavedChanges() compares the editor's
 * present answer with the last one reported and signals a change. createUndoActions() has to run
 * before undoAction() and redoAction() give anything to build a button from.
 */
#include "ui/editorwindow.h"

#include "settings/language.h"
#include "settings/programversion.h"
#include "ui/dialogs.h"

#include <QAction>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHash>
#include <QStyle>
#include <QToolButton>
#include <QUndoStack>

using namespace Qt::Literals::StringLiterals;

namespace ivr {

namespace {

// The style draws its arrows from images that it decodes afresh on every call; an editor opens
// each time the user changes library, and icons are implicitly shared, so each arrow is decoded
// once per style and direction. The icons go with the application object, before the pixmap
// machinery they need.
QIcon sharedStandardIcon(const QStyle* style, QStyle::StandardPixmap which)
{
    static QHash<QString, QIcon> icons;
    // The clean-up empties the hash, so an empty hash also means that the present application
    // object has no clean-up registered yet.
    if (icons.isEmpty())
        qAddPostRoutine([] { icons.clear(); });
    const QString key = u"%1/%2/%3"_s.arg(style->name())
                            .arg(int(QGuiApplication::layoutDirection()))
                            .arg(int(which));
    auto found = icons.constFind(key);
    if (found == icons.cend())
        found = icons.insert(key, style->standardIcon(which));
    return found.value();
}

} // namespace

EditorWindow::EditorWindow(QWidget* parent) : QWidget(parent), m_undoStack(new QUndoStack(this))
{
}

void EditorWindow::showMainWindowCaption(const Installation& installation, QWidget* mainWindow,
                                         const QString& lastPart)
{
    if (!mainWindow)
        return;
    // Qt replaces "[*]" by its modified marker while the window is marked as modified and hides it
    // otherwise.
    mainWindow->setWindowTitle(LoadText(installation, u"Public", u"2000") +
                               u"(Ver:%1) \\ "_s.arg(programVersion()) + lastPart + u"[*]"_s);
}

bool EditorWindow::settleUnsavedChanges(const Installation& installation)
{
    if (!hasUnsavedChanges())
        return true;
    // The values are the positions of the captions passed to choose() below, so both must keep the
    // same order.
    enum Button
    {
        Save,
        Discard,
        Cancel
    };
    const auto text = [&installation](QStringView key) {
        return LoadText(installation, u"frmMdiMain", key);
    };
    QWidget* parent = window();
    const int answer =
        Dialogs::current().choose(parent, text(u"1150").arg(installation.currentLibrary),
                                  parent->windowTitle().remove(u"[*]"_s),
                                  {text(u"1151"), text(u"1152"), text(u"1153")}, Save, Cancel);
    if (answer == Save)
        return saveChanges();
    // Anything but Save and Discard counts as Cancel: the changes stay in the editor and the
    // caller has to stop.
    if (answer != Discard)
        return false;
    discardChanges();
    return true;
}

void EditorWindow::updateUnsavedChanges()
{
    const bool unsaved = hasUnsavedChanges();
    // Editors call this on each keystroke, so the signal goes out only when the answer flips.
    if (unsaved == m_unsaved)
        return;
    m_unsaved = unsaved;
    emit unsavedChangesChanged(unsaved);
}

void EditorWindow::createUndoActions(const QString& undoPrefix, const QString& redoPrefix)
{
    const auto prepare = [this](QAction* action, const QString& name,
                                QKeySequence::StandardKey standardKeys,
                                const QList<QKeySequence>& alsoKeys, QStyle::StandardPixmap icon,
                                const char* themeIcon) {
        action->setObjectName(name);
        QList<QKeySequence> keys = QKeySequence::keyBindings(standardKeys);
        for (const QKeySequence& key : alsoKeys) {
            // Where the platform's own list already holds Ctrl+Z, it is not entered twice.
            if (!keys.contains(key))
                keys << key;
        }
        action->setShortcuts(keys);
        // With this context the keys work while the focus is in the editor or a child of it, which
        // requires the action to be added to the editor below.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // The style's arrow only where the theme has none: a theme's icon is read when shown.
        const QString themeName = QString::fromLatin1(themeIcon);
        action->setIcon(QIcon::hasThemeIcon(themeName) ? QIcon::fromTheme(themeName)
                                                       : sharedStandardIcon(style(), icon));
        addAction(action);
    };
    m_undoAction = m_undoStack->createUndoAction(this, undoPrefix);
    prepare(m_undoAction, u"actUndo"_s, QKeySequence::Undo, {QKeySequence(u"Ctrl+Z"_s)},
            QStyle::SP_ArrowBack, "edit-undo");
    m_redoAction = m_undoStack->createRedoAction(this, redoPrefix);
    prepare(m_redoAction, u"actRedo"_s, QKeySequence::Redo,
            {QKeySequence(u"Ctrl+Shift+Z"_s), QKeySequence(u"Ctrl+Y"_s)}, QStyle::SP_ArrowForward,
            "edit-redo");
}

QToolButton* EditorWindow::makeActionButton(QAction* action, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    // The three-letter prefix is exchanged: "actUndo" gives a button named "cmdUndo".
    button->setObjectName(u"cmd"_s + action->objectName().mid(3));
    button->setDefaultAction(action);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    return button;
}

} // namespace ivr
