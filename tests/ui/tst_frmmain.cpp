/*
 * Drives the editor window as a user would, with clicks, keys and menu actions, and checks the
 * controls, the message boxes and the bytes of the library's config.ini. EditorFixture writes a
 * small program folder and opens the editor on it; a test then finds controls by object name and
 * tree nodes by key. A test that expects a box creates its ScriptedDialogs and queues the answers
 * before the action that opens it, since the action runs to its end inside the call. Refusals are
 * checked by comparing the settings file with a copy of its bytes taken beforehand.
 */
#include "settings/programversion.h"
#include "support/loadedlibraries.h"
#include "support/programfolder.h"
#include "support/ui/scripteddialogs.h"
#include "ui/frmmain.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <QUndoStack>
#include <memory>

using namespace Qt::Literals::StringLiterals;
using ivr::Dialogs;
using ivr::FrmMain;
using ivr::test::ScriptedDialogs;
using ivr::test::TemporaryProgramFolder;

namespace {

// Short texts that differ from one another, so a comparison shows which message or caption was
// used. The placeholders are filled by the editor: with 3000, %1 is the whole value and %3 the
// part that cannot be stored. The entries 1 to 8 are there to show up if a digit caption is
// wrongly looked up as a text number, which otherParametersOnlyForModelTwo() checks.
const QByteArray englishTexts =
    "[Public]\r\n2000=IVR desk\r\n"
    "3000=No place for %3 of %1\r\n3003=Old value kept\r\n3008=%1 not deleted\r\n"
    "[frmMain]\r\n"
    "1001=Folders\r\n1002=System\r\n1017=No dial\r\n1018=Basic\r\n"
    "1021=Too long\r\n2004=Key #\r\n2006=Limit:%1\r\n"
    "2007=No root delete\r\n2010=Saved\r\n2011=Add failed\r\n"
    "2012=Add menu\r\n2013=Which key?\r\n2014=New menu\r\n2017=List full\r\n"
    "2015=Add\r\n2016=Delete\r\n4126=Ringback\r\n4127=Music\r\n"
    "4201=Groups\r\n4254=All\r\n4258=Night\r\n"
    "4128=Prompt\r\n4129=Off\r\n4130=Busy\r\n4131=No answer\r\n"
    "4132=Both\r\n4133=Tone\r\n4200=Other\r\n4301=Day\r\n"
    "4302=Fixed\r\n4303=Sections\r\n"
    "1=one\r\n2=two\r\n3=three\r\n4=four\r\n5=five\r\n6=six\r\n"
    "7=seven\r\n8=eight\r\n";

// Root 1 (class 0, layer 3): children 1, 2 and below 12 the children 0 and 1, where 121 has a
// child. Root 2 is of class 1 and root 3 of class 2. No root has a code list, so selecting a
// node stores nothing.
const QByteArray menuLibrary = "[PbxType]\r\njx=1\r\n"
                               "[ListView]\r\nroot=1,2,3\r\n"
                               "root1=4301\r\nclass1=0\r\nlayer1=3\r\n"
                               "root2=4302\r\nclass2=1\r\n"
                               "root3=4303\r\nclass3=2\r\n"
                               "1=2,1\r\n12=0,1\r\n121=5\r\n2=7\r\n3=0\r\n"
                               "[FileName]\r\n12=old.mp3\r\n";

// A temporary program folder with one library, a plain widget in the role of the main window, and
// the editor opened on them. The constructor only writes files, so a test can still choose between
// open() and openIn(). Until one of them has run there is no window, and child(), item() and
// clickNode() must not be called.
class EditorFixture
{
public:
    // A null libraryIni leaves the library without a config.ini, while an empty one that is not
    // null writes an empty file. The contents have to be complete here, because the editor is
    // created later from what is on disk.
    explicit EditorFixture(const QByteArray& libraryIni)
    {
        m_folder.writeFile(u"config/english.lng"_s, englishTexts);
        // The library's jx selects one of these names for the window title: menuLibrary has jx=1,
        // so opensWithCaptionsAndTree() expects p1, Model B.
        m_folder.writeFile(u"config/config.ini"_s,
                           "[PbxType]\r\nnum=2\r\np0=Model A\r\np1=Model B\r\np2=Model C\r\n");
        // These two are the folders that defaultsWithoutSettingsSections() expects in the path
        // boxes when the library stores no usable ones.
        m_folder.makeFolder(u"lib/src"_s);
        m_folder.makeFolder(u"lib/RAZUDUZU"_s);
        if (!libraryIni.isNull())
            m_folder.writeFile(u"lib/config.ini"_s, libraryIni);
        m_installation = m_folder.installation(u"lib"_s);
    }

    // Creates and shows the editor, then waits until it is on screen, because the tests read
    // visibility and send clicks to positions in the tree. A window that is not exposed in time
    // gives a warning and the test goes on. The reference is valid as long as the fixture lives
    // and no second editor is opened.
    FrmMain& open()
    {
        m_window = std::make_unique<FrmMain>(m_installation, &m_mainWindow);
        m_window->show();
        if (!QTest::qWaitForWindowExposed(m_window.get()))
            qWarning("editor window not exposed");
        return *m_window;
    }

    // The editor as a part of host, behind what host holds already; shown with host.
    FrmMain& openIn(QWidget& host)
    {
        // The editor becomes a child of host but is still owned by m_window. The fixture therefore
        // has to be destroyed before host; otherwise both would delete the window. Declaring host
        // first ensures that.
        m_window = std::make_unique<FrmMain>(m_installation, &m_mainWindow, &host);
        return *m_window;
    }

    // Looks through all descendants of the editor for a control of type T with this object name. A
    // wrong name or type gives nullptr; callers use the result without testing it, so the warning
    // is what tells which control was missing.
    template <typename T> T* child(const QString& name) const
    {
        T* found = m_window->findChild<T*>(name);
        if (!found)
            qWarning("no control %s", qPrintable(name));
        return found;
    }

    // Finds a node by the key stored in its first column. A key is the parent's key followed by
    // the node's own digit: 1215 is child 5 of 121, which is child 1 of 12. Returns nullptr for a
    // key that is not in the tree, which the delete tests use to show that a node is gone.
    QTreeWidgetItem* item(const QString& key) const
    {
        auto* tree = child<QTreeWidget>(u"tvwMainMenu"_s);
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            if ((*it)->data(0, Qt::UserRole).toString() == key)
                return *it;
        }
        return nullptr;
    }

    // Clicks the middle of a node's row with a real mouse event, so selection and menu handling
    // run as they do for a user. QVERIFY2 returns only from this helper: a missing key marks the
    // test as failed, but the calling test carries on with its next line.
    void clickNode(const QString& key, Qt::MouseButton button = Qt::LeftButton)
    {
        auto* tree = child<QTreeWidget>(u"tvwMainMenu"_s);
        QTreeWidgetItem* node = item(key);
        QVERIFY2(node, qPrintable(key));
        // visualItemRect() is in viewport coordinates, so the row must be scrolled into view
        // before its centre can be clicked.
        tree->scrollToItem(node);
        QTest::mouseClick(tree->viewport(), button, {}, tree->visualItemRect(node).center());
    }

    // Reads one value of the library through a Settings object of its own. The marker given as
    // default tells an absent key from an empty one: deleteSubtree() expects an empty list for 121
    // but the marker for 120, which never had a list.
    QString settingsValue(const QString& section, const QString& key) const
    {
        return ivr::Settings(m_installation).ReadLibraryValue(section, key, u"<missing>"_s);
    }
    // Comparing raw bytes is stricter than comparing values: a rewrite that only reorders entries
    // or turns 010 into 10 counts as a change as well.
    QByteArray settingsBytes() const { return m_folder.readFile(u"lib/config.ini"_s); }
    QString path(const QString& relativePath) const { return m_folder.filePath(relativePath); }
    QWidget& mainWindow() { return m_mainWindow; }

private:
    // Members are destroyed in reverse order, so the editor goes first, while the main window, the
    // installation and the folder it was given still exist. Keep m_window last.
    TemporaryProgramFolder m_folder;
    ivr::Installation m_installation;
    QWidget m_mainWindow;
    std::unique_ptr<FrmMain> m_window;
};

// Lists the keys of the direct children in the order the tree shows them, not of deeper
// descendants. The item must not be null, so a key passed through item() has to exist.
QStringList childKeys(QTreeWidgetItem* item)
{
    QStringList keys;
    for (int n = 0; n < item->childCount(); ++n)
        keys << item->child(n)->data(0, Qt::UserRole).toString();
    return keys;
}

} // namespace

// QTest runs the slots in the order declared here, and a slot ending in _data supplies the rows
// for the slot of the same name, which then runs once per row. The tests share no window or
// folder. opensWithCaptionsAndTree() stands first because it checks which libraries the process
// has loaded, and a test before it could have loaded one.
class TestFrmMain : public QObject
{
    Q_OBJECT

private slots:
    void opensWithCaptionsAndTree();
    void defaultsWithoutSettingsSections();
    void storedIndexOutsideListIsKept();
    void systemPageOk_data();
    void systemPageOk();
    void folderPickerAndEnter();
    void typedFolderIsStoredWhenTheBoxIsLeft();
    void openingAndBrowsingWritesNothing();
    void deliveredLibraryOpensWithoutWriting();
    void firstFocusLoadsFirstRoot();
    void keyboardSelectionLoadsThePane();
    void pressWhoseReleaseWasTakenLoadsThePane();
    void classOneAndTwoRootsDisableThePane_data();
    void classOneAndTwoRootsDisableThePane();
    void editMenuOnlyOnSelectedClassZeroNode_data();
    void editMenuOnlyOnSelectedClassZeroNode();
    void addUnderLayerLimit();
    void addRefusedAtLayerLimit();
    void addAnswers_data();
    void addAnswers();
    void addRefusedWhenTheListIsFull();
    void deleteSubtree();
    void deleteRootRefused();
    void deleteTheFileDoesNotTakeIsReported();
    void otherParametersOnlyForModelTwo_data();
    void otherParametersOnlyForModelTwo();
    void otherParametersLoadAndStoreHex();
    void setAllAndReturnDiscards();
    void otherParametersRowsWorkFromTheFirstOpening();
    void exitClosesTheMainWindow();
    void systemPageTextTheFileCannotHold();
    void folderTheFileCannotHold();
    void keyListsNumberUpToTheSystemLimits();
};

void TestFrmMain::opensWithCaptionsAndTree()
{
    EditorFixture fixture(menuLibrary);
    FrmMain& window = fixture.open();

    // The title joins text 2000, the program version and the model name. Qt shows the [*] as an
    // asterisk while the window is marked modified; windowTitle() returns it unreplaced.
    QCOMPARE(fixture.mainWindow().windowTitle(),
             u"IVR desk(Ver:"_s + ivr::programVersion() + u") \\ Model B[*]"_s);
    auto* settingsTabs = fixture.child<QTabWidget>(u"tbsSetting"_s);
    QCOMPARE(settingsTabs->tabText(0), u"Folders"_s);
    QCOMPARE(settingsTabs->tabText(1), u"System"_s);
    QCOMPARE(settingsTabs->currentIndex(), 0);

    auto* tree = fixture.child<QTreeWidget>(u"tvwMainMenu"_s);
    QCOMPARE(tree->topLevelItemCount(), 3);
    QCOMPARE(tree->topLevelItem(0)->text(0), u"Day"_s);
    QCOMPARE(tree->topLevelItem(1)->text(0), u"Fixed"_s);
    // The file lists the children of 1 as 2,1; the tree shows them in ascending order.
    QCOMPARE(childKeys(fixture.item(u"1"_s)), (QStringList{u"11"_s, u"12"_s}));
    // Below the class 0 root a label is text 2004 with the node's last digit, so 1215 reads Key
    // #5. Below the class 1 root the label is the bare key, as the next check shows.
    QCOMPARE(fixture.item(u"1215"_s)->text(0), u"Key #5"_s);
    QCOMPARE(fixture.item(u"27"_s)->text(0), u"27"_s);
    // Three roots plus 11, 12, 120, 121, 1215, 27 and 30 make ten nodes.
    QCOMPARE(window.menuTree().collectionOrder().size(), 10);
    QVERIFY(!fixture.child<QWidget>(u"picOptherPara"_s)->isVisible());
    QVERIFY(fixture.child<QPushButton>(u"cmdBulkCreate"_s)->isVisible());
    // The media back end and its libraries wait for the first Play.
    QVERIFY(!ivr::test::isLibraryLoaded(u"libivrdesk_playback"_s));
    QVERIFY(!ivr::test::isLibraryLoaded(u"libQt6Multimedia"_s));
    // So do the archive module and libarchive for the first export or import.
    QVERIFY(!ivr::test::isLibraryLoaded(u"libivrdesk_archive"_s));
    QVERIFY(!ivr::test::isLibraryLoaded(u"libarchive.so"_s));

    // The tree takes the width the window gains; the right-hand column keeps to the edge.
    auto* exitButton = fixture.child<QPushButton>(u"cmdExit"_s);
    const int treeWidth = tree->width();
    window.resize(window.width() + 200, window.height());
    // The layout reacts to the resize through events, so the new width is waited for. The tree has
    // to gain exactly the 200 pixels the window gained.
    QTRY_COMPARE(tree->width(), treeWidth + 200);
    const QPoint exitRight = exitButton->mapTo(&window, exitButton->rect().topRight());
    QVERIFY(window.width() - exitRight.x() < 20);
}

// The library has no SYS section, and its stored source folder does not exist. The system page
// must then show its built-in defaults, and the path boxes must fall back to the library's own two
// folders.
void TestFrmMain::defaultsWithoutSettingsSections()
{
    EditorFixture fixture("[ListView]\r\nroot=1\r\n[FilePath]\r\nsrc=/no/such/folder\r\n");
    fixture.open();

    QCOMPARE(fixture.child<QComboBox>(u"cbOperErrCnt"_s)->currentText(), u"4"_s);
    QCOMPARE(fixture.child<QComboBox>(u"cbRingDealMode"_s)->currentText(), u"Ringback"_s);
    QCOMPARE(fixture.child<QComboBox>(u"cbFollowMe"_s)->currentText(), u"Off"_s);
    QCOMPARE(fixture.child<QComboBox>(u"cbCuiGua"_s)->currentText(), u"Off"_s);
    QCOMPARE(fixture.child<QComboBox>(u"cbCuiGua"_s)->count(), 2);
    QCOMPARE(fixture.child<QComboBox>(u"cbWaitDialTime"_s)->currentText(), u"6"_s);
    QCOMPARE(fixture.child<QLineEdit>(u"txtHoldTime"_s)->text(), u"10"_s);
    QCOMPARE(fixture.child<QLineEdit>(u"txtNoAnsTime"_s)->text(), u"25"_s);
    QCOMPARE(fixture.child<QLineEdit>(u"txtSrcPath"_s)->text(), fixture.path(u"lib/src"_s));
    QCOMPARE(fixture.child<QLineEdit>(u"txtDesPath"_s)->text(), fixture.path(u"lib/RAZUDUZU"_s));
    // The fallback is shown, not stored.
    QCOMPARE(fixture.settingsValue(u"FilePath"_s, u"src"_s), u"/no/such/folder"_s);
    QCOMPARE(fixture.settingsValue(u"FilePath"_s, u"des"_s), u"<missing>"_s);
}

// A list that shows no choice keeps the value stored beside the ones OK stores.
// A typed folder is an unsaved change until stored: leaving the box for another control stores
// it, a box opening over the window does not.
void TestFrmMain::typedFolderIsStoredWhenTheBoxIsLeft()
{
    EditorFixture fixture(menuLibrary);
    FrmMain& window = fixture.open();
    QApplication::setActiveWindow(&window);
    auto* output = fixture.child<QLineEdit>(u"txtDesPath"_s);
    const QString typed = fixture.path(u"lib/typed"_s);
    QVERIFY(QDir().mkpath(typed));
    output->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(output->hasFocus());
    output->selectAll();
    QTest::keyClicks(output, typed);
    QVERIFY(window.hasUnsavedChanges());

    // Another window takes the focus: nothing is stored yet.
    QWidget over;
    over.show();
    // Focus lost to another window arrives with the reason ActiveWindowFocusReason, whereas Tab
    // below moves it within the window. The stored value must change only in the second case,
    // although the box loses its focus in both.
    QApplication::setActiveWindow(&over);
    QTRY_VERIFY(!output->hasFocus());
    QCOMPARE(fixture.settingsValue(u"FilePath"_s, u"des"_s), u"<missing>"_s);
    QApplication::setActiveWindow(&window);
    QTRY_VERIFY(output->hasFocus());

    QTest::keyClick(output, Qt::Key_Tab);
    QCOMPARE(fixture.settingsValue(u"FilePath"_s, u"des"_s), typed);
    QVERIFY(!window.hasUnsavedChanges());
    // The replaced path counts as one undo step, not one for each key typed.
    QCOMPARE(window.undoStack()->count(), 1);
}

// Index -1 means that a list shows no choice, and OK must not write that over the stored value.
// RingDealModeStr gives the ring list two entries, indexes 0 and 1, so the stored 2 selects
// nothing; the stored 12 of the error count is outside its list too. WaitDialTime=4 is inside its
// list and shows that a valid index is selected and stored unchanged.
void TestFrmMain::storedIndexOutsideListIsKept()
{
    EditorFixture fixture("[SYS]\r\noperErrCnt=12\r\nRingDealModeStr=4126,4128\r\n"
                          "RingDealMode=2\r\nWaitDialTime=4\r\n");
    fixture.open();
    auto* ringDealMode = fixture.child<QComboBox>(u"cbRingDealMode"_s);
    QCOMPARE(fixture.child<QComboBox>(u"cbOperErrCnt"_s)->currentIndex(), -1);
    QCOMPARE(ringDealMode->count(), 2);
    QCOMPARE(ringDealMode->currentIndex(), -1);
    QCOMPARE(fixture.child<QComboBox>(u"cbWaitDialTime"_s)->currentIndex(), 4);

    ScriptedDialogs dialogs;
    fixture.child<QPushButton>(u"cmdSystemSettingOk"_s)->click();
    QCOMPARE(fixture.settingsValue(u"SYS"_s, u"operErrCnt"_s), u"12"_s);
    QCOMPARE(fixture.settingsValue(u"SYS"_s, u"RingDealMode"_s), u"2"_s);
    QCOMPARE(fixture.settingsValue(u"SYS"_s, u"WaitDialTime"_s), u"4"_s);
    QCOMPARE(dialogs.messages().size(), 1);
    QCOMPARE(dialogs.messages().first().text, u"Saved"_s);
    QCOMPARE(dialogs.messages().first().icon, Dialogs::Icon::Information);
}

// The rows put both boxes at the edges of the accepted range, 0 to 31. A value of 31.5 is refused,
// so the fraction is not cut off before the comparison. 12abc passes and is stored unchanged,
// while surrounding blanks are removed. The last column is not read for refused rows.
void TestFrmMain::systemPageOk_data()
{
    QTest::addColumn<QString>("holdTime");
    QTest::addColumn<QString>("noAnsTime");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QString>("storedHoldTime");

    QTest::newRow("31 accepted") << u"31"_s << u"25"_s << true << u"31"_s;
    QTest::newRow("31.5 refused") << u"31.5"_s << u"25"_s << false << QString();
    QTest::newRow("32 refused in the second box") << u"10"_s << u"32"_s << false << QString();
    QTest::newRow("12abc stored as typed") << u"12abc"_s << u"25"_s << true << u"12abc"_s;
    QTest::newRow("blanks removed") << u"  8 "_s << u"25"_s << true << u"8"_s;
    QTest::newRow("0 accepted") << u"0"_s << u"25"_s << true << u"0"_s;
    QTest::newRow("-1 refused") << u"-1"_s << u"25"_s << false << QString();
    QTest::newRow("-1 refused in the second box") << u"10"_s << u"-1"_s << false << QString();
}

void TestFrmMain::systemPageOk()
{
    QFETCH(QString, holdTime);
    QFETCH(QString, noAnsTime);
    QFETCH(bool, stored);
    QFETCH(QString, storedHoldTime);
    EditorFixture fixture("[SYS]\r\nHoldTime=3\r\n");
    fixture.open();
    const QByteArray before = fixture.settingsBytes();

    // This choice is valid in every row. When a time is refused it must not reach the file either,
    // which the byte comparison below shows: OK stores the whole page or nothing.
    fixture.child<QComboBox>(u"cbFollowMe"_s)->setCurrentIndex(2);
    fixture.child<QLineEdit>(u"txtHoldTime"_s)->setText(holdTime);
    fixture.child<QLineEdit>(u"txtNoAnsTime"_s)->setText(noAnsTime);
    ScriptedDialogs dialogs;
    fixture.child<QPushButton>(u"cmdSystemSettingOk"_s)->click();

    QCOMPARE(dialogs.messages().size(), 1);
    if (stored) {
        QCOMPARE(fixture.settingsValue(u"SYS"_s, u"HoldTime"_s), storedHoldTime);
        QCOMPARE(fixture.settingsValue(u"SYS"_s, u"FollowMe"_s), u"2"_s);
        QCOMPARE(dialogs.messages().first().icon, Dialogs::Icon::Information);
    } else {
        QCOMPARE(fixture.settingsBytes(), before);
        QCOMPARE(dialogs.messages().first().text, u"Too long"_s);
        QCOMPARE(dialogs.messages().first().title, QString());
        QCOMPARE(dialogs.messages().first().icon, Dialogs::Icon::Critical);
        // The page keeps what was typed.
        QCOMPARE(fixture.child<QLineEdit>(u"txtHoldTime"_s)->text(), holdTime);
    }
}

// Follows one path box through the picker and the other through typing. An empty answer from the
// picker is a cancel and leaves the box alone. A picked folder is stored at once, a typed one when
// Return is pressed.
void TestFrmMain::folderPickerAndEnter()
{
    EditorFixture fixture(menuLibrary);
    fixture.open();
    auto* source = fixture.child<QLineEdit>(u"txtSrcPath"_s);
    auto* output = fixture.child<QLineEdit>(u"txtDesPath"_s);
    const QByteArray before = fixture.settingsBytes();

    ScriptedDialogs dialogs;
    dialogs.answerPickFolder(QString());
    fixture.child<QPushButton>(u"cmdFilePathSel_0"_s)->click();
    QCOMPARE(source->text(), fixture.path(u"lib/src"_s));
    // Typing without Enter stores nothing.
    QTest::keyClicks(output, u"/typed"_s);
    QCOMPARE(fixture.settingsBytes(), before);

    dialogs.answerPickFolder(u"/picked/source"_s);
    fixture.child<QPushButton>(u"cmdFilePathSel_0"_s)->click();
    QCOMPARE(source->text(), u"/picked/source"_s);
    QCOMPARE(fixture.settingsValue(u"FilePath"_s, u"src"_s), u"/picked/source"_s);
    QCOMPARE(dialogs.shown().first().kind, ScriptedDialogs::Kind::PickFolder);
    QCOMPARE(dialogs.shown().first().startFolder, QString());

    // This replaces the text left over from the typing above. The test creates neither this folder
    // nor the picked one, yet both are stored: entering a path does not require that the folder
    // exists.
    output->setText(u"/typed/output"_s);
    QTest::keyClick(output, Qt::Key_Return);
    QCOMPARE(fixture.settingsValue(u"FilePath"_s, u"des"_s), u"/typed/output"_s);
    QVERIFY(dialogs.unanswered().isEmpty());
}

// The added values are ones that a careless save would alter: an index outside its list, a number
// with a leading zero and a folder that does not exist. Browsing then covers roots and children of
// the three classes, by mouse and by keyboard, the edit menu and the second tab.
void TestFrmMain::openingAndBrowsingWritesNothing()
{
    EditorFixture fixture(menuLibrary + "[SYS]\r\noperErrCnt=12\r\nHoldTime=010\r\n"
                                        "[FilePath]\r\ndes=/gone\r\n");
    const QByteArray before = fixture.settingsBytes();
    fixture.open();
    auto* tree = fixture.child<QTreeWidget>(u"tvwMainMenu"_s);
    tree->expandAll();
    tree->setFocus();
    for (const QString& key : {u"1"_s, u"12"_s, u"1215"_s, u"2"_s, u"27"_s, u"3"_s, u"12"_s})
        fixture.clickNode(key);
    QTest::keyClick(tree, Qt::Key_Down);
    QTest::keyClick(tree, Qt::Key_Up);
    fixture.clickNode(u"12"_s, Qt::RightButton);
    // The open popup would take the next mouse input, so it is closed before the test goes on. The
    // add and delete tests do the same before they trigger an action.
    fixture.child<QMenu>(u"mnuEdit"_s)->hide();
    fixture.child<QTabWidget>(u"tbsSetting"_s)->setCurrentIndex(1);

    QCOMPARE(fixture.settingsBytes(), before);
}

void TestFrmMain::deliveredLibraryOpensWithoutWriting()
{
    TemporaryProgramFolder folder(ivr::test::ProgramData::Installed);
    ivr::Installation installation = folder.installation(u"Default"_s);
    const QByteArray delivered = folder.readFile(u"Default/config.ini"_s);
    QVERIFY(!delivered.isEmpty());
    QWidget mainWindow;
    FrmMain window(installation, &mainWindow);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(mainWindow.windowTitle().contains(u"(Ver:"_s + ivr::programVersion() + u") \\ "_s));
    auto* tree = window.findChild<QTreeWidget*>(u"tvwMainMenu"_s);
    QVERIFY(tree->topLevelItemCount() > 0);
    // The delivered tree may change, so no fixed count is used; the collection has to hold as many
    // entries as the tree has nodes.
    QCOMPARE(window.menuTree().collectionOrder().size(), window.menuTree().nodeCount());
    QCOMPARE(folder.readFile(u"Default/config.ini"_s), delivered);

    // Selecting may store a node's default choices once; selecting again stores nothing.
    tree->expandAll();
    // Clicks the nodes from top to bottom. The tree is expanded first, because a row hidden below
    // a collapsed parent has no rectangle to click.
    const auto selectAll = [tree] {
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            tree->scrollToItem(*it);
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                              tree->visualItemRect(*it).center());
        }
    };
    selectAll();
    const QByteArray afterFirstRound = folder.readFile(u"Default/config.ini"_s);
    selectAll();
    QCOMPARE(folder.readFile(u"Default/config.ini"_s), afterFirstRound);
}

void TestFrmMain::firstFocusLoadsFirstRoot()
{
    EditorFixture fixture(menuLibrary);
    fixture.open();
    auto* tree = fixture.child<QTreeWidget>(u"tvwMainMenu"_s);
    auto* pane = fixture.child<QGroupBox>(u"fraFile_0"_s);
    // No node has been clicked yet: the first focus alone has to select the first root and load
    // its pane.
    tree->setFocus();
    QTRY_VERIFY(tree->hasFocus());
    QCOMPARE(tree->currentItem(), fixture.item(u"1"_s));
    QCOMPARE(pane->title(), u"Day"_s);

    // Later focus changes do not reload the pane.
    fixture.child<QLineEdit>(u"txtHoldTime"_s)->setFocus();
    // The title serves as a marker. If the second focus reloaded the pane, the title would become
    // Day again and the last comparison would fail.
    pane->setTitle(u"unchanged"_s);
    tree->setFocus();
    QTRY_VERIFY(tree->hasFocus());
    QCOMPARE(pane->title(), u"unchanged"_s);
}

void TestFrmMain::keyboardSelectionLoadsThePane()
{
    EditorFixture fixture(menuLibrary);
    fixture.open();
    auto* tree = fixture.child<QTreeWidget>(u"tvwMainMenu"_s);
    tree->expandAll();
    fixture.clickNode(u"1"_s);
    auto* pane = fixture.child<QGroupBox>(u"fraFile_0"_s);
    QCOMPARE(pane->title(), u"Day"_s);

    // From root 1 the key moves to the next visible row, which is 11 because of the ascending
    // order. The pane's title is the path of labels from the root, joined by backslashes.
    QTest::keyClick(tree, Qt::Key_Down);
    QCOMPARE(tree->currentItem(), fixture.item(u"11"_s));
    QCOMPARE(pane->title(), u"Day\\Key #1"_s);
}

void TestFrmMain::pressWhoseReleaseWasTakenLoadsThePane()
{
    EditorFixture fixture(menuLibrary);
    fixture.open();
    auto* tree = fixture.child<QTreeWidget>(u"tvwMainMenu"_s);
    tree->expandAll();
    fixture.clickNode(u"1"_s);
    auto* pane = fixture.child<QGroupBox>(u"fraFile_0"_s);

    // What the tree sees when a modal message box, shown as the focus left a prompt box,
    // consumed the release: a press with no button held any more.
    const QPoint at = tree->visualItemRect(fixture.item(u"11"_s)).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, tree->viewport()->mapToGlobal(at),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // sendEvent() hands the press straight to the viewport and no release follows. The application
    // therefore reports no held button while the tree handles it, and the pane has to load on the
    // press alone.
    QApplication::sendEvent(tree->viewport(), &press);
    QCOMPARE(tree->currentItem(), fixture.item(u"11"_s));
    QCOMPARE(pane->title(), u"Day\\Key #1"_s);

    // A later key press must still load the pane, so the tree may not be left waiting for the
    // release that never came.
    QTest::keyClick(tree, Qt::Key_Up);
    QCOMPARE(pane->title(), u"Day"_s);
}

// Root 2 is of class 1 and root 3 of class 2. The expected paths end in the child's bare key, not
// in a Key # label as they do under the class 0 root.
void TestFrmMain::classOneAndTwoRootsDisableThePane_data()
{
    QTest::addColumn<QString>("root");
    QTest::addColumn<QString>("child");
    QTest::addColumn<QString>("childPath");

    QTest::newRow("class 1") << u"2"_s << u"27"_s << u"Fixed\\27"_s;
    QTest::newRow("class 2") << u"3"_s << u"30"_s << u"Sections\\30"_s;
}

void TestFrmMain::classOneAndTwoRootsDisableThePane()
{
    QFETCH(QString, root);
    QFETCH(QString, child);
    QFETCH(QString, childPath);
    EditorFixture fixture(menuLibrary);
    fixture.open();
    fixture.child<QTreeWidget>(u"tvwMainMenu"_s)->expandAll();
    auto* pane = fixture.child<QGroupBox>(u"fraFile_0"_s);

    // Starting from a node of class 0 shows the pane enabled first. Without this step, a pane that
    // was disabled from the beginning would pass the check on the root.
    fixture.clickNode(u"12"_s);
    QCOMPARE(pane->title(), u"Day\\Key #2"_s);
    QVERIFY(pane->isEnabled());

    fixture.clickNode(root);
    QVERIFY(!pane->isEnabled());

    fixture.clickNode(child);
    QVERIFY(pane->isEnabled());
    QCOMPARE(pane->title(), childPath);
}

// The menu needs two things at once: the clicked node is the selected one, and its root is of
// class 0. The third row breaks the first condition, the last two break the second.
void TestFrmMain::editMenuOnlyOnSelectedClassZeroNode_data()
{
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("rightClicked");
    QTest::addColumn<bool>("shown");

    QTest::newRow("selected node of class 0") << u"12"_s << u"12"_s << true;
    QTest::newRow("class-0 root") << u"1"_s << u"1"_s << true;
    QTest::newRow("another node") << u"12"_s << u"11"_s << false;
    QTest::newRow("class-1 root") << u"2"_s << u"2"_s << false;
    QTest::newRow("class-2 child") << u"30"_s << u"30"_s << false;
}

void TestFrmMain::editMenuOnlyOnSelectedClassZeroNode()
{
    QFETCH(QString, selected);
    QFETCH(QString, rightClicked);
    QFETCH(bool, shown);
    EditorFixture fixture(menuLibrary);
    fixture.open();
    auto* tree = fixture.child<QTreeWidget>(u"tvwMainMenu"_s);
    tree->expandAll();
    auto* menu = fixture.child<QMenu>(u"mnuEdit"_s);

    fixture.clickNode(selected);
    fixture.clickNode(rightClicked, Qt::RightButton);
    QCOMPARE(menu->isVisible(), shown);
    // The right button leaves the selection where it was.
    QCOMPARE(tree->currentItem(), fixture.item(selected));
    // Closes the popup before the fixture destroys the window; in the rows where no menu was shown
    // this does nothing.
    menu->hide();
}

void TestFrmMain::addUnderLayerLimit()
{
    EditorFixture fixture(menuLibrary);
    fixture.open();
    auto* tree = fixture.child<QTreeWidget>(u"tvwMainMenu"_s);
    tree->expandAll();
    ScriptedDialogs dialogs;

    // With layer1=3 a key under root 1 may grow to three digits by Add. Node 12 has two, so child
    // 125 is still allowed, whereas addRefusedAtLayerLimit() tries the same on 121.
    fixture.clickNode(u"12"_s);
    fixture.clickNode(u"12"_s, Qt::RightButton);
    fixture.child<QMenu>(u"mnuEdit"_s)->hide();
    dialogs.answerInput(u"5"_s);
    fixture.child<QAction>(u"mnuEdit_Add"_s)->trigger();

    QCOMPARE(dialogs.shown().size(), 1);
    QCOMPARE(dialogs.shown().first().kind, ScriptedDialogs::Kind::Input);
    QCOMPARE(dialogs.shown().first().text, u"Which key?"_s);
    QCOMPARE(dialogs.shown().first().title, u"New menu"_s);
    QCOMPARE(fixture.settingsValue(u"ListView"_s, u"12"_s), u"0,1,5"_s);
    QCOMPARE(childKeys(fixture.item(u"12"_s)), (QStringList{u"120"_s, u"121"_s, u"125"_s}));
    QCOMPARE(fixture.item(u"125"_s)->text(0), u"Key #5"_s);
    // The new menu is shown and selected, ready to be filled in.
    QCOMPARE(tree->currentItem(), fixture.item(u"125"_s));
    QVERIFY(fixture.item(u"12"_s)->isExpanded());

    // A cancelled box changes nothing.
    const QByteArray before = fixture.settingsBytes();
    // No right click comes before this second Add. If it acted on 125, which is selected now, the
    // layer limit would produce a message and the last check would fail; it still belongs to node
    // 12.
    dialogs.answerInput(std::nullopt);
    fixture.child<QAction>(u"mnuEdit_Add"_s)->trigger();
    QCOMPARE(fixture.settingsBytes(), before);
    QVERIFY(dialogs.messages().isEmpty());
}

void TestFrmMain::addRefusedAtLayerLimit()
{
    EditorFixture fixture(menuLibrary);
    fixture.open();
    fixture.child<QTreeWidget>(u"tvwMainMenu"_s)->expandAll();
    const QByteArray before = fixture.settingsBytes();
    ScriptedDialogs dialogs;

    // Node 121 already has the child 1215 from the file, which is below the limit. The limit thus
    // stops Add without keeping deeper nodes of an existing library from being loaded.
    fixture.clickNode(u"121"_s);
    fixture.clickNode(u"121"_s, Qt::RightButton);
    fixture.child<QMenu>(u"mnuEdit"_s)->hide();
    fixture.child<QAction>(u"mnuEdit_Add"_s)->trigger();

    // The one box shown is the message: the refusal comes before the user is asked for a key.
    QCOMPARE(dialogs.shown().size(), 1);
    QCOMPARE(dialogs.messages().first().text, u"Limit:3"_s);
    QCOMPARE(dialogs.messages().first().icon, Dialogs::Icon::Critical);
    QCOMPARE(fixture.settingsBytes(), before);
}

// Node 1 has the children 1 and 2, so the answer 1 is a duplicate. 12 and -3 are numbers but not
// single keys. The last row shows that blanks around a valid digit are ignored.
void TestFrmMain::addAnswers_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("added"); // the new child's key, or "" when refused

    QTest::newRow("existing digit") << u"1"_s << QString();
    QTest::newRow("two digits") << u"12"_s << QString();
    QTest::newRow("negative") << u"-3"_s << QString();
    QTest::newRow("no number") << u"abc"_s << QString();
    QTest::newRow("7") << u"7"_s << u"17"_s;
    QTest::newRow("7 with blanks") << u" 7 "_s << u"17"_s;
}

// Add takes one key a caller can dial, 0 to 9; anything else gets message 2011, writes nothing
// and asks again with what was typed.
void TestFrmMain::addAnswers()
{
    QFETCH(QString, answer);
    QFETCH(QString, added);
    EditorFixture fixture(menuLibrary);
    fixture.open();
    const QByteArray before = fixture.settingsBytes();
    ScriptedDialogs dialogs;

    fixture.clickNode(u"1"_s);
    fixture.clickNode(u"1"_s, Qt::RightButton);
    fixture.child<QMenu>(u"mnuEdit"_s)->hide();
    dialogs.answerInput(answer);
    // A refused answer makes the input box open again, and the queued cancel ends that second
    // round. An accepted answer asks once, so nothing more is queued for it.
    if (added.isEmpty())
        dialogs.answerInput(std::nullopt);
    fixture.child<QAction>(u"mnuEdit_Add"_s)->trigger();

    if (!added.isEmpty()) {
        QVERIFY(dialogs.messages().isEmpty());
        // The new digit is appended to the list as stored; the file keeps its 2,1 order although
        // the tree sorts its children.
        QCOMPARE(fixture.settingsValue(u"ListView"_s, u"1"_s), u"2,1,7"_s);
        QVERIFY(fixture.item(added));
        return;
    }
    QCOMPARE(dialogs.messages().size(), 1);
    QCOMPARE(dialogs.messages().first().text, u"Add failed"_s);
    QCOMPARE(dialogs.messages().first().title, u"Add menu"_s);
    QCOMPARE(dialogs.messages().first().icon, Dialogs::Icon::Critical);
    // Three boxes in order: the input, the message and the input again. The second input starts
    // with the refused text, unchanged, so the user can correct it.
    QCOMPARE(dialogs.shown().size(), 3);
    QCOMPARE(dialogs.shown().last().kind, ScriptedDialogs::Kind::Input);
    QCOMPARE(dialogs.shown().last().defaultText, answer);
    QCOMPARE(dialogs.pendingAnswers(), 0);
    QCOMPARE(fixture.settingsBytes(), before);
    QCOMPARE(fixture.item(u"1"_s)->childCount(), 2);
}

// Reopened, a list cut at the value limit would lose children: the Add that would pass it is
// refused with its own message before anything is written.
void TestFrmMain::addRefusedWhenTheListIsFull()
{
    // The list is 2 + 125 * 2 = 252 characters long. Adding ,5 makes 254, which is accepted;
    // adding ,6 would make 256, which is refused. The repeated 2 stands for a single child, so the
    // tree has two children before the first Add and three after it.
    QByteArray list = "10";
    for (int n = 0; n < 125; ++n)
        list += ",2";
    EditorFixture fixture(
        "[ListView]\r\nroot=1\r\nroot1=4301\r\nclass1=0\r\nlayer1=3\r\n1=" + list + "\r\n");
    fixture.open();
    ScriptedDialogs dialogs;
    fixture.clickNode(u"1"_s);
    fixture.clickNode(u"1"_s, Qt::RightButton);
    fixture.child<QMenu>(u"mnuEdit"_s)->hide();
    dialogs.answerInput(u"5"_s);
    fixture.child<QAction>(u"mnuEdit_Add"_s)->trigger();
    QVERIFY(dialogs.messages().isEmpty());
    QCOMPARE(fixture.item(u"1"_s)->childCount(), 3);

    const QByteArray full = fixture.settingsBytes();
    dialogs.answerInput(u"6"_s);
    // Add acts again on node 1, for which the menu was opened, although the first Add selected the
    // new node. On that new node, whose own list is empty, 6 would have been accepted.
    fixture.child<QAction>(u"mnuEdit_Add"_s)->trigger();
    QCOMPARE(dialogs.messages().size(), 1);
    QCOMPARE(dialogs.messages().first().text, u"List full"_s);
    QCOMPARE(dialogs.messages().first().icon, Dialogs::Icon::Critical);
    QCOMPARE(fixture.settingsBytes(), full);
    QCOMPARE(fixture.item(u"1"_s)->childCount(), 3);
    QVERIFY(!fixture.item(u"16"_s));
}

void TestFrmMain::deleteSubtree()
{
    EditorFixture fixture(menuLibrary);
    FrmMain& window = fixture.open();
    fixture.child<QTreeWidget>(u"tvwMainMenu"_s)->expandAll();
    ScriptedDialogs dialogs;

    fixture.clickNode(u"12"_s);
    fixture.clickNode(u"12"_s, Qt::RightButton);
    fixture.child<QMenu>(u"mnuEdit"_s)->hide();
    dialogs.answerChoice(0); // a menu with menus under it is deleted only on Yes
    fixture.child<QAction>(u"mnuEdit_Del"_s)->trigger();

    QCOMPARE(dialogs.questions().size(), 1);
    QVERIFY(dialogs.messages().isEmpty());
    // The parent's list 2,1 loses only the 2. The lists of 12 and 121 are left as empty values,
    // not removed, while 120, which had no list, gets none. The recording name stored for 12 stays
    // in the file.
    QCOMPARE(fixture.settingsValue(u"ListView"_s, u"1"_s), u"1"_s);
    QCOMPARE(fixture.settingsValue(u"ListView"_s, u"12"_s), QString());
    QCOMPARE(fixture.settingsValue(u"ListView"_s, u"121"_s), QString());
    QCOMPARE(fixture.settingsValue(u"ListView"_s, u"120"_s), u"<missing>"_s);
    QCOMPARE(fixture.settingsValue(u"FileName"_s, u"12"_s), u"old.mp3"_s);
    QCOMPARE(fixture.item(u"12"_s), nullptr);
    QCOMPARE(fixture.item(u"1215"_s), nullptr);
    QCOMPARE(childKeys(fixture.item(u"1"_s)), QStringList{u"11"_s});
    // The collection behind the tree has to drop the deeper nodes as well, not just the node that
    // was deleted.
    QVERIFY(!window.menuTree().collectionOrder().contains(u"121"_s));
    // The pane follows the selection, which moved to the parent.
    QCOMPARE(fixture.child<QGroupBox>(u"fraFile_0"_s)->title(), u"Day"_s);
}

void TestFrmMain::deleteRootRefused()
{
    EditorFixture fixture(menuLibrary);
    fixture.open();
    const QByteArray before = fixture.settingsBytes();
    ScriptedDialogs dialogs;

    // Root 1 is of class 0, so the edit menu is open to it; the refusal has to come from Delete
    // itself.
    fixture.clickNode(u"1"_s);
    fixture.clickNode(u"1"_s, Qt::RightButton);
    fixture.child<QMenu>(u"mnuEdit"_s)->hide();
    fixture.child<QAction>(u"mnuEdit_Del"_s)->trigger();

    QCOMPARE(dialogs.messages().size(), 1);
    QCOMPARE(dialogs.messages().first().text, u"No root delete"_s);
    QCOMPARE(fixture.settingsBytes(), before);
    QVERIFY(fixture.item(u"1"_s));
}

void TestFrmMain::deleteTheFileDoesNotTakeIsReported()
{
    EditorFixture fixture(menuLibrary);
    FrmMain& window = fixture.open();
    fixture.child<QTreeWidget>(u"tvwMainMenu"_s)->expandAll();
    ScriptedDialogs dialogs;
    fixture.clickNode(u"12"_s);
    const QString settings = fixture.path(u"lib/config.ini"_s);
    // A folder now stands where the file was, so writing the settings fails whatever rights the
    // test runs with. The node was selected beforehand, while the file could still be read.
    QVERIFY(QFile::rename(settings, settings + u".kept"_s));
    QVERIFY(QDir().mkdir(settings));

    dialogs.answerChoice(0);
    fixture.child<QAction>(u"mnuEdit_Del"_s)->trigger();

    QCOMPARE(dialogs.messages().size(), 1);
    QCOMPARE(dialogs.messages().first().icon, Dialogs::Icon::Critical);
    QCOMPARE(dialogs.messages().first().text, fixture.item(u"12"_s)->text(0) + u" not deleted"_s);
    // After the failed write the subtree and the collection are complete, and the undo stack is
    // empty: a delete that did not happen must not be offered for undo.
    QVERIFY(fixture.item(u"1215"_s));
    QVERIFY(window.menuTree().collectionOrder().contains(u"121"_s));
    QCOMPARE(window.undoStack()->count(), 0);
}

// The row without a model uses a null array, which the test turns into a library that has no
// PbxType section at all, unlike one with jx=0.
void TestFrmMain::otherParametersOnlyForModelTwo_data()
{
    QTest::addColumn<QByteArray>("jx");
    QTest::addColumn<bool>("offered");

    QTest::newRow("model 2") << QByteArray("2") << true;
    QTest::newRow("model 0") << QByteArray("0") << false;
    QTest::newRow("missing model") << QByteArray() << false;
}

void TestFrmMain::otherParametersOnlyForModelTwo()
{
    QFETCH(QByteArray, jx);
    QFETCH(bool, offered);
    EditorFixture fixture(jx.isNull() ? QByteArray("[ListView]\r\n")
                                      : "[PbxType]\r\njx=" + jx + "\r\n");
    fixture.open();
    fixture.child<QTabWidget>(u"tbsSetting"_s)->setCurrentIndex(1);
    QCOMPARE(fixture.child<QPushButton>(u"cmdOherPara"_s)->isVisible(), offered);
    if (!offered)
        return;
    // The boxes show the extensions, not what the language file says for the digits.
    fixture.child<QPushButton>(u"cmdOherPara"_s)->click();
    // Box n of a row belongs to extension n + 1, so index 2 reads 3. Looked up in the language
    // file, the caption would have been three.
    QCOMPARE(fixture.child<QCheckBox>(u"chkringExt8_2"_s)->text(), u"3"_s);
}

// Each row of eight boxes is one byte written as two hex digits, with box n as bit n. Rows 5 to 8
// of the ringing boxes are the night rows: coRingExt13 appears in row 8, as coRingExt00 would in
// row 1. Bytes the file lacks have defaults, and OK stores those too.
void TestFrmMain::otherParametersLoadAndStoreHex()
{
    EditorFixture fixture("[PbxType]\r\njx=2\r\n[SYS]\r\nextGroup1=A0\r\ncoRingExt13=80\r\n");
    fixture.open();
    fixture.child<QTabWidget>(u"tbsSetting"_s)->setCurrentIndex(1);
    fixture.child<QPushButton>(u"cmdOherPara"_s)->click();
    auto* page = fixture.child<QWidget>(u"picOptherPara"_s);
    QVERIFY(page->isVisible());
    QVERIFY(!fixture.child<QWidget>(u"tvwMainMenu"_s)->isVisible());
    QVERIFY(fixture.child<QRadioButton>(u"optdayNight_0"_s)->isChecked());
    QVERIFY(fixture.child<QWidget>(u"fraOtherPara_ringExt_n_0"_s)->isVisible());
    QVERIFY(!fixture.child<QWidget>(u"fraOtherPara_ringExt_n_4"_s)->isVisible());

    // Writes a row as text with box 0 on the left, so the bits read in the reverse of their usual
    // order.
    const auto ticked = [&fixture](const QString& prefix) {
        QString bits;
        for (int n = 0; n < 8; ++n)
            bits +=
                fixture.child<QCheckBox>(u"%1_%2"_s.arg(prefix).arg(n))->isChecked() ? u'1' : u'0';
        return bits;
    };
    // extGroup0 is not in the file and defaults to 03, bits 0 and 1. extGroup1=A0 has bits 5 and
    // 7, and 80 has bit 7 alone.
    QCOMPARE(ticked(u"chkextGroup1"_s), u"11000000"_s);
    QCOMPARE(ticked(u"chkextGroup2"_s), u"00000101"_s);
    QCOMPARE(ticked(u"chkringExt8"_s), u"00000001"_s);

    fixture.child<QRadioButton>(u"optdayNight_1"_s)->click();
    QVERIFY(!fixture.child<QWidget>(u"fraOtherPara_ringExt_n_0"_s)->isVisible());
    QVERIFY(fixture.child<QWidget>(u"fraOtherPara_ringExt_n_4"_s)->isVisible());
    // The group rows belong to both views; the day and night buttons switch only the ringing rows.
    QVERIFY(fixture.child<QWidget>(u"fraOtherPara_extGroup_n_1"_s)->isVisible());

    // Boxes 0, 2 and 7 give 1 + 4 + 128 = 133, which is 85 in hex.
    for (int n = 0; n < 8; ++n)
        fixture.child<QCheckBox>(u"chkextGroup1_%1"_s.arg(n))
            ->setChecked(n == 0 || n == 2 || n == 7);
    ScriptedDialogs dialogs;
    fixture.child<QPushButton>(u"cmdOtherParaOk"_s)->click();
    QCOMPARE(fixture.settingsValue(u"SYS"_s, u"extGroup0"_s), u"85"_s);
    QCOMPARE(fixture.settingsValue(u"SYS"_s, u"extGroup1"_s), u"A0"_s);
    QCOMPARE(fixture.settingsValue(u"SYS"_s, u"coRingExt00"_s), u"03"_s);
    QCOMPARE(fixture.settingsValue(u"SYS"_s, u"coRingExt13"_s), u"80"_s);
    QCOMPARE(dialogs.messages().size(), 1);
    QCOMPARE(dialogs.messages().first().text, u"Saved"_s);
}

void TestFrmMain::setAllAndReturnDiscards()
{
    // The stored 00 means the row starts clear, so the ticks seen below can only come from the box
    // that sets the row.
    EditorFixture fixture("[PbxType]\r\njx=2\r\n[SYS]\r\ncoRingExt02=00\r\n");
    fixture.open();
    fixture.child<QTabWidget>(u"tbsSetting"_s)->setCurrentIndex(1);
    fixture.child<QPushButton>(u"cmdOherPara"_s)->click();
    const QByteArray before = fixture.settingsBytes();

    // chkextGroup5_edit sets the day row of outside line 3.
    auto* setAll = fixture.child<QCheckBox>(u"chkextGroup5_edit"_s);
    setAll->click();
    for (int n = 0; n < 8; ++n)
        QVERIFY(fixture.child<QCheckBox>(u"chkringExt3_%1"_s.arg(n))->isChecked());
    // The row below must stay as it was: the box acts on one row only.
    QVERIFY(!fixture.child<QCheckBox>(u"chkringExt4_2"_s)->isChecked());
    // Leaves the page in the night view, so that opening it again shows the return to the day
    // view.
    fixture.child<QRadioButton>(u"optdayNight_1"_s)->click();

    fixture.child<QPushButton>(u"cmdReturn"_s)->click();
    QVERIFY(!fixture.child<QWidget>(u"picOptherPara"_s)->isVisible());
    QVERIFY(fixture.child<QWidget>(u"tvwMainMenu"_s)->isVisible());
    QCOMPARE(fixture.settingsBytes(), before);

    // Opened again: the stored values and the day view.
    fixture.child<QPushButton>(u"cmdOherPara"_s)->click();
    QVERIFY(!fixture.child<QCheckBox>(u"chkringExt3_0"_s)->isChecked());
    QVERIFY(fixture.child<QRadioButton>(u"optdayNight_0"_s)->isChecked());
    QVERIFY(fixture.child<QWidget>(u"fraOtherPara_ringExt_n_2"_s)->isVisible());

    // The set-all box kept its tick while the page was closed, although the row went back to the
    // stored 00. The first click therefore clears and the second ticks, giving eight set bits, FF;
    // the single click after OK clears the row to 00.
    setAll->click(); // now clear: the row clears
    setAll->click(); // ticked again
    ScriptedDialogs dialogs;
    fixture.child<QPushButton>(u"cmdOtherParaOk"_s)->click();
    QCOMPARE(fixture.settingsValue(u"SYS"_s, u"coRingExt02"_s), u"FF"_s);
    setAll->click();
    fixture.child<QPushButton>(u"cmdOtherParaOk"_s)->click();
    QCOMPARE(fixture.settingsValue(u"SYS"_s, u"coRingExt02"_s), u"00"_s);
}

// The rows of the other-parameters page work from its first opening as the rest of the window
// does: localised, in the Tab order where the page stands (after what comes before the editor,
// before OK), their ticks unsaved changes at once, and the same rows showing what is stored
// when the page opens again.
void TestFrmMain::otherParametersRowsWorkFromTheFirstOpening()
{
    QWidget host;
    auto* layout = new QHBoxLayout(&host);
    auto* before = new QLineEdit(&host);
    before->setObjectName(u"before"_s);
    layout->addWidget(before);
    // Declared after host, so the fixture deletes the editor before host is destroyed and would
    // delete it as its child.
    EditorFixture fixture("[PbxType]\r\njx=2\r\n[SYS]\r\nextGroup1=A0\r\n");
    FrmMain& window = fixture.openIn(host);
    layout->addWidget(&window);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    // Counts the changes between saved and unsaved: one signal when a box is ticked, a second when
    // Return discards the tick.
    QSignalSpy marker(&window, &ivr::EditorWindow::unsavedChangesChanged);
    fixture.child<QTabWidget>(u"tbsSetting"_s)->setCurrentIndex(1);
    fixture.child<QPushButton>(u"cmdOherPara"_s)->click();

    QCOMPARE(fixture.child<QGroupBox>(u"fraOtherPara_extGroup"_s)->title(), u"Groups"_s);
    QCOMPARE(fixture.child<QCheckBox>(u"chkextGroup3_edit"_s)->text(), u"All"_s);
    QCOMPARE(fixture.child<QRadioButton>(u"optdayNight_1"_s)->text(), u"Night"_s);

    host.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&host));
    before->setFocus();
    QStringList walk;
    // Follows Tab and records the control that has the focus. The walk ends when no widget has it
    // or a name comes up twice, which is when the chain has gone round.
    for (QWidget* focused = before; focused && !walk.contains(focused->objectName());
         focused = QApplication::focusWidget()) {
        walk << focused->objectName();
        QTest::keyClick(focused, Qt::Key_Tab);
    }
    QStringList rows;
    // Builds the expected names for six rows: two of groups, then ringing rows 1 to 4. Row 2 gives
    // chkringExt1_0 to chkringExt1_7 followed by chkextGroup3_edit. That makes 6 * 9 = 54 names;
    // the night rows are hidden, and Tab passes over them.
    for (int row = 0; row < 6; ++row) {
        for (int position = 0; position < 8; ++position) {
            rows << (row < 2 ? u"chkextGroup%1_%2"_s.arg(row + 1)
                             : u"chkringExt%1_%2"_s.arg(row - 1))
                        .arg(position);
        }
        rows << u"chkextGroup%1_edit"_s.arg(row + 1);
    }
    // One radio button is expected, not two: Tab stops at the checked button of an exclusive
    // group.
    const QStringList expected =
        QStringList{u"before"_s} + rows +
        QStringList{u"optdayNight_0"_s, u"cmdOtherParaOk"_s, u"cmdReturn"_s};
    // The walk may go on to other controls after Return, so only its beginning is compared.
    QCOMPARE(walk.mid(0, expected.size()), expected);

    // The stored A0 has bit 0 clear, so this click ticks the box and makes a real change. Bit 7 is
    // set, which is why box 7 must be ticked when the page opens again.
    fixture.child<QCheckBox>(u"chkextGroup2_0"_s)->click();
    QVERIFY(window.hasUnsavedChanges());
    QCOMPARE(marker.size(), 1);
    fixture.child<QPushButton>(u"cmdReturn"_s)->click();
    QVERIFY(!window.hasUnsavedChanges());
    QCOMPARE(marker.size(), 2);

    fixture.child<QPushButton>(u"cmdOherPara"_s)->click();
    // Exactly one control of this name shows that the second opening did not add another set of
    // rows.
    QCOMPARE(window.findChildren<QCheckBox*>(u"chkextGroup2_0"_s).size(), 1);
    QVERIFY(!fixture.child<QCheckBox>(u"chkextGroup2_0"_s)->isChecked());
    QVERIFY(fixture.child<QCheckBox>(u"chkextGroup2_7"_s)->isChecked());
}

void TestFrmMain::exitClosesTheMainWindow()
{
    EditorFixture fixture(menuLibrary);
    fixture.open();
    // The main window is a separate widget, not a parent of the editor, so it has to be shown
    // before its closing can be seen.
    fixture.mainWindow().show();
    QVERIFY(fixture.mainWindow().isVisible());
    fixture.child<QPushButton>(u"cmdExit"_s)->click();
    QVERIFY(!fixture.mainWindow().isVisible());
}

// Under code page 1252 a Chinese character cannot be stored: the message names it, nothing of
// the page is stored, and the box shows the stored value again.
void TestFrmMain::systemPageTextTheFileCannotHold()
{
    EditorFixture fixture("[SYS]\r\nHoldTime=3\r\n");
    fixture.open();
    const QByteArray before = fixture.settingsBytes();
    // A valid change beside the one that cannot be stored; the file must not receive it either.
    fixture.child<QComboBox>(u"cbFollowMe"_s)->setCurrentIndex(2);
    fixture.child<QLineEdit>(u"txtHoldTime"_s)->setText(u"12秒"_s);
    ScriptedDialogs dialogs;
    fixture.child<QPushButton>(u"cmdSystemSettingOk"_s)->click();

    QCOMPARE(dialogs.messages().size(), 1);
    QCOMPARE(dialogs.messages().first().text, u"No place for 秒 of 12秒\nOld value kept"_s);
    QCOMPARE(dialogs.messages().first().icon, Dialogs::Icon::Critical);
    QCOMPARE(fixture.settingsBytes(), before);
    // This differs from a time that is out of range: there the typed text stays in the box, here
    // the stored 3 comes back.
    QCOMPARE(fixture.child<QLineEdit>(u"txtHoldTime"_s)->text(), u"3"_s);
}

// The picker and Return both end in the same refusal. Each gives its own message, puts the path
// shown before back into the box and leaves the file alone.
void TestFrmMain::folderTheFileCannotHold()
{
    EditorFixture fixture(menuLibrary);
    fixture.open();
    auto* source = fixture.child<QLineEdit>(u"txtSrcPath"_s);
    const QString shown = source->text();
    const QByteArray before = fixture.settingsBytes();
    ScriptedDialogs dialogs;

    dialogs.answerPickFolder(u"/picked/语音"_s);
    fixture.child<QPushButton>(u"cmdFilePathSel_0"_s)->click();
    QCOMPARE(dialogs.messages().size(), 1);
    // The message names just the two characters that have no place in the file, then the whole
    // path, and text 3003 follows on a line of its own.
    QCOMPARE(dialogs.messages().first().text,
             u"No place for 语音 of /picked/语音\nOld value kept"_s);
    QCOMPARE(source->text(), shown);

    source->setText(u"/typed/语音"_s);
    QTest::keyClick(source, Qt::Key_Return);
    QCOMPARE(dialogs.messages().size(), 2);
    QCOMPARE(source->text(), shown);
    QCOMPARE(fixture.settingsBytes(), before);
}

// The second and third key-operation lists number extensions and groups up to the limits the
// system page read from the library.
void TestFrmMain::keyListsNumberUpToTheSystemLimits()
{
    EditorFixture fixture("[SYS]\r\nextMaxNum=3\r\ngroupMaxNum=2\r\n"
                          "[ListView]\r\nroot=1\r\nroot1=4301\r\nclass1=0\r\nlayer1=3\r\n"
                          "code1=E\r\n1=2\r\n"
                          "[Oper]\r\nE=4101\r\nE1=%%%4108,%%%4113\r\nE1%=%%%4113\r\n");
    fixture.open();
    fixture.child<QTreeWidget>(u"tvwMainMenu"_s)->expandAll();
    fixture.clickNode(u"12"_s);
    // Choosing the first operation fills the second and third lists from the entries E1 and E1%.
    fixture.child<QComboBox>(u"cbOper_0"_s)->setCurrentIndex(0);
    auto* second = fixture.child<QComboBox>(u"cbOper_1"_s);
    auto* third = fixture.child<QComboBox>(u"cbOper_2"_s);
    // The first marker of E1 expands to 1, 2, 3 for extMaxNum=3 and the second to 1, 2 for
    // groupMaxNum=2. That gives five items, with 3 at index 2 and the last 2 at index 4. The third
    // list has the group marker alone and so two items.
    QCOMPARE(second->count(), 3 + 2);
    QCOMPARE(second->itemText(2), u"3"_s);
    QCOMPARE(second->itemText(4), u"2"_s);
    QCOMPARE(third->count(), 2);
}

// Creates the QApplication the widgets need and runs the test slots. The generated moc code is
// included below because the class with Q_OBJECT is declared in a source file, not in a header.
QTEST_MAIN(TestFrmMain)
#include "tst_frmmain.moc"
