// Export library..., Import library... in the main window and History... in the editors, on a
// copy of the delivered program folder, every box answered through the dialog seam.

#include "archive/libraryexport.h"
#include "settings/libraryhistory.h"
#include "settings/settings.h"
#include "support/programfolder.h"
#include "support/ui/picklibrary.h"
#include "support/ui/plaineditor.h"
#include "support/ui/scripteddialogs.h"
#include "support/ziparchive.h"
#include "ui/editorwindow.h"
#include "ui/mainwindow.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

using namespace Qt::Literals::StringLiterals;
using namespace ivr;
using ivr::test::folderSnapshot;
using ivr::test::pickLibrary;
using ivr::test::PlainEditor;
using ivr::test::ProgramData;
using ivr::test::ScriptedDialogs;
using ivr::test::TemporaryProgramFolder;

namespace {

// Type and library are ignored, because the tests using this factory look at the main window and
// the files, not at what an editor shows.
EditorWindow* stubEditor(int, Installation&, QWidget*, QWidget* parent)
{
    return new PlainEditor(parent);
}

// A missing button is reported by name and ends this helper before the pointer is used, but the
// calling test carries on. QPushButton::click() does nothing on a disabled button, so such a click
// shows up in the checks that follow it.
void click(const QWidget& window, const QString& name)
{
    auto* button = window.findChild<QPushButton*>(name);
    QVERIFY2(button, qPrintable(name));
    button->click();
}

} // namespace

// Archives are written to a temporary folder apart from the program folder copy, so a comparison
// of the program folder before and after is not disturbed by them.
class TestLibraryArchiveWindows : public QObject
{
    Q_OBJECT

private slots:
    void exportThenImportUnderANameAskedFor();
    void cancelledOrRefusedImportLeavesNothing();
    void historyRestoreReopensTheEditor_data();
    void historyRestoreReopensTheEditor();
};

// Carries one library out and back in: the archive is made through the export button, then
// imported into the same program folder, where its own name is necessarily taken and a new one has
// to be asked for.
void TestLibraryArchiveWindows::exportThenImportUnderANameAskedFor()
{
    const TemporaryProgramFolder folder(ProgramData::Installed);
    const QTemporaryDir outside;
    Installation installation = folder.installation();
    ScriptedDialogs dialogs;
    MainWindow window(installation, stubEditor);
    QCOMPARE(window.load(), MainWindow::LoadResult::Shown);

    const QString archive = outside.filePath(u"carried.zip"_s);
    // This runs while the click on cmdExport is still in progress. The object name is compared
    // before the cast, and a mismatch returns, so the cast is not reached with some other dialog.
    dialogs.answerDialog([&archive](QDialog& picker) {
        QCOMPARE(picker.objectName(), u"cdgExportLibrary"_s);
        static_cast<QFileDialog&>(picker).selectFile(archive);
        // Called through the QDialog reference because QFileDialog declares its own done()
        // protected. It ends the dialog as accepted without going through accept() and the checks
        // made there.
        picker.done(QDialog::Accepted);
    });
    click(window, u"cmdExport"_s);
    QVERIFY(QFileInfo(archive).isFile());
    QCOMPARE(dialogs.messages().size(), 1);
    QCOMPARE(dialogs.messages().first().icon, Dialogs::Icon::Information);

    // The manifest's name is taken, and so is the first one typed.
    dialogs.clearShown();
    // The file is picked first, then two names are used up: MultiSegment belongs to an existing
    // library and is turned down, Carried is free and ends the asking.
    dialogs.answerOpenFile(archive);
    dialogs.answerInput(u"MultiSegment"_s);
    dialogs.answerInput(u"Carried"_s);
    click(window, u"cmdImport"_s);
    QVERIFY(dialogs.unanswered().isEmpty());
    QCOMPARE(dialogs.shown().size(), 4); // picker, two names asked, the result
    // The picker opens where the archive was just written.
    QCOMPARE(dialogs.shown().at(0).startFolder, QFileInfo(archive).absolutePath());
    // Each box offers the name that was just turned down: first Default, from the archive, then
    // MultiSegment, as typed. The user can thus correct a name instead of typing it again.
    QCOMPARE(dialogs.shown().at(1).defaultText, u"Default"_s);
    QCOMPARE(dialogs.shown().at(2).defaultText, u"MultiSegment"_s);
    // Made from the same data, the new library writes what the exported one wrote.
    QCOMPARE(dialogs.messages().size(), 1);
    QCOMPARE(dialogs.messages().first().icon, Dialogs::Icon::Information);
    QVERIFY2(dialogs.messages().first().text.startsWith(
                 u"The voice library \"Carried\" was imported.\n\nMake of the new library writes "
                 u"exactly the "_s),
             qPrintable(dialogs.messages().first().text));
    auto* list = window.findChild<QComboBox*>(u"cbRecorderName"_s);
    QCOMPARE(list->currentText(), u"Carried"_s);
    QCOMPARE(installation.currentLibrary, u"Carried"_s);
    // The settings must come through the archive byte for byte, so the raw files are compared and
    // not single values.
    QCOMPARE(folder.readFile(u"Carried/config.ini"_s), folder.readFile(u"Default/config.ini"_s));
}

// Tries two ways an import can end early, a cancelled name and an archive that is refused, and
// compares the program folder once after both.
void TestLibraryArchiveWindows::cancelledOrRefusedImportLeavesNothing()
{
    const TemporaryProgramFolder folder(ProgramData::Installed);
    const QTemporaryDir outside;
    Installation installation = folder.installation();
    const QString archive = outside.filePath(u"default.zip"_s);
    // The archive is made by calling the export directly, since only the import is under test.
    // Default is passed both as the library's name and, unquoted, as its type.
    exportLibrary(installation, u"Default"_s, Default, archive);
    const QString broken = outside.filePath(u"broken.zip"_s);
    // The entry's name climbs two folders up, so unpacking it as written would put a file outside
    // the library. The message expected below names this as the reason for the refusal.
    ivr::test::writeZip(broken, {{u"../../escape.ini"_s, "x"}});
    ScriptedDialogs dialogs;
    MainWindow window(installation, stubEditor);
    window.load();
    // Taken after load(), so anything the window writes while starting does not count as a change
    // made by an import.
    const auto before = folderSnapshot(folder.path());

    dialogs.answerOpenFile(archive);
    // An empty optional stands for a cancelled input box. Cancelling is the user's own choice, so
    // no message may follow.
    dialogs.answerInput(std::nullopt);
    click(window, u"cmdImport"_s);
    QVERIFY(dialogs.messages().isEmpty());

    dialogs.answerOpenFile(broken);
    click(window, u"cmdImport"_s);
    QCOMPARE(dialogs.messages().size(), 1);
    QCOMPARE(dialogs.messages().first().icon, Dialogs::Icon::Critical);
    QVERIFY(dialogs.messages().first().text.contains(u"outside the library folder"_s));

    QCOMPARE(folderSnapshot(folder.path()), before);
    QCOMPARE(window.findChild<QComboBox*>(u"cbRecorderName"_s)->count(), 2);
    QVERIFY(dialogs.unanswered().isEmpty());
}

void TestLibraryArchiveWindows::historyRestoreReopensTheEditor_data()
{
    QTest::addColumn<QString>("library");
    QTest::newRow("menu-tree editor") << u"Default"_s;
    QTest::newRow("multi-segment editor") << u"MultiSegment"_s;
}

// History... in the real editor: the newest copy is listed first, restoring the oldest makes the
// settings file byte-identical to it, and the main window opens the editor afresh.
void TestLibraryArchiveWindows::historyRestoreReopensTheEditor()
{
    QFETCH(QString, library);
    const TemporaryProgramFolder folder(ProgramData::Installed);
    Installation installation = folder.installation(library);
    // The path follows from the current library, so it is taken here, before currentLibrary is
    // cleared further down.
    const QString path = installation.librarySettingsPath();
    const LibraryHistory history(path);
    const QByteArray first = folder.readFile(library + u"/config.ini"_s);
    // One copy is kept before the change to HoldTime and one after it. The older copy equals the
    // bytes in first, which restoring has to bring back.
    history.keep(HistoryReason::Made);
    Settings(installation).WriteSysValue(u"HoldTime"_s, u"33"_s);
    history.keep(HistoryReason::Made);
    installation.currentLibrary.clear();
    ScriptedDialogs dialogs;
    // No factory is passed, so the window builds its real editor for each of the two library types
    // in the data rows.
    MainWindow window(installation);
    QCOMPARE(window.load(), MainWindow::LoadResult::Shown);
    QVERIFY(pickLibrary(window, library));
    QCOMPARE(installation.currentLibrary, library);
    EditorWindow* editor = window.editor();
    QVERIFY(editor);

    int rows = 0;
    // With two copies the tree has rows 0 and 1: row 0 is number 2, the newest, and row rows - 1 =
    // 1 is the oldest, which is selected before the restore button is pressed.
    dialogs.answerDialog([&rows](QDialog& dialog) {
        auto* tree = dialog.findChild<QTreeWidget*>(u"lvwHistory"_s);
        rows = tree->topLevelItemCount();
        QCOMPARE(tree->topLevelItem(0)->text(0), u"2"_s);
        tree->setCurrentItem(tree->topLevelItem(rows - 1));
        click(dialog, u"cmdRestore"_s);
    });
    click(*editor, u"cmdHistory"_s);
    // Checked outside the callback on purpose: rows starts at 0, so a history dialog that never
    // opened fails here.
    QCOMPARE(rows, 2);
    QCOMPARE(folder.readFile(library + u"/config.ini"_s), first);
    QCOMPARE(dialogs.messages().size(), 1);
    QCOMPARE(dialogs.messages().first().icon, Dialogs::Icon::Information);
    QVERIFY(window.editor() && window.editor() != editor);
    // Restoring adds to the history and takes nothing away: the two copies kept above plus one
    // more make three.
    QCOMPARE(history.entries().size(), 3);
}

QTEST_MAIN(TestLibraryArchiveWindows)
#include "tst_libraryarchivewindows.moc"
