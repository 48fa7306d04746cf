// One gate before every flow that reads or replaces the stored library: with changes on screen
// that are not stored, each flow first asks Save, Discard or Cancel, and Cancel stops it before
// anything else is shown or written. The main window's flows run on an editor that always has
// unsaved changes; the editor's own flows on a prompt name typed and not yet left.

#include "support/programfolder.h"
#include "support/treedigest.h"
#include "support/ui/scripteddialogs.h"
#include "ui/frmmain.h"
#include "ui/mainwindow.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

using namespace Qt::Literals::StringLiterals;
using namespace ivr;
using namespace ivr::test;

namespace {

// An editor whose screen is never stored unless the gate saves or discards it.
class UnsavedEditor : public EditorWindow
{
public:
    using EditorWindow::EditorWindow;
    void QueryUnload() override {}
    bool hasUnsavedChanges() const override { return m_unsaved; }
    bool saveChanges() override { return !(m_unsaved = false); }
    void discardChanges() override { m_unsaved = false; }

private:
    bool m_unsaved = true;
};

EditorWindow* unsavedEditor(int, Installation&, QWidget*, QWidget* parent)
{
    return new UnsavedEditor(parent);
}

} // namespace

class TestSettleGate : public QObject
{
    Q_OBJECT

private slots:
    void everyFlowOfTheMainWindowAsksFirst_data()
    {
        QTest::addColumn<QString>("control");
        // Deleting (another library), closing and restoring from History... are in the tests
        // of their windows.
        for (const char* control :
             {"cmdExport", "cmdImport", "cmdImportSet", "cmdNew", "cmdRename", "cbRecorderName"})
            QTest::newRow(control) << QString::fromLatin1(control);
    }

    void everyFlowOfTheMainWindowAsksFirst()
    {
        QFETCH(QString, control);
        const TemporaryProgramFolder folder(ProgramData::Installed);
        Installation installation = folder.installation();
        ScriptedDialogs dialogs;
        MainWindow window(installation, unsavedEditor);
        QCOMPARE(window.load(), MainWindow::LoadResult::Shown);
        const QStringList before = treeDigest(folder.path());
        // New asks for the name first: the question comes once a name is given.
        if (control == u"cmdNew"_s) {
            dialogs.answerDialog([](QDialog& dialog) {
                dialog.findChild<QLineEdit*>(u"txtNewFile"_s)->setText(u"Other"_s);
                dialog.findChild<QPushButton*>(u"OKButton"_s)->click();
            });
        }
        dialogs.answerChoice(2); // Cancel at the gate
        if (control == u"cbRecorderName"_s) {
            auto* list = window.findChild<QComboBox*>(control);
            QVERIFY(list->count() > 1);
            emit list->activated(list->currentIndex() == 0 ? 1 : 0);
        } else {
            window.findChild<QPushButton*>(control)->click();
        }
        QCOMPARE(dialogs.pendingAnswers(), 0);
        const QList<ScriptedDialogs::Shown> shown = dialogs.shown();
        QVERIFY(!shown.isEmpty());
        // The gate's question is the last thing shown: the flow stopped there.
        QCOMPARE(shown.last().kind, ScriptedDialogs::Kind::Question);
        QCOMPARE(shown.last().buttons.size(), 3);
        QCOMPARE(treeDigest(folder.path()), before);
    }

    void everyFlowOfTheEditorSettlesATypedPrompt_data()
    {
        QTest::addColumn<QString>("button");
        // History... asks at its Restore (tst_makewithunsaved): looking at copies reads nothing.
        for (const char* button : {"cmdBulkCreate", "cmdPreview", "cmdRehearse"})
            QTest::newRow(button) << QString::fromLatin1(button);
    }

    // Alt+M leaves the focus in the box: the name typed there is still asked about.
    void everyFlowOfTheEditorSettlesATypedPrompt()
    {
        QFETCH(QString, button);
        const TemporaryProgramFolder folder(ProgramData::Installed);
        Installation installation = folder.installation(u"Default"_s);
        QWidget mainWindow;
        FrmMain editor(installation, &mainWindow);
        editor.show();
        auto* tree = editor.findChild<QTreeWidget*>(u"tvwMainMenu"_s);
        tree->setCurrentItem(tree->topLevelItem(0));
        auto* box = editor.findChild<QLineEdit*>(u"txtFileName_0"_s);
        QVERIFY(box->isEnabled());
        const QString stored = box->text();
        const QStringList before = treeDigest(folder.path());
        box->setText(u"sales.mp3"_s);
        QVERIFY(editor.hasUnsavedChanges());

        ScriptedDialogs dialogs;
        dialogs.answerChoice(2); // Cancel
        editor.findChild<QPushButton*>(button)->click();
        QCOMPARE(dialogs.shown().size(), 1);
        QCOMPARE(dialogs.shown().first().buttons.size(), 3);
        QCOMPARE(treeDigest(folder.path()), before);
        QCOMPARE(box->text(), u"sales.mp3"_s);

        // Discard: the box shows the stored name again.
        dialogs.answerChoice(1);
        dialogs.answerDialog([](QDialog& dialog) { dialog.reject(); });
        editor.findChild<QPushButton*>(button)->click();
        QCOMPARE(box->text(), stored);
        QVERIFY(!editor.hasUnsavedChanges());
    }
};

QTEST_MAIN(TestSettleGate)
#include "tst_settlegate.moc"
