/*
 * Drives a real editor window with simulated keys and clicks to test undo, redo and unsaved
 * changes against the settings file on disk. A fixture writes a small program folder, opens the
 * window on it and answers dialogs from a script. The table-driven test compares the file's bytes
 * before an edit, after it, and after undo and redo; the other tests look at the tree, the
 * dialogs, the undo stack and the icons. Answers are queued before the key or click that opens the
 * dialog.
 */
#include "support/audiofiles.h"
#include "support/programfolder.h"
#include "support/ui/scripteddialogs.h"
#include "ui/frmmain.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <functional>
#include <memory>

using namespace Qt::Literals::StringLiterals;
using ivr::FrmMain;
using ivr::test::ScriptedDialogs;
using ivr::test::TemporaryProgramFolder;

namespace {

// Expected texts in the tests are put together from these entries: "Undo Add Key #5" is 6000, then
// 6010 with %1 replaced by 2004 and the digit. Changing a text here means changing the strings the
// tests compare with.
const QByteArray englishTexts = "[Public]\r\n2000=IVR desk\r\n"
                                "[frmMain]\r\n"
                                "1021=Too long\r\n2004=Key #\r\n2010=Saved\r\n2013=Which key?\r\n"
                                "2014=New menu\r\n2015=Add\r\n2016=Delete\r\n4301=Day\r\n"
                                "4101=Transfer\r\n4108=Ext\r\n4109=Announce\r\n4121=At once\r\n"
                                "4122=After goodbye\r\n4201=Code A\r\n4202=Code B\r\n"
                                "6000=Undo\r\n6001=Redo\r\n6002=Delete %1 and %2 below?\r\n"
                                "6003=Yes\r\n6004=No\r\n6010=Add %1\r\n6011=Delete %1\r\n"
                                "6012=Operation of %1\r\n6013=No-dial operation of %1\r\n"
                                "6014=No-dial switch of %1\r\n6015=Voice file of %1\r\n"
                                "6016=No-dial voice file of %1\r\n6017=System page\r\n"
                                "6018=Source folder\r\n6019=Output folder\r\n"
                                "6020=Other parameters\r\n6021=Changed outside\r\n";

// Root 1 (class 0, layer 3, no-dial handling) with 11 (operation E), 12 (operation N, no-dial
// switched on, operation B) and below 12 the nodes 120, 121 and 1215. Every node has its choices
// stored, so that selecting it writes nothing.
const QByteArray library = "[PbxType]\r\njx=2\r\n"
                           "[ListView]\r\nroot=1\r\nroot1=4301\r\nclass1=0\r\nlayer1=3\r\n"
                           "noDial1=1\r\ncode1=E,N\r\ncodeNoDial=A,B\r\n"
                           "1=1,2\r\n12=0,1\r\n121=5\r\n"
                           "[Oper]\r\nA=4201\r\nB=4202\r\nE=4101\r\nN=4109\r\n"
                           "E1=4101,4108\r\nB1=4121,4122\r\n"
                           "[FileName]\r\n11_c0=E\r\n11_c1=0\r\n"
                           "12=Old.mp3\r\n12_c0=N\r\n12_NoDial=1\r\n"
                           "120_c0=E\r\n120_c1=0\r\n121_c0=E\r\n121_c1=0\r\n"
                           "1215_c0=E\r\n1215_c1=0\r\n"
                           "[NoDial]\r\n12=Busy.mp3\r\n12_c0=B\r\n12_c1=1\r\n"
                           "[SYS]\r\noperErrCnt=3\r\nHoldTime = 10\r\n";

// One editor window on its own temporary program folder. Tests create their own fixture, so files
// and undo history do not carry over from one test or table row to the next.
class UndoFixture
{
public:
    UndoFixture()
    {
        // The language file, settings and voice files are written before the window is built, so
        // the editor starts from this known menu.
        m_folder.writeFile(u"config/english.lng"_s, englishTexts);
        m_folder.writeFile(u"config/config.ini"_s, "[PbxType]\r\nnum=2\r\n");
        m_folder.writeFile(u"lib/config.ini"_s, library);
        for (const QString& name : {u"Welcome.mp3"_s, u"Old.mp3"_s, u"Busy.mp3"_s})
            m_folder.writeFile(u"lib/src/"_s + name, "ID3");
        m_folder.makeFolder(u"lib/RAZUDUZU"_s);
        // A folder beside lib, not inside it. The tests use it as a new source or output folder
        // and as the place a recording is picked from.
        m_folder.makeFolder(u"elsewhere"_s);
        m_installation = m_folder.installation(u"lib"_s);
        m_window = std::make_unique<FrmMain>(m_installation, nullptr);
        m_window->show();
        m_window->activateWindow();
        // Shortcuts such as Ctrl+Z are matched against the active window. If activation fails the
        // test still runs, and this warning helps to explain failures that follow.
        if (!QTest::qWaitForWindowActive(m_window.get()))
            qWarning("editor window not active");
        // Nodes under a collapsed parent have no visible rectangle to click and are skipped by the
        // arrow keys, so clickNode and the keyboard test both depend on this.
        tree()->expandAll();
    }

    FrmMain& window() { return *m_window; }
    ScriptedDialogs& dialogs() { return m_dialogs; }
    QString path(const QString& relativePath) const { return m_folder.filePath(relativePath); }
    // Reads the file from disk at each call, so the result shows what has been stored, not what
    // the window's fields hold.
    QByteArray settingsBytes() const { return m_folder.readFile(u"lib/config.ini"_s); }

    // Finds a control by object name and type at any depth. A wrong name or a wrong T ends the
    // whole run through qFatal, which is why callers use the result without a null check.
    template <typename T> T* child(const QString& name) const
    {
        T* found = m_window->findChild<T*>(name);
        if (!found)
            qFatal("no control %s", qPrintable(name));
        return found;
    }
    QTreeWidget* tree() const { return child<QTreeWidget>(u"tvwMainMenu"_s); }

    // Walks the tree in display order and compares the key kept in Qt::UserRole of column 0.
    // Returns nullptr for an unknown key, which the tests use to show that a node is gone. Look
    // nodes up again after a delete or undo instead of keeping the pointer.
    QTreeWidgetItem* item(const QString& key) const
    {
        for (QTreeWidgetItemIterator it(tree()); *it; ++it) {
            if ((*it)->data(0, Qt::UserRole).toString() == key)
                return *it;
        }
        return nullptr;
    }

    // Selects a node as a user would. A failed check returns from this method only, so the calling
    // test goes on with the old selection.
    void clickNode(const QString& key)
    {
        QTreeWidgetItem* node = item(key);
        QVERIFY2(node, qPrintable(key));
        // The rectangle is in viewport coordinates, so the node has to be scrolled into view
        // before its centre is worked out and clicked.
        tree()->scrollToItem(node);
        QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {},
                          tree()->visualItemRect(node).center());
    }

    // Ctrl+Z and Ctrl+Shift+Z, typed while the tree has the focus.
    void undo()
    {
        // A QLineEdit handles Ctrl+Z itself to undo typed text. Moving the focus out of it first
        // leaves the keys to the editor's own undo.
        tree()->setFocus();
        QTest::keyClick(tree(), Qt::Key_Z, Qt::ControlModifier);
    }
    void redo()
    {
        tree()->setFocus();
        QTest::keyClick(tree(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    }

private:
    // Members are destroyed in reverse order: the window goes first, while the dialog script and
    // the folder it works on still exist. Keep m_folder first and m_window last.
    TemporaryProgramFolder m_folder;
    ivr::Installation m_installation;
    ScriptedDialogs m_dialogs;
    std::unique_ptr<FrmMain> m_window;
};

using Step = std::function<void(UndoFixture&)>;

} // namespace

// Lets a test table hold a Step in a column and QFETCH read it back. The macro has to stand at
// global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Step)

class TestFrmMainUndo : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test does not run a slot ending in _data as a test; it calls it to fill the table for the
    // slot of the same name.
    void everyEditIsTakenBackToTheByte_data();
    void everyEditIsTakenBackToTheByte();
    void undoOfDeleteBringsBackTheSubtree();
    void anEntryChangedOutsideIsNotOverwritten();
    void keyboardAloneAddsAndDeletes();
    void unsavedPagesAreMarkedAndSaved();
    void undoAndRedoShowArrows();
};

// Each row gives a node to select, one edit and the text the Undo action must then show. An edit
// has to change the file and leave exactly one undo entry, however many keys it takes. A failed
// QVERIFY inside a step leaves only that step.
void TestFrmMainUndo::everyEditIsTakenBackToTheByte_data()
{
    QTest::addColumn<QString>("node"); // selected before the edit; empty for none
    QTest::addColumn<Step>("edit");
    QTest::addColumn<QString>("name"); // of the Undo action after the edit

    QTest::newRow("add") << u"12"_s << Step([](UndoFixture& f) {
        f.dialogs().answerInput(u"5"_s);
        f.tree()->setFocus();
        QTest::keyClick(f.tree(), Qt::Key_Insert);
    }) << u"Undo Add Key #5"_s;
    // Choice 0 is the first button, Yes. The default is No, so the step has to choose it
    // explicitly.
    QTest::newRow("delete") << u"12"_s << Step([](UndoFixture& f) {
        f.dialogs().answerChoice(0);
        f.tree()->setFocus();
        QTest::keyClick(f.tree(), Qt::Key_Delete);
    }) << u"Undo Delete Key #2"_s;
    // Node 11 starts with operation E, the first in code1=E,N, so Down moves it to N.
    QTest::newRow("key operation") << u"11"_s << Step([](UndoFixture& f) {
        QTest::keyClick(f.child<QComboBox>(u"cbOper_0"_s), Qt::Key_Down);
    }) << u"Undo Operation of Key #1"_s;
    // The click lands near the left edge, on the box itself, since the middle of a wide check box
    // may lie outside its clickable part. Node 12 starts with the switch on, so this turns it off.
    QTest::newRow("no-dial switch") << u"12"_s << Step([](UndoFixture& f) {
        auto* box = f.child<QCheckBox>(u"chkNoDialDeal"_s);
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
    }) << u"Undo No-dial switch of Key #2"_s;
    // The library stores 12_c1=1 under NoDial, the second of the two choices in B1, so Up is the
    // direction that can change it.
    QTest::newRow("no-dial operation") << u"12"_s << Step([](UndoFixture& f) {
        f.child<QTabBar>(u"tbsFile"_s)->setCurrentIndex(1);
        QTest::keyClick(f.child<QComboBox>(u"cbNoDialOper_1"_s), Qt::Key_Up);
    }) << u"Undo No-dial operation of Key #2"_s;
    // Tab leaves the field and so ends the edit. The seven letters typed must give one undo entry,
    // not seven.
    QTest::newRow("prompt name") << u"12"_s << Step([](UndoFixture& f) {
        auto* box = f.child<QLineEdit>(u"txtFileName_0"_s);
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, u"welcome"_s);
        QTest::keyClick(box, Qt::Key_Tab);
    }) << u"Undo Voice file of Key #2"_s;
    // The callback runs while the click on cmdSpeak_0 is still being handled; it fills in the
    // dialog and has to press OK itself to close it.
    QTest::newRow("spoken prompt") << u"12"_s << Step([](UndoFixture& f) {
        f.dialogs().answerDialog([](QDialog& dialog) {
            dialog.findChild<QLineEdit*>(u"txtSpeakText"_s)->setText(u"Please hold."_s);
            dialog.findChild<QLineEdit*>(u"txtSpeakFile"_s)->setText(u"hold"_s);
            dialog.findChild<QPushButton*>(u"cmdOK"_s)->click();
        });
        QTest::mouseClick(f.child<QPushButton>(u"cmdSpeak_0"_s), Qt::LeftButton);
    }) << u"Undo Voice file of Key #2"_s;
    // Two dialogs follow the click: the file choice, then the question whether to convert. The
    // whole sequence, with the Tab that leaves the field, must count as one undo entry.
    QTest::newRow("converted recording") << u"12"_s << Step([](UndoFixture& f) {
        QFile recording(f.path(u"elsewhere/hold.wav"_s));
        QVERIFY(recording.open(QIODevice::WriteOnly));
        recording.write(ivr::test::toneWave(8000, 1, 300));
        recording.close();
        f.dialogs().answerOpenFile(recording.fileName());
        f.dialogs().answerChoice(0); // convert: Yes
        QTest::mouseClick(f.child<QPushButton>(u"cmdBrowse_0"_s), Qt::LeftButton);
        QTest::keyClick(f.child<QLineEdit>(u"txtFileName_0"_s), Qt::Key_Tab);
    }) << u"Undo Voice file of Key #2"_s;
    // Two fields change but one button stores them, so one undo has to take both back. HoldTime
    // has spaces around its equals sign in the library, and the byte comparison requires them back
    // too.
    QTest::newRow("system page") << QString() << Step([](UndoFixture& f) {
        f.child<QTabWidget>(u"tbsSetting"_s)->setCurrentIndex(1);
        QTest::keyClick(f.child<QComboBox>(u"cbOperErrCnt"_s), Qt::Key_Down);
        auto* hold = f.child<QLineEdit>(u"txtHoldTime"_s);
        hold->selectAll();
        QTest::keyClicks(hold, u" 12 "_s);
        QTest::mouseClick(f.child<QPushButton>(u"cmdSystemSettingOk"_s), Qt::LeftButton);
    }) << u"Undo System page"_s;
    QTest::newRow("source folder") << QString() << Step([](UndoFixture& f) {
        auto* box = f.child<QLineEdit>(u"txtSrcPath"_s);
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, f.path(u"elsewhere"_s));
        QTest::keyClick(box, Qt::Key_Return);
    }) << u"Undo Source folder"_s;
    // Ticking the box stores nothing yet; the page's own OK button does, and that makes the undo
    // entry.
    QTest::newRow("other parameters") << QString() << Step([](UndoFixture& f) {
        f.child<QTabWidget>(u"tbsSetting"_s)->setCurrentIndex(1);
        QTest::mouseClick(f.child<QPushButton>(u"cmdOherPara"_s), Qt::LeftButton);
        auto* box = f.child<QCheckBox>(u"chkextGroup1_5"_s);
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
        QTest::mouseClick(f.child<QPushButton>(u"cmdOtherParaOk"_s), Qt::LeftButton);
    }) << u"Undo Other parameters"_s;
}

// An edit followed by its undo leaves the settings file as it was, byte for byte; redo gives
// the edited bytes again, and a second undo the first bytes once more.
void TestFrmMainUndo::everyEditIsTakenBackToTheByte()
{
    QFETCH(QString, node);
    QFETCH(Step, edit);
    QFETCH(QString, name);
    UndoFixture fixture;
    if (!node.isEmpty())
        fixture.clickNode(node);
    const QByteArray before = fixture.settingsBytes();
    auto* undoAction = fixture.child<QAction>(u"actUndo"_s);
    // Selecting a node must not count as an edit. This holds because the library already stores
    // the choices of every node.
    QVERIFY(!undoAction->isEnabled());

    edit(fixture);
    const QByteArray edited = fixture.settingsBytes();
    // Without this check an edit that did nothing would pass the undo comparisons below.
    QVERIFY(edited != before);
    QCOMPARE(undoAction->text(), name);
    QCOMPARE(fixture.window().undoStack()->count(), 1);

    fixture.undo();
    QCOMPARE(fixture.settingsBytes(), before);
    QVERIFY(!undoAction->isEnabled());
    fixture.redo();
    QCOMPARE(fixture.settingsBytes(), edited);
    fixture.undo();
    QCOMPARE(fixture.settingsBytes(), before);
    QVERIFY(fixture.dialogs().unanswered().isEmpty());
}

// Deletes node 12, which has 120, 121 and 1215 below it. Node 1215 is the deepest, so its return
// shows that the whole branch was restored and not just the direct children.
void TestFrmMainUndo::undoOfDeleteBringsBackTheSubtree()
{
    UndoFixture fixture;
    fixture.clickNode(u"12"_s);
    fixture.dialogs().answerChoice(0);
    fixture.tree()->setFocus();
    QTest::keyClick(fixture.tree(), Qt::Key_Delete);

    const ScriptedDialogs::Shown question = fixture.dialogs().questions().first();
    QCOMPARE(question.text, u"Delete Key #2 and 3 below?"_s);
    QCOMPARE(question.buttons, (QStringList{u"Yes"_s, u"No"_s}));
    // Button 1 is No, so pressing Enter by habit deletes nothing.
    QCOMPARE(question.defaultButton, 1);
    QCOMPARE(fixture.item(u"1215"_s), nullptr);

    fixture.undo();
    QVERIFY(fixture.item(u"1215"_s));
    // Six nodes: 1, 11, 12, 120, 121 and 1215.
    QCOMPARE(fixture.window().menuTree().nodeCount(), 6);
    // Undo selects the node it restored and shows its voice file again; redo moves the selection
    // to the parent, because the node is gone.
    QCOMPARE(fixture.tree()->currentItem(), fixture.item(u"12"_s));
    QCOMPARE(fixture.child<QLineEdit>(u"txtFileName_0"_s)->text(), u"Old.mp3"_s);
    fixture.redo();
    QCOMPARE(fixture.item(u"12"_s), nullptr);
    QCOMPARE(fixture.tree()->currentItem(), fixture.item(u"1"_s));

    // Answering No deletes nothing.
    fixture.undo();
    const QByteArray before = fixture.settingsBytes();
    fixture.clickNode(u"12"_s);
    fixture.dialogs().answerChoice(1);
    QTest::keyClick(fixture.tree(), Qt::Key_Delete);
    QVERIFY(fixture.item(u"12"_s));
    QCOMPARE(fixture.settingsBytes(), before);
}

void TestFrmMainUndo::anEntryChangedOutsideIsNotOverwritten()
{
    UndoFixture fixture;
    fixture.clickNode(u"11"_s);
    QTest::keyClick(fixture.child<QComboBox>(u"cbOper_0"_s), Qt::Key_Down);
    // Another program writes the same entry in the meantime.
    QByteArray bytes = fixture.settingsBytes();
    // The edit stored N and undo would write E. The trailing space makes the outside value differ
    // from both, so the check after the undo can tell an untouched entry from an overwritten one.
    bytes.replace("11_c0=N", "11_c0=E ");
    QFile file(fixture.path(u"lib/config.ini"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();

    fixture.undo();
    QVERIFY(fixture.settingsBytes().contains("11_c0=E \r\n"));
    QCOMPARE(fixture.dialogs().messages().size(), 1);
    QCOMPARE(fixture.dialogs().messages().first().text, u"Changed outside"_s);
    // The entry that could not be undone must not stay on the stack, where it could be tried
    // again.
    QCOMPARE(fixture.window().undoStack()->count(), 0);
}

void TestFrmMainUndo::keyboardAloneAddsAndDeletes()
{
    UndoFixture fixture;
    QTreeWidget* tree = fixture.tree();
    tree->setFocus();
    // Home goes to root 1, and the two Down keys pass 11 and reach 12 because the tree is
    // expanded.
    QTest::keyClick(tree, Qt::Key_Home);
    QTest::keyClick(tree, Qt::Key_Down);
    QTest::keyClick(tree, Qt::Key_Down);
    QCOMPARE(tree->currentItem(), fixture.item(u"12"_s));

    // The context-menu key and Shift+F10 open the pop-up menu on the selected node.
    auto* menu = fixture.child<QMenu>(u"mnuEdit"_s);
    QTest::keyClick(tree, Qt::Key_Menu);
    QTRY_VERIFY(menu->isVisible());
    // The menu is hidden before the next key, so that the second check cannot pass on the menu
    // opened by the first.
    menu->hide();
    QTest::keyClick(tree, Qt::Key_F10, Qt::ShiftModifier);
    QTRY_VERIFY(menu->isVisible());
    menu->hide();

    fixture.dialogs().answerInput(u"7"_s);
    QTest::keyClick(tree, Qt::Key_Insert);
    // A new node's key is its parent's key with the digit added: 7 under 12 gives 127.
    QVERIFY(fixture.item(u"127"_s));
    // The new menu is selected; Left goes back up to the one it was added under.
    QCOMPARE(tree->currentItem(), fixture.item(u"127"_s));
    QTest::keyClick(tree, Qt::Key_Left);
    QCOMPARE(tree->currentItem(), fixture.item(u"12"_s));

    fixture.dialogs().answerChoice(0);
    QTest::keyClick(tree, Qt::Key_Delete);
    QCOMPARE(fixture.item(u"12"_s), nullptr);
    // The digit for the new node was asked for as input, so the delete is the only question shown.
    QCOMPARE(fixture.dialogs().questions().size(), 1);
    QVERIFY(fixture.dialogs().unanswered().isEmpty());

    // On a root, Delete shows why it cannot.
    QCOMPARE(tree->currentItem(), fixture.item(u"1"_s));
    QTest::keyClick(tree, Qt::Key_Delete);
    QCOMPARE(fixture.dialogs().messages().size(), 1);
}

// The system page, a typed folder and the other-parameters page hold unsaved changes until
// stored; saveChanges stores them as their buttons would.
void TestFrmMainUndo::unsavedPagesAreMarkedAndSaved()
{
    UndoFixture fixture;
    FrmMain& window = fixture.window();
    QSignalSpy marker(&window, &ivr::EditorWindow::unsavedChangesChanged);
    QVERIFY(!window.hasUnsavedChanges());

    auto* hold = fixture.child<QLineEdit>(u"txtHoldTime"_s);
    hold->setText(u"12"_s);
    QVERIFY(window.hasUnsavedChanges());
    QCOMPARE(marker.size(), 1);
    // Going back to the stored value clears the mark: the state depends on comparing values, not
    // on whether the field was touched.
    hold->setText(u"10"_s);
    QVERIFY(!window.hasUnsavedChanges());

    // A refused value makes saveChanges return false, shows a message and leaves the change
    // pending.
    hold->setText(u"40"_s);
    QVERIFY(!window.saveChanges());
    QCOMPARE(fixture.dialogs().messages().last().text, u"Too long"_s);
    QVERIFY(window.hasUnsavedChanges());

    hold->setText(u"12"_s);
    // setText does not end an edit as Return or leaving the field does, so the folder stays
    // unsaved until saveChanges.
    fixture.child<QLineEdit>(u"txtDesPath"_s)->setText(fixture.path(u"elsewhere"_s));
    fixture.child<QTabWidget>(u"tbsSetting"_s)->setCurrentIndex(1);
    QTest::mouseClick(fixture.child<QPushButton>(u"cmdOherPara"_s), Qt::LeftButton);
    fixture.child<QCheckBox>(u"chkextGroup2_7"_s)->setChecked(true);
    QVERIFY(window.saveChanges());
    QVERIFY(!window.hasUnsavedChanges());
    QCOMPARE(marker.last().first().toBool(), false);
    const QByteArray bytes = fixture.settingsBytes();
    QVERIFY(bytes.contains("HoldTime = 12\r\n"));
    QVERIFY(bytes.contains("des=" + fixture.path(u"elsewhere"_s).toUtf8()));
    QVERIFY(bytes.contains("extGroup1=83\r\n"));
    // One undo step per page stored.
    QCOMPARE(window.undoStack()->count(), 3);
}

// Undo and Redo show the icon theme's arrows where the theme has them and the style's otherwise;
// the style's are read once and shared by every editor that opens.
void TestFrmMainUndo::undoAndRedoShowArrows()
{
    // Both editors are open together, and equal cache keys show that they share one icon instead
    // of holding look-alike copies.
    UndoFixture first;
    UndoFixture second;
    const QIcon undoArrow = first.child<QAction>(u"actUndo"_s)->icon();
    const QIcon redoArrow = first.child<QAction>(u"actRedo"_s)->icon();
    QVERIFY(!undoArrow.isNull());
    QVERIFY(!redoArrow.isNull());
    QVERIFY(undoArrow.cacheKey() != redoArrow.cacheKey());
    QCOMPARE(second.child<QAction>(u"actUndo"_s)->icon().cacheKey(), undoArrow.cacheKey());
    QCOMPARE(second.child<QAction>(u"actRedo"_s)->icon().cacheKey(), redoArrow.cacheKey());

    // A theme with an undo arrow and no redo arrow.
    QTemporaryDir themes;
    QVERIFY(QDir(themes.path()).mkpath(u"plain/16x16/actions"_s));
    QFile index(themes.filePath(u"plain/index.theme"_s));
    QVERIFY(index.open(QIODevice::WriteOnly));
    index.write("[Icon Theme]\nName=plain\nDirectories=16x16/actions\n\n"
                "[16x16/actions]\nSize=16\nType=Fixed\n");
    index.close();
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QVERIFY(image.save(themes.filePath(u"plain/16x16/actions/edit-undo.png"_s)));
    const QStringList searchPaths = QIcon::themeSearchPaths();
    const QString themeName = QIcon::themeName();
    // The theme settings apply to the whole process, and a failed check returns early. The guard
    // puts them back on every way out.
    const auto restore = qScopeGuard([&] {
        QIcon::setThemeSearchPaths(searchPaths);
        QIcon::setThemeName(themeName);
    });
    QIcon::setThemeSearchPaths({themes.path()});
    QIcon::setThemeName(u"plain"_s);

    // Built after the theme is set, so that its actions pick their icons under it. Only undo finds
    // an image there; redo has to fall back to the same shared arrow as before.
    UndoFixture themed;
    QCOMPARE(themed.child<QAction>(u"actUndo"_s)->icon().name(), u"edit-undo"_s);
    QCOMPARE(themed.child<QAction>(u"actRedo"_s)->icon().cacheKey(), redoArrow.cacheKey());
}

// Widgets need a QApplication, which this macro creates. The moc file is included after it because
// the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(TestFrmMainUndo)
#include "tst_frmmainundo.moc"
