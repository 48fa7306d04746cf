// The main window's size is the user's: it shows its whole toolbar, does not grow by itself when
// editors change, and an editor that needs more room than the window has scrolls.

#include "support/programfolder.h"
#include "support/ui/scripteddialogs.h"
#include "ui/editorwindow.h"
#include "ui/mainwindow.h"

#include <QComboBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace ivr;
using namespace ivr::test;

class TestMainWindowLayout : public QObject
{
    Q_OBJECT

private slots:
    void keepsItsSizeAndScrollsTheEditor_data();
    void keepsItsSizeAndScrollsTheEditor();
};

void TestMainWindowLayout::keepsItsSizeAndScrollsTheEditor_data()
{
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
    Installation installation = program.installation();
    installation.currentLibrary = first;
    ScriptedDialogs dialogs;
    MainWindow window(installation);
    QCOMPARE(window.load(), MainWindow::LoadResult::Shown);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    for (const QPushButton* button :
         window.findChild<QWidget*>(u"picMainTool"_s)->findChildren<QPushButton*>()) {
        QVERIFY2(button->geometry().right() < window.width(), qPrintable(button->objectName()));
    }

    const QSize opened = window.size();
    auto* list = window.findChild<QComboBox*>(u"cbRecorderName"_s);
    list->setCurrentIndex(list->findText(second));
    emit list->activated(list->currentIndex());
    QCOMPARE(installation.currentLibrary, second);
    QCoreApplication::processEvents();
    QCOMPARE(window.size(), opened);

    // Smaller than any editor: every part of it is still reachable.
    window.resize(400, 300);
    QCoreApplication::processEvents();
    QCOMPARE(window.size(), QSize(400, 300));
    auto* scroller = window.findChild<QScrollArea*>(u"editorScroller"_s);
    EditorWindow* editor = window.editor();
    QVERIFY(editor);
    QVERIFY(scroller->verticalScrollBar()->maximum() > 0);
    QVERIFY(scroller->horizontalScrollBar()->maximum() > 0);
    QVERIFY(scroller->verticalScrollBar()->maximum() + scroller->viewport()->height() >=
            editor->minimumSizeHint().expandedTo(editor->minimumSize()).height());
}

QTEST_MAIN(TestMainWindowLayout)
#include "tst_mainwindowlayout.moc"
