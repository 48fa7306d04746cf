// The main window's size is the user's: it shows its whole toolbar, does not grow by itself when
// editors change, and an editor that needs more room than the window has scrolls. Tab walks its
// controls in the order they are read.

#include "catalogue/catalogue.h"
#include "support/programfolder.h"
#include "support/ui/picklibrary.h"
#include "support/ui/scripteddialogs.h"
#include "ui/editorwindow.h"
#include "ui/mainwindow.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace ivr;
using namespace ivr::test;

// Checks, with real windows on a temporary program folder, how the main window sizes itself,
// scrolls its contents and passes the keyboard along. Qt Test runs each slot once for every row
// that the matching slot ending in _data adds, and every run builds its own folder, installation
// and window. A run chooses a library, shows the window, waits for it to be exposed, then measures
// sizes and scroll ranges or follows the focus. Layout and focus changes arrive through the event
// loop, so the checks process events or poll before they compare.
class TestMainWindowLayout : public QObject
{
    Q_OBJECT

private slots:
    void keepsItsSizeAndScrollsTheEditor_data();
    void keepsItsSizeAndScrollsTheEditor();
    void editorBuiltAfterTheFirstPaintFitsTheWindow_data();
    void editorBuiltAfterTheFirstPaintFitsTheWindow();
    void tabReachesEveryControlInReadingOrder_data();
    void tabReachesEveryControlInReadingOrder();
};

void TestMainWindowLayout::keepsItsSizeAndScrollsTheEditor_data()
{
    // Both directions are tried, so one of the two switches goes to the larger editor whichever
    // that is, and growth cannot hide behind a switch to a smaller one.
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::newRow("menu tree, then multi-segment") << u"Default"_s << u"MultiSegment"_s;
    QTest::newRow("multi-segment, then menu tree") << u"MultiSegment"_s << u"Default"_s;
}

void TestMainWindowLayout::keepsItsSizeAndScrollsTheEditor()
{
    QFETCH(QString, first);
    QFETCH(QString, second);

    const TemporaryProgramFolder program(ProgramData::Installed);
    // The choice is stored before the installation is fetched and the window loads, so that the
    // window opens on this library; the comparison with currentLibrary further down confirms it.
    Catalogue(program.installation().cataloguePath()).SetCurrentLibrary(first);
    // A named object declared before the window, so it outlives it. The window works on this very
    // object: picking a library later shows up in its currentLibrary.
    Installation installation = program.installation();
    ScriptedDialogs dialogs;
    MainWindow window(installation);
    QCOMPARE(window.load(), MainWindow::LoadResult::Shown);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // The window fits the screen, and the whole toolbar fits the window where the screen has
    // the room for it.
    const QRect available = window.screen()->availableGeometry();
    QVERIFY(window.width() <= available.width() && window.height() <= available.height());
    // On a screen 1100 pixels wide or less the check is skipped, because the toolbar may then have
    // to scroll even in a window that fits the screen.
    const bool roomForTheToolbar = available.width() > 1100;
    for (const QPushButton* button :
         window.findChild<QWidget*>(u"picMainTool"_s)->findChildren<QPushButton*>()) {
        if (roomForTheToolbar)
            QVERIFY2(button->geometry().right() < window.width(), qPrintable(button->objectName()));
    }

    QCOMPARE(installation.currentLibrary, first);
    const QSize opened = window.size();
    QVERIFY(pickLibrary(window, second));
    QCOMPARE(installation.currentLibrary, second);
    // Layout requests are posted, not carried out at once. Without this, a window about to grow
    // for the new editor would still report its old size.
    QCoreApplication::processEvents();
    QCOMPARE(window.size(), opened);

    // Smaller than any editor: every part of it is still reachable.
    window.resize(400, 300);
    QCoreApplication::processEvents();
    // Qt holds a resize to the window's minimum size, so this fails if an editor's or the
    // toolbar's minimum is passed up to the window.
    QCOMPARE(window.size(), QSize(400, 300));
    auto* scroller = window.findChild<QScrollArea*>(u"editorScroller"_s);
    EditorWindow* editor = window.editor();
    QVERIFY(editor);
    QVERIFY(scroller->verticalScrollBar()->maximum() > 0);
    QVERIFY(scroller->horizontalScrollBar()->maximum() > 0);
    // The scroll range is the content height less the viewport height, so the sum is the height
    // that can be reached. With a viewport of 200 and a maximum of 500 that is 700, which must
    // cover the larger of the editor's size hint and its explicit minimum.
    QVERIFY(scroller->verticalScrollBar()->maximum() + scroller->viewport()->height() >=
            editor->minimumSizeHint().expandedTo(editor->minimumSize()).height());

    // So is every toolbar button: the toolbar scrolls to it, and it lies inside the window.
    auto* toolScroller = window.findChild<QScrollArea*>(u"toolScroller"_s);
    QVERIFY(toolScroller);
    for (QPushButton* button :
         window.findChild<QWidget*>(u"picMainTool"_s)->findChildren<QPushButton*>()) {
        toolScroller->ensureWidgetVisible(button, 0, 0);
        QCoreApplication::processEvents();
        const QRect shown(button->mapTo(&window, QPoint(0, 0)), button->size());
        QVERIFY2(window.rect().contains(shown), qPrintable(button->objectName()));
        // Lying inside the window's rectangle is not enough, since the viewport clips its
        // contents; the button must also lie wholly inside the viewport.
        const QRect inView(button->mapTo(toolScroller->viewport(), QPoint(0, 0)), button->size());
        QVERIFY2(toolScroller->viewport()->rect().contains(inView),
                 qPrintable(button->objectName()));
    }
    QVERIFY(toolScroller->horizontalScrollBar()->isVisible());
}

void TestMainWindowLayout::editorBuiltAfterTheFirstPaintFitsTheWindow_data()
{
    QTest::addColumn<QString>("library");
    QTest::newRow("menu tree") << u"Default"_s;
    QTest::newRow("multi-segment") << u"MultiSegment"_s;
}

// The window that builds its editor after its first paint opens at the size it has when the
// editor is built first, keeps it when the editor arrives, and has the keyboard in the same
// place.
void TestMainWindowLayout::editorBuiltAfterTheFirstPaintFitsTheWindow()
{
    QFETCH(QString, library);

    const TemporaryProgramFolder program(ProgramData::Installed);
    Catalogue(program.installation().cataloguePath()).SetCurrentLibrary(library);
    ScriptedDialogs dialogs;
    Installation firstInstallation = program.installation();
    auto first = std::make_unique<MainWindow>(firstInstallation);
    QCOMPARE(first->load(MainWindow::EditorOpening::Now), MainWindow::LoadResult::Shown);
    first->show();
    QVERIFY(QTest::qWaitForWindowExposed(first.get()));
    first->activateWindow();
    // Activation is granted by the window system some time after the request, so the focus is
    // polled for.
    QTRY_VERIFY(QApplication::focusWidget());
    const QSize size = first->size();
    const QString focused = QApplication::focusWidget()->objectName();
    // The first window has to be gone before the second opens, so that the focus read later can't
    // belong to it. Its size and the name of its focused control are kept as values, because the
    // widgets die with it.
    first.reset();

    Installation laterInstallation = program.installation();
    MainWindow later(laterInstallation);
    QCOMPARE(later.load(MainWindow::EditorOpening::AfterFirstPaint), MainWindow::LoadResult::Shown);
    // Loading alone must not build the editor, yet the size must already be the final one before
    // the window is shown.
    QVERIFY(!later.editor());
    QCOMPARE(later.size(), size);
    later.show();
    QVERIFY(QTest::qWaitForWindowExposed(&later));
    later.activateWindow();
    QTRY_VERIFY(later.editor() && later.editor()->isVisible());
    QCOMPARE(laterInstallation.currentLibrary, library);
    // Lets the layout settle around the new editor, so that late growth is caught by the size
    // check.
    QCoreApplication::processEvents();
    QCOMPARE(later.size(), size);
    QTRY_VERIFY(QApplication::focusWidget());
    QCOMPARE(QApplication::focusWidget()->objectName(), focused);
}

void TestMainWindowLayout::tabReachesEveryControlInReadingOrder_data()
{
    QTest::addColumn<QString>("library");
    QTest::addColumn<QStringList>("order"); // controls that Tab reaches in this order

    // Shared start of both rows. It begins with the control the walk starts from.
    const QStringList toolbar{u"cbRecorderName"_s, u"cmdNew"_s,    u"cmdDel"_s,      u"cmdRename"_s,
                              u"cmdExport"_s,      u"cmdImport"_s, u"cmdImportSet"_s};
    QTest::newRow("menu tree") << u"Default"_s
                               << toolbar + QStringList{u"tvwMainMenu"_s, u"txtFileName_0"_s,
                                                        u"cmdBrowse_0"_s, u"cmdPlay_0"_s,
                                                        u"cbOper_0"_s,    u"chkNoDialDeal"_s,
                                                        u"txtSrcPath"_s,  u"cmdFilePathSel_0"_s,
                                                        u"txtDesPath"_s,  u"cmdFilePathSel_1"_s,
                                                        u"cmdPreview"_s,  u"cmdBulkCreate"_s,
                                                        u"cmdHistory"_s,  u"cmdExit"_s};
    // Only landmarks are listed: controls between txtOgmPath_0 and txtOgmPath_5, for example, may
    // be passed without being named here.
    QTest::newRow("multi-segment")
        << u"MultiSegment"_s
        << toolbar + QStringList{u"cbPbxType"_s,      u"txtOgmPath_0"_s, u"cmdOgmBrowse_0"_s,
                                 u"chkOgmEnable_0"_s, u"txtOgmPath_5"_s, u"cmdHistory"_s,
                                 u"cmdPreview"_s,     u"cmdSave"_s,      u"cmdMake"_s,
                                 u"cbKeyType_0"_s,    u"cbKeyVal_0"_s,   u"cbKeyType_9"_s};
}

void TestMainWindowLayout::tabReachesEveryControlInReadingOrder()
{
    QFETCH(QString, library);
    QFETCH(QStringList, order);

    const TemporaryProgramFolder program(ProgramData::Installed);
    Installation installation = program.installation();
    ScriptedDialogs dialogs;
    MainWindow window(installation);
    QCOMPARE(window.load(), MainWindow::LoadResult::Shown);
    QVERIFY(pickLibrary(window, library));
    auto* list = window.findChild<QComboBox*>(u"cbRecorderName"_s);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    list->setFocus();
    QCoreApplication::processEvents();

    QList<QWidget*> walk;
    // Ends when the focus comes back to a widget already visited or is lost altogether. The
    // comparison after the loop accepts only a return to the starting list, so a cycle that closes
    // halfway fails.
    while (QWidget* focused = QApplication::focusWidget()) {
        if (walk.contains(focused))
            break;
        walk << focused;
        QTest::keyClick(focused, Qt::Key_Tab);
    }
    QCOMPARE(QApplication::focusWidget(), list); // round and back to the start

    QStringList names;
    for (const QWidget* widget : walk)
        names << widget->objectName();
    qsizetype at = 0;
    for (const QString& name : order) {
        // Each search starts where the last name was found, so extra controls in between are
        // allowed but a step backwards is not. With a walk of a, x, b, the order a, b gives 0 then
        // 2, while b, a gives 2 then -1 and fails.
        at = names.indexOf(name, at);
        QVERIFY2(at >= 0, qPrintable(name + u" not reached in this order: "_s + names.join(u' ')));
    }
    // Nothing that takes the keyboard is left out of the walk.
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        // Widgets that take focus by click only are passed over, as are those with a focus proxy,
        // which hand the focus to another widget. A control scrolled out of view still counts as
        // visible, so it must be in the walk.
        if (widget->isVisible() && widget->isEnabled() &&
            (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !widget->focusProxy() &&
            !qobject_cast<QTabBar*>(widget)) {
            QVERIFY2(walk.contains(widget), qPrintable(widget->objectName() + u" not reached"_s));
        }
    }
}

// Supplies main() with the application object that widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_MAIN(TestMainWindowLayout)
#include "tst_mainwindowlayout.moc"
