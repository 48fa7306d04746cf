/*
 * Drives a node pane through its own boxes, lists and buttons against a small library in a
 * temporary folder, then checks what the controls show, what the library's config.ini holds and
 * which commands reached the player. The tests build a PaneFixture, select a node by its key and
 * then type, click or send focus events. Scripted dialogs record what the pane says and give the
 * answers, which must be queued before the action that asks for them. Page 0 is the base prompt,
 * stored in [FileName], and page 1 the no-dial prompt, stored in [NoDial], both under the same
 * node key.
 */
#include "audio/promptaudio.h"
#include "audio/promptconversion.h"
#include "settings/filestamp.h"
#include "support/audiofiles.h"
#include "support/programfolder.h"
#include "support/ui/scripteddialogs.h"
#include "support/ui/scriptedplayer.h"
#include "ui/nodepane.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

using namespace Qt::Literals::StringLiterals;
using ivr::Dialogs;
using ivr::NodePane;
using ivr::PromptPlayer;
using ivr::test::ScriptedDialogs;
using ivr::test::ScriptedPlayer;

namespace {

// Captions and messages by number; the [Oper] and [Tips] sections of the library below refer to
// the same numbers, so E=4101 is listed as "Transfer". In 3000, %1 becomes the file name and %3
// just the characters that cannot be stored. Changing a text here means changing the comparisons
// in the tests.
const QByteArray englishTexts = "[frmMain]\r\n"
                                "1000=Voice file:\r\n1014=Key operation\r\n1015=Play\r\n"
                                "1016=Stop\r\n1017=No-dial handling\r\n1018=Basic settings\r\n"
                                "1019=Enabled\r\n"
                                "2005=Not in the source folder: %1\r\n"
                                "4101=Transfer\r\n4108=Ext\r\n4109=Announce\r\n4121=At once\r\n"
                                "4122=After goodbye\r\n4201=Code A\r\n4202=Code B\r\n"
                                "4190=Tip of node 12\r\n"
                                "6040=Nothing chosen\r\n"
                                "6033=Cannot play %1\r\n6034=No sound device for %1\r\n"
                                "[public]\r\n"
                                "3000=No place for %3 of %1\r\n3003=Old value kept\r\n"
                                "3004=Copy %1 as:\r\n3005=Copy prompt\r\n"
                                "3006=Taken: %1\r\n3007=Unusable: %1\r\n"
                                "[frmConvert]\r\n1004=Sound\r\n"
                                "2007=Encoding SampleRate=%1, BitRate=%2 of %3 refused: %4\r\n";

// Root 1 (class 0) offers no-dial handling; node 12 has a prompt and chose N with no-dial on,
// node 11 has nothing stored yet. Root 2 is of class 1.
const QByteArray library = "[ListView]\r\n"
                           "root=1,2\r\ncodeNoDial=A,B\r\n"
                           "class1=0\r\nnoDial1=1\r\ncode1=E,N\r\n1=1,2\r\n"
                           "class2=1\r\ncode2=E\r\n2=1\r\n"
                           "[Oper]\r\n"
                           "A=4201\r\nB=4202\r\nE=4101\r\nN=4109\r\n"
                           "E1=4101,%%%4108\r\n"
                           "B1=4121,4122\r\n"
                           "[Tips]\r\n12=4190\r\n"
                           "[FileName]\r\n"
                           "12=Old.mp3\r\n12_c0=N\r\n12_NoDial=1\r\n"
                           "[NoDial]\r\n"
                           "12=Busy.mp3\r\n12_c0=B\r\n12_c1=1\r\n";

// A library "Lib" whose source folder holds Welcome.mp3, Old.mp3 and Busy.mp3, and the node
// pane on it with a scripted player and scripted dialogs.
class PaneFixture
{
public:
    // The files are written before the installation and the pane are made, so both find a complete
    // library from the start.
    PaneFixture()
    {
        m_folder.writeFile(u"config/english.lng"_s, englishTexts);
        m_folder.writeFile(u"Lib/config.ini"_s, library);
        // Each file contains its own name after "ID3 ", so that a test can tell by the contents
        // whether a file was kept or replaced: Old.mp3 holds "ID3 Old.mp3".
        for (const QString& name : {u"Welcome.mp3"_s, u"Old.mp3"_s, u"Busy.mp3"_s, u"欢迎词.mp3"_s})
            m_folder.writeFile(u"Lib/src/"_s + name, "ID3 " + name.toLatin1());
        m_folder.writeFile(u"outside.mp3"_s, "ID3 outside");
        m_folder.writeFile(u"问候.mp3"_s, "ID3 greeting");
        m_installation = m_folder.installation(u"Lib"_s);
        // Handed to the pane below. The fixture keeps a plain pointer to script the player and
        // read its commands, and does not delete it.
        m_player = new ScriptedPlayer;
        // The pane gets a function, not a path: it reads m_sourceFolder at the time of the call.
        // That is why the member can be filled after the pane is built, and why setSourceFolder
        // works on a pane already in use. The function holds the fixture's address, so the fixture
        // must stay where it is.
        m_pane = std::make_unique<NodePane>(
            m_installation, [this] { return m_sourceFolder; }, nullptr, m_player);
        m_sourceFolder = m_folder.filePath(u"Lib/src"_s);
        // With these limits the entry %%%4108 of the library's E1 line becomes Ext1, Ext2 and
        // Ext3, which the test of the lists expects.
        m_pane->setExtensionLimits(3, 2);
        m_pane->FillNoDialCodes();
        m_pane->show();
    }

    NodePane& pane() { return *m_pane; }
    ScriptedPlayer& player() { return *m_player; }
    ScriptedDialogs& dialogs() { return m_dialogs; }
    QString sourceFolder() const { return m_sourceFolder; }
    void setSourceFolder(const QString& folder) { m_sourceFolder = folder; }
    QString filePath(const QString& relative) const { return m_folder.filePath(relative); }

    // Finds a control by type and object name. A name that does not exist, or exists with another
    // type, ends the program at once with the name in the message, so callers use the result
    // without checking it.
    template <typename T> T* child(const QString& name) const
    {
        T* found = m_pane->findChild<T*>(name);
        if (!found)
            qFatal("no control %s", qPrintable(name));
        return found;
    }
    // The page number is the suffix of the object name: page 1 is txtFileName_1.
    QLineEdit* box(int page) const
    {
        return child<QLineEdit>(u"txtFileName_"_s + QString::number(page));
    }
    QPushButton* playButton(int page) const
    {
        return child<QPushButton>(u"cmdPlay_"_s + QString::number(page));
    }
    QComboBox* list(const QString& name) const { return child<QComboBox>(name); }

    // Keys of one character count as roots here: "2" is passed as a root, "12" as a node below
    // one. The second argument is the path that the pane shows as the title of its frame.
    void selectNode(const QString& key, int rootClass = 0)
    {
        m_pane->selectNode(key, u"Root\\"_s + key, rootClass, key.size() == 1);
    }

    // The user types into a box and moves the focus elsewhere in the window.
    void type(int page, const QString& text)
    {
        // Setting the text only makes the name pending; it is the focus event that makes the pane
        // look it up and store it.
        box(page)->setText(text);
        leave(page, Qt::TabFocusReason);
    }
    // Sends the event straight to the box without moving the real focus. The test can so choose
    // the reason, which decides whether the pane stores, and needs no active window. sendEvent
    // returns after the event is handled, so an event on the stack is enough.
    void leave(int page, Qt::FocusReason reason)
    {
        QFocusEvent focusOut(QEvent::FocusOut, reason);
        QCoreApplication::sendEvent(box(page), &focusOut);
    }
    void doubleClick(int page) { QTest::mouseDClick(box(page), Qt::LeftButton); }

    // Reads through a new Settings object, not through anything the pane holds. The default tells
    // a key that is absent from one stored as empty text, as a cleared prompt is.
    QString stored(const QString& section, const QString& key) const
    {
        ivr::Settings settings(m_installation);
        return settings.ReadLibraryValue(section, key, u"<missing>"_s);
    }
    // Equal stamps before and after an action are how the tests show that the library's file was
    // not written.
    std::optional<ivr::FileStamp> stamp() const
    {
        return ivr::FileStamp::of(m_folder.filePath(u"Lib/config.ini"_s));
    }
    QStringList captions() const { return {playButton(0)->text(), playButton(1)->text()}; }

private:
    // Members are destroyed from the last to the first: the pane goes before the source folder
    // text its function reads, and before the installation, the temporary folder and the dialogs.
    // Keep m_pane last.
    ScriptedDialogs m_dialogs;
    ivr::test::TemporaryProgramFolder m_folder;
    ivr::Installation m_installation;
    QString m_sourceFolder;
    ScriptedPlayer* m_player = nullptr;
    std::unique_ptr<NodePane> m_pane;
};

// Both pages' buttons change together, so the tests compare the pair and not just the button that
// was clicked.
const QStringList idle{u"Play"_s, u"Play"_s};
const QStringList playing{u"Stop"_s, u"Stop"_s};

QStringList items(const QComboBox* list)
{
    QStringList result;
    for (int i = 0; i < list->count(); ++i)
        result.append(list->itemText(i));
    return result;
}

} // namespace

// The slots do not depend on one another: what one stores is gone with its fixture, so they can
// run singly or in any order.
class TestNodePane : public QObject
{
    Q_OBJECT

private slots:
    // Node 12 has a value stored for everything the pane shows, so each control can be checked
    // against one line of the library.
    void selectingANodeLoadsThePane()
    {
        PaneFixture fixture;
        fixture.selectNode(u"12"_s);
        QCOMPARE(fixture.child<QGroupBox>(u"fraFile_0"_s)->title(), u"Root\\12"_s);
        QCOMPARE(fixture.box(0)->text(), u"Old.mp3"_s);
        QCOMPARE(fixture.box(1)->text(), u"Busy.mp3"_s);
        QCOMPARE(fixture.child<QLabel>(u"lbOperTips"_s)->text(), u"Tip of node 12"_s);
        // The line code1=E,N gives the order and [Oper] the texts: E is 4101, "Transfer", and N is
        // 4109, "Announce". Node 12 stores 12_c0=N, the second entry, hence index 1.
        QCOMPARE(items(fixture.list(u"cbOper_0"_s)), (QStringList{u"Transfer"_s, u"Announce"_s}));
        QCOMPARE(fixture.list(u"cbOper_0"_s)->currentIndex(), 1);
        // [Oper] has no N1 line, so N has no second choice to offer. isHidden asks about the list
        // itself, whatever the state of the widgets around it.
        QVERIFY(fixture.list(u"cbOper_1"_s)->isHidden());
        auto* noDial = fixture.child<QCheckBox>(u"chkNoDialDeal"_s);
        QVERIFY(!noDial->isHidden());
        QVERIFY(noDial->isChecked());
        QVERIFY(fixture.child<QTabBar>(u"tbsFile"_s)->isEnabled());
        // In [NoDial] the node stores 12_c0=B, the second of the codes A,B.
        QCOMPARE(fixture.list(u"cbNoDialOper_0"_s)->currentIndex(), 1);
        // A second list is stored by position and not by code: 12_c1=1 is the second entry of
        // B1=4121,4122, counted from 0.
        QCOMPARE(fixture.list(u"cbNoDialOper_1"_s)->currentIndex(), 1);
        QVERIFY(!fixture.child<QGroupBox>(u"fraFile_0"_s)->isHidden());
        QVERIFY(fixture.child<QGroupBox>(u"fraFile_1"_s)->isHidden());
    }

    // Goes through the lists in the order a user would, since each pick decides what the next
    // control offers: the first list fills or hides the second, and the no-dial switch opens the
    // other page.
    void pickingInTheListsCascadesAndStores()
    {
        PaneFixture fixture;
        fixture.selectNode(u"11"_s);
        // Nothing is stored by looking: the list says so until the user picks.
        QCOMPARE(fixture.stored(u"FileName"_s, u"11_c0"_s), u"<missing>"_s);
        QCOMPARE(fixture.list(u"cbOper_0"_s)->currentIndex(), -1);
        QCOMPARE(fixture.list(u"cbOper_0"_s)->placeholderText(), u"Nothing chosen"_s);
        QVERIFY(fixture.list(u"cbOper_1"_s)->isHidden());
        // Changing the index from code emits the same change signal as a pick by the user, so the
        // pane stores it.
        fixture.list(u"cbOper_0"_s)->setCurrentIndex(0);
        QCOMPARE(fixture.stored(u"FileName"_s, u"11_c0"_s), u"E"_s);
        // The entries come from E1=4101,%%%4108: one fixed text, then one entry for each
        // extension.
        QCOMPARE(items(fixture.list(u"cbOper_1"_s)),
                 (QStringList{u"Transfer"_s, u"Ext1"_s, u"Ext2"_s, u"Ext3"_s}));
        // Index 3 is Ext3, as "Transfer" takes index 0; the position itself is what gets stored.
        fixture.list(u"cbOper_1"_s)->setCurrentIndex(3);
        QCOMPARE(fixture.stored(u"FileName"_s, u"11_c1"_s), u"3"_s);
        // N offers the no-dial switch; ticking it stores it and opens the no-dial tab.
        fixture.list(u"cbOper_0"_s)->setCurrentIndex(1);
        QVERIFY(fixture.list(u"cbOper_1"_s)->isHidden());
        auto* noDial = fixture.child<QCheckBox>(u"chkNoDialDeal"_s);
        QVERIFY(!noDial->isHidden());
        QVERIFY(!fixture.child<QTabBar>(u"tbsFile"_s)->isEnabled());
        noDial->click();
        QCOMPARE(fixture.stored(u"FileName"_s, u"11_NoDial"_s), u"1"_s);
        QVERIFY(fixture.child<QTabBar>(u"tbsFile"_s)->isEnabled());
        // Ticking the switch also stores the first no-dial code, A, though nobody picked it, so
        // the new page does not start without a choice.
        QCOMPARE(fixture.stored(u"NoDial"_s, u"11_c0"_s), u"A"_s);
        fixture.child<QTabBar>(u"tbsFile"_s)->setCurrentIndex(1);
        QVERIFY(fixture.child<QGroupBox>(u"fraFile_0"_s)->isHidden());
        QVERIFY(!fixture.child<QGroupBox>(u"fraFile_1"_s)->isHidden());
        fixture.list(u"cbNoDialOper_0"_s)->setCurrentIndex(1);
        QCOMPARE(fixture.stored(u"NoDial"_s, u"11_c0"_s), u"B"_s);
        // The pick of B brings up the list of its B1 line and stores position 0, its first entry,
        // along with the code.
        QCOMPARE(fixture.stored(u"NoDial"_s, u"11_c1"_s), u"0"_s);
        // Selecting a node always comes back to the base page.
        fixture.selectNode(u"12"_s);
        QVERIFY(!fixture.child<QGroupBox>(u"fraFile_0"_s)->isHidden());
        QCOMPARE(fixture.child<QTabBar>(u"tbsFile"_s)->currentIndex(), 0);
    }

    // A root of class 1 has nothing to edit: the frame and the tabs are disabled and the title
    // changes, while the lists keep the entries of the node shown before. What is left in the
    // controls must then not be stored under the root's key.
    void aClassOneRootDisablesThePaneAndKeepsItsContent()
    {
        PaneFixture fixture;
        fixture.selectNode(u"12"_s);
        // A name that is not found leaves the box empty and the stored name as it was.
        fixture.type(0, u"Goodbye"_s);
        // Taken after the refused name, so the comparison below covers just the selection of the
        // root and the closing.
        const auto before = fixture.stamp();
        fixture.selectNode(u"2"_s, 1);
        QVERIFY(!fixture.child<QGroupBox>(u"fraFile_0"_s)->isEnabled());
        QVERIFY(!fixture.child<QTabBar>(u"tbsFile"_s)->isEnabled());
        QCOMPARE(fixture.child<QGroupBox>(u"fraFile_0"_s)->title(), u"Root\\2"_s);
        QCOMPARE(items(fixture.list(u"cbOper_0"_s)), (QStringList{u"Transfer"_s, u"Announce"_s}));
        // The empty box belongs to node 12: closing now stores nothing for the root.
        fixture.pane().queryUnload();
        QCOMPARE(fixture.stamp(), before);
        QCOMPARE(fixture.stored(u"FileName"_s, u"2"_s), u"<missing>"_s);
        // A node below the same root can be edited again; it is being a root of class 1 that
        // disables the pane, not the class alone.
        fixture.selectNode(u"21"_s, 1);
        QVERIFY(fixture.child<QGroupBox>(u"fraFile_0"_s)->isEnabled());
    }

    // Typed names are trimmed, get the extension if it is missing and are matched without regard
    // to case; what is shown and stored is the file's own spelling, so " welcome.MP3 " becomes
    // "Welcome.mp3".
    void leavingAPromptBox_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("notFound");

        QTest::newRow("name without extension")
            << u"welcome"_s << u"Welcome.mp3"_s << u"Welcome.mp3"_s << false;
        QTest::newRow("extension in other case")
            << u" welcome.MP3 "_s << u"Welcome.mp3"_s << u"Welcome.mp3"_s << false;
        // A refused name: the box shows the stored name again.
        QTest::newRow("not in the source folder")
            << u"Goodbye"_s << u"Old.mp3"_s << u"Old.mp3"_s << true;
        // From Lib/src this path leads to outside.mp3, which the fixture did create. It is refused
        // for lying outside the source folder, not for being absent.
        QTest::newRow("a path outside the folder")
            << u"../../outside"_s << u"Old.mp3"_s << u"Old.mp3"_s << true;
        // Blanks alone clear the prompt: an empty value is stored and no message is shown.
        QTest::newRow("cleared") << u"  "_s << u""_s << u""_s << false;
    }

    void leavingAPromptBox()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, stored);
        QFETCH(bool, notFound);

        // Leaving the box, or Enter in it.
        for (const bool enter : {false, true}) {
            // A new fixture for each round, since the first round may already have changed the
            // stored name.
            PaneFixture fixture;
            fixture.selectNode(u"12"_s);
            if (enter) {
                fixture.box(0)->setText(typed);
                QTest::keyClick(fixture.box(0), Qt::Key_Return);
            } else {
                fixture.type(0, typed);
            }
            QCOMPARE(fixture.box(0)->text(), shown);
            QCOMPARE(fixture.stored(u"FileName"_s, u"12"_s), stored);
            // Whether the name was stored or refused, the box and the stored value agree again, so
            // nothing stays pending.
            QCOMPARE(fixture.pane().hasPendingPrompt(), false);
            if (notFound) {
                // Exactly one message, for Enter as well: a single refused name must not be
                // reported twice.
                QCOMPARE(fixture.dialogs().messages().size(), 1);
                const auto message = fixture.dialogs().messages().first();
                QCOMPARE(message.text, u"Not in the source folder: "_s + typed.trimmed());
                QCOMPARE(message.icon, Dialogs::Icon::Critical);
                QCOMPARE(message.title, QString());
            } else {
                QVERIFY(fixture.dialogs().messages().isEmpty());
            }
        }
    }

    void leavingAnUnchangedBoxWritesNothing()
    {
        PaneFixture fixture;
        fixture.selectNode(u"12"_s);
        const auto before = fixture.stamp();
        // After trimming this equals the stored name, so the file is left alone.
        fixture.type(0, u" Old.mp3"_s);
        fixture.type(1, u"Busy.mp3"_s);
        QCOMPARE(fixture.stamp(), before);
        QVERIFY(fixture.dialogs().messages().isEmpty());
    }

    // The refused name is not left in the box to be stored as an empty prompt later.
    void afterNotFoundTheStoredNameStays()
    {
        PaneFixture fixture;
        fixture.selectNode(u"12"_s);
        const auto before = fixture.stamp();
        fixture.type(0, u"Goodbye"_s);
        QCOMPARE(fixture.stored(u"FileName"_s, u"12"_s), u"Old.mp3"_s);
        // The box shows the stored name again by now, so leaving it a second time finds nothing to
        // look up: the stamp stays equal and there is still just one message.
        fixture.leave(0, Qt::MouseFocusReason);
        QCOMPARE(fixture.stored(u"FileName"_s, u"12"_s), u"Old.mp3"_s);
        QCOMPARE(fixture.stamp(), before);
        QCOMPARE(fixture.dialogs().messages().size(), 1);
    }

    // A typed name not yet stored is pending: the editor's gate stores it, or lets it go.
    void aTypedNameIsPendingUntilStoredOrDiscarded()
    {
        PaneFixture fixture;
        fixture.selectNode(u"12"_s);
        // The spy must exist before the text is set, or it would miss the signal.
        QSignalSpy changed(&fixture.pane(), &ivr::NodePane::pendingPromptChanged);
        fixture.box(0)->setText(u"welcome"_s);
        QVERIFY(fixture.pane().hasPendingPrompt());
        QVERIFY(!changed.isEmpty());
        // Letting go puts the stored name back into the box and writes nothing.
        fixture.pane().discardPendingPrompts();
        QVERIFY(!fixture.pane().hasPendingPrompt());
        QCOMPARE(fixture.box(0)->text(), u"Old.mp3"_s);
        fixture.box(1)->setText(u"welcome"_s);
        QVERIFY(fixture.pane().hasPendingPrompt());
        // This call stores the no-dial box too, unlike queryUnload, which leaves that one alone.
        // True means that the pending name was stored.
        QVERIFY(fixture.pane().storePendingPrompts());
        QCOMPARE(fixture.stored(u"NoDial"_s, u"12"_s), u"Welcome.mp3"_s);
        QVERIFY(!fixture.pane().hasPendingPrompt());
        fixture.box(0)->setText(u"Goodbye"_s);
        // False tells the caller that a name was refused. The box has gone back to the stored
        // name, so the typed one is lost by then.
        QVERIFY(!fixture.pane().storePendingPrompts());
        QCOMPARE(fixture.box(0)->text(), u"Old.mp3"_s);
    }

    void losingTheFocusToAnotherWindowStoresNothing()
    {
        PaneFixture fixture;
        fixture.selectNode(u"12"_s);
        // A name that cannot be found is used on purpose: any lookup would end in a message, so no
        // message means that none took place.
        fixture.box(0)->setText(u"Goodbye"_s);
        // The message box of a failed lookup takes the focus from the box again.
        fixture.leave(0, Qt::ActiveWindowFocusReason);
        fixture.leave(0, Qt::PopupFocusReason);
        QCOMPARE(fixture.stored(u"FileName"_s, u"12"_s), u"Old.mp3"_s);
        QVERIFY(fixture.dialogs().messages().isEmpty());
    }

    void theNoDialBoxStoresUnderTheBaseNodeKey()
    {
        PaneFixture fixture;
        fixture.selectNode(u"12"_s);
        // The key is 12 in both sections; the section alone tells the prompts apart, so the base
        // prompt must be checked as well.
        fixture.type(1, u"WELCOME"_s);
        QCOMPARE(fixture.stored(u"NoDial"_s, u"12"_s), u"Welcome.mp3"_s);
        QCOMPARE(fixture.stored(u"FileName"_s, u"12"_s), u"Old.mp3"_s);
    }

    void closingStoresTheBaseBoxOnly()
    {
        PaneFixture fixture;
        fixture.selectNode(u"12"_s);
        fixture.box(0)->setText(u"welcome"_s);
        // Would be found as Old.mp3 if it were looked up, so the unchanged value in [NoDial] shows
        // that closing passes this box over.
        fixture.box(1)->setText(u"old"_s);
        // Closes the player even though nothing was played, hence the single command.
        fixture.pane().queryUnload();
        QCOMPARE(fixture.player().commands(), QStringList{u"close"_s});
        QCOMPARE(fixture.stored(u"FileName"_s, u"12"_s), u"Welcome.mp3"_s);
        QCOMPARE(fixture.stored(u"NoDial"_s, u"12"_s), u"Busy.mp3"_s);
    }

    void closingWithANameNotFoundStoresNothing()
    {
        PaneFixture fixture;
        fixture.selectNode(u"12"_s);
        fixture.box(0)->setText(u"Goodbye"_s);
        // The name is refused while closing just as it is on leaving the box: one message, the old
        // name kept in the file and shown again.
        fixture.pane().queryUnload();
        QCOMPARE(fixture.stored(u"FileName"_s, u"12"_s), u"Old.mp3"_s);
        QCOMPARE(fixture.dialogs().messages().size(), 1);
        QCOMPARE(fixture.box(0)->text(), u"Old.mp3"_s);
    }

    // The two rows are the two ways a name could still be written after closing: one that was
    // refused by queryUnload, and one in the no-dial box, which queryUnload leaves pending
    // although its file exists.
    void hidingTheClosedPaneStoresNothingMore_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("kept");

        QTest::newRow("base box, name not found")
            << 0 << u"Goodbye"_s << u"FileName"_s << u"Old.mp3"_s;
        QTest::newRow("no-dial box, pending name")
            << 1 << u"Welcome"_s << u"NoDial"_s << u"Busy.mp3"_s;
    }

    // The main window hides a closing editor, which moves the focus out of the box it held.
    void hidingTheClosedPaneStoresNothingMore()
    {
        QFETCH(int, page);
        QFETCH(QString, typed);
        QFETCH(QString, section);
        QFETCH(QString, kept);
        // The fixture goes first, taking its pane out of the window.
        QWidget window;
        PaneFixture fixture;
        auto* layout = new QVBoxLayout(&window);
        // Gives the focus somewhere to go when the pane is hidden.
        layout->addWidget(new QLineEdit(&window));
        // The pane now has a parent as well as the fixture's unique_ptr. That works because the
        // window is declared before the fixture: the fixture deletes the pane first, and the
        // window then no longer has it as a child.
        fixture.pane().setParent(&window);
        layout->addWidget(&fixture.pane());
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        fixture.selectNode(u"12"_s);
        // The box must be on the page in front before it is given the focus, as a hidden widget
        // cannot hold it.
        if (page == 1)
            fixture.child<QTabBar>(u"tbsFile"_s)->setCurrentIndex(1);
        fixture.box(page)->setFocus();
        // The focus may arrive only after events have been handled, so this check is repeated for
        // a while.
        QTRY_VERIFY(fixture.box(page)->hasFocus());
        fixture.box(page)->setText(typed);

        fixture.pane().queryUnload();
        fixture.pane().hide();
        // Shows that hiding did take the focus away; otherwise the comparison below would prove
        // nothing.
        QVERIFY(!fixture.box(page)->hasFocus());
        QCOMPARE(fixture.stored(section, u"12"_s), kept);
    }

    void aPickedFileIsCopiedIntoTheSourceFolder()
    {
        PaneFixture fixture;
        fixture.selectNode(u"12"_s);
        // Queued before the double click, because the dialog is asked for an answer while the
        // click is still being handled.
        fixture.dialogs().answerOpenFile(fixture.filePath(u"outside.mp3"_s));
        fixture.doubleClick(0);
        const auto shown = fixture.dialogs().shown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().startFolder, fixture.sourceFolder());
        // The word "Sound" is text 1004 of [frmConvert] in the language file.
        QCOMPARE(shown.first().filter, ivr::promptFileFilter(u"Sound"_s));
        QVERIFY(shown.first().filter.startsWith(u"Sound (*.mp3 "_s));
        QCOMPARE(fixture.box(0)->text(), u"outside.mp3"_s);
        QCOMPARE(ivr::test::fileContents(fixture.sourceFolder() + u"/outside.mp3"_s),
                 QByteArray("ID3 outside"));
        // Stored at once: what the box shows is what Make reads.
        QCOMPARE(fixture.stored(u"FileName"_s, u"12"_s), u"outside.mp3"_s);
        QVERIFY(!fixture.pane().hasPendingPrompt());
    }

    // A recording that is not MP3 is offered for conversion: accepted, its MP3 lands in the
    // source folder under a name no file has (the recording itself stays where it is) and is
    // stored at once, like any pick; declined, or refused for an encoding setting
    // the encoder cannot honour, nothing changes.
    void aPickedRecordingIsConvertedOnRequest_data()
    {
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<bool>("nameTaken");      // Recording.mp3 is in the source folder already
        QTest::addColumn<QByteArray>("encoding"); // [Prompt] of config/config.ini; "" for none
        QTest::addColumn<QString>("expected");    // "" when nothing is converted
        QTest::newRow("accepted") << true << false << QByteArray() << u"Recording.mp3"_s;
        QTest::newRow("accepted, name taken")
            << true << true << QByteArray() << u"Recording-2.mp3"_s;
        QTest::newRow("declined") << false << false << QByteArray() << QString();
        // No MP3 sample rate of 9000 exists, so the encoder has to refuse this setting.
        QTest::newRow("accepted, encoding refused")
            << true << false << QByteArray("SampleRate=9000\r\nBitRate=32\r\n") << QString();
    }

    void aPickedRecordingIsConvertedOnRequest()
    {
        QFETCH(bool, accepted);
        QFETCH(bool, nameTaken);
        QFETCH(QByteArray, encoding);
        QFETCH(QString, expected);
        PaneFixture fixture;
        if (!encoding.isEmpty()) {
            QFile settings(fixture.filePath(u"config/config.ini"_s));
            // Opening for writing alone empties the file, so the [Prompt] section becomes its
            // whole content. The QFile closes at the end of the block, which puts the text on disk
            // before the pane needs it.
            QVERIFY(settings.open(QIODevice::WriteOnly));
            settings.write("[Prompt]\r\n" + encoding);
        }
        fixture.selectNode(u"12"_s);
        const QString recording = fixture.filePath(u"Recording.wav"_s);
        QFile file(recording);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(ivr::test::toneWave(16000, 1, 400));
        // Closed before it is picked, so that the whole recording is on disk when it is read.
        file.close();
        // The occupying file is a copy of Old.mp3, so its contents, "ID3 Old.mp3", can be
        // recognised at the end.
        if (nameTaken)
            QVERIFY(QFile::copy(fixture.sourceFolder() + u"/Old.mp3"_s,
                                fixture.sourceFolder() + u"/Recording.mp3"_s));
        // Listed after the copy above, so a taken Recording.mp3 belongs to the files that must
        // still be there.
        const QStringList before = QDir(fixture.sourceFolder()).entryList(QDir::Files);
        fixture.dialogs().answerOpenFile(recording);
        // Answers are button positions: 0 accepts and 1 declines.
        fixture.dialogs().answerChoice(accepted ? 0 : 1);
        fixture.doubleClick(0);
        // No answer is left over, so both the file dialog and the question were really shown.
        QVERIFY(fixture.dialogs().unanswered().isEmpty());
        QCOMPARE(fixture.dialogs().questions().size(), 1);
        // Yes is the default: the recording was picked to be used.
        QCOMPARE(fixture.dialogs().questions().first().defaultButton, 0);
        QCOMPARE(fixture.dialogs().questions().first().escapeButton, 1);
        // The refusal names the setting and the file it is in, in the language file's words.
        QCOMPARE(fixture.dialogs().messages().size(), accepted && expected.isEmpty() ? 1 : 0);
        if (!fixture.dialogs().messages().isEmpty()) {
            const QString text = fixture.dialogs().messages().first().text;
            QVERIFY2(text.startsWith(u"Encoding SampleRate=9000, BitRate=32 of "_s) &&
                         text.contains(u"config.ini refused: "_s),
                     qPrintable(text));
        }
        QCOMPARE(fixture.box(0)->text(), expected.isEmpty() ? u"Old.mp3"_s : expected);
        QStringList after = QDir(fixture.sourceFolder()).entryList(QDir::Files);
        // removeOne fails if the new file is absent. With it taken out the list must equal the
        // earlier one, so exactly one file was added and no partial or temporary one was left
        // behind.
        if (!expected.isEmpty())
            QVERIFY(after.removeOne(expected));
        QCOMPARE(after, before);
        if (nameTaken)
            QCOMPARE(ivr::test::fileContents(fixture.sourceFolder() + u"/Recording.mp3"_s),
                     QByteArray("ID3 Old.mp3"));
        if (!expected.isEmpty()) {
            // Reads the written file back, as its name alone does not show that it is a usable
            // MP3. The format is looked at only after the check has reported no problem.
            const ivr::PromptAudio audio =
                ivr::checkPromptFile(fixture.sourceFolder() + u'/' + expected);
            QCOMPARE(audio.problem, ivr::PromptAudio::Problem::None);
            QCOMPARE(audio.format->channels, 1);
        }
        QCOMPARE(fixture.stored(u"FileName"_s, u"12"_s),
                 expected.isEmpty() ? u"Old.mp3"_s : expected);
        QVERIFY(!fixture.pane().hasPendingPrompt());
    }

    // Typed text is heard through the pane's player, written as a new MP3 and stored at once;
    // a name that is taken is refused and the file there kept.
    void spokenTextBecomesTheNodesPrompt_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("stored"); // "" when refused
        QTest::newRow("new name") << u"hold"_s << u"hold.mp3"_s;
        QTest::newRow("name taken") << u"Welcome.mp3"_s << QString();
        QTest::newRow("not a plain name") << u"../hold"_s << QString();
    }

    void spokenTextBecomesTheNodesPrompt()
    {
        QFETCH(QString, name);
        QFETCH(QString, stored);
        PaneFixture fixture;
        fixture.selectNode(u"12"_s);
        const QStringList before = QDir(fixture.sourceFolder()).entryList(QDir::Files);
        const QByteArray welcome =
            ivr::test::fileContents(fixture.sourceFolder() + u"/Welcome.mp3"_s);
        // Runs later, when the pane opens its dialog, and plays the user's part there. A failed
        // comparison in here leaves just this function; the test goes on but is marked as failed.
        fixture.dialogs().answerDialog([name](QDialog& dialog) {
            QCOMPARE(dialog.objectName(), u"frmSpeak"_s);
            dialog.findChild<QLineEdit*>(u"txtSpeakText"_s)->setText(u"Please hold."_s);
            dialog.findChild<QLineEdit*>(u"txtSpeakFile"_s)->setText(name);
            // Listening comes before OK, so the player gets its command in every row, also where
            // the name is refused afterwards.
            dialog.findChild<QPushButton*>(u"cmdListen"_s)->click();
            dialog.findChild<QPushButton*>(u"cmdOK"_s)->click();
        });
        fixture.child<QPushButton>(u"cmdSpeak_0"_s)->click();
        QVERIFY(fixture.dialogs().unanswered().isEmpty());
        QVERIFY(fixture.player().commands().contains(u"play"_s));
        QStringList after = QDir(fixture.sourceFolder()).entryList(QDir::Files);
        if (stored.isEmpty()) {
            QCOMPARE(fixture.dialogs().messages().size(), 1);
            // A refusal leaves no trace: no new file, and the old name both in the box and in the
            // library.
            QCOMPARE(after, before);
            QCOMPARE(fixture.box(0)->text(), u"Old.mp3"_s);
            QCOMPARE(fixture.stored(u"FileName"_s, u"12"_s), u"Old.mp3"_s);
        } else {
            // value(0) gives an empty entry when the list is empty, so building the failure text
            // needs no message to exist.
            QVERIFY2(fixture.dialogs().messages().isEmpty(),
                     qPrintable(fixture.dialogs().messages().value(0).text));
            QVERIFY(after.removeOne(stored));
            QCOMPARE(after, before);
            QCOMPARE(fixture.box(0)->text(), stored);
            QCOMPARE(fixture.stored(u"FileName"_s, u"12"_s), stored);
            QCOMPARE(ivr::checkPromptFile(fixture.sourceFolder() + u'/' + stored).problem,
                     ivr::PromptAudio::Problem::None);
        }
        // Checked in every row, though it matters most in the one that asks for this very name.
        QCOMPARE(ivr::test::fileContents(fixture.sourceFolder() + u"/Welcome.mp3"_s), welcome);
    }

    void aFileOfTheSourceFolderIsNotCopied()
    {
        PaneFixture fixture;
        fixture.selectNode(u"12"_s);
        const QString welcome = fixture.sourceFolder() + u"/Welcome.mp3"_s;
        // Copying the file onto itself would show as a changed stamp.
        const auto before = ivr::FileStamp::of(welcome);
        fixture.dialogs().answerOpenFile(welcome);
        fixture.doubleClick(1);
        QCOMPARE(fixture.box(1)->text(), u"Welcome.mp3"_s);
        QCOMPARE(ivr::FileStamp::of(welcome), before);
    }

    void cancellingOrFailingThePicker()
    {
        PaneFixture fixture;
        fixture.selectNode(u"12"_s);
        // nullopt stands for a cancelled dialog: the box keeps its name and nothing is said.
        fixture.dialogs().answerOpenFile(std::nullopt);
        fixture.doubleClick(0);
        QCOMPARE(fixture.box(0)->text(), u"Old.mp3"_s);
        QVERIFY(fixture.dialogs().messages().isEmpty());

        // The pane asks for the folder at each use, so the next pick already copies to this one,
        // which does not exist. The copy fails, and the message has to name the folder.
        fixture.setSourceFolder(fixture.filePath(u"Lib/missing"_s));
        fixture.dialogs().answerOpenFile(fixture.filePath(u"outside.mp3"_s));
        fixture.doubleClick(0);
        QCOMPARE(fixture.dialogs().messages().size(), 1);
        const auto message = fixture.dialogs().messages().first();
        QVERIFY2(message.text.contains(u"missing"_s), qPrintable(message.text));
        QCOMPARE(message.icon, Dialogs::Icon::None);
    }

    void aNameTheSettingsFileCannotHold_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("old");
        QTest::newRow("base box") << 0 << u"FileName"_s << u"Old.mp3"_s;
        QTest::newRow("no-dial box") << 1 << u"NoDial"_s << u"Busy.mp3"_s;
    }

    // The library is written in code page 1252: a Chinese prompt name is refused with a message
    // naming it, the old name stays stored and the box shows it again.
    void aNameTheSettingsFileCannotHold()
    {
        QFETCH(int, page);
        QFETCH(QString, section);
        QFETCH(QString, old);
        PaneFixture fixture;
        fixture.selectNode(u"12"_s);
        const auto before = fixture.stamp();
        fixture.type(page, u"欢迎词"_s);
        QCOMPARE(fixture.dialogs().messages().size(), 1);
        const auto message = fixture.dialogs().messages().first();
        QCOMPARE(message.text, u"No place for 欢迎词 of 欢迎词.mp3\nOld value kept"_s);
        QCOMPARE(message.icon, Dialogs::Icon::Critical);
        QCOMPARE(fixture.box(page)->text(), old);
        QCOMPARE(fixture.stored(section, u"12"_s), old);
        QCOMPARE(fixture.stamp(), before);
        // Nothing is pending afterwards: leaving the box again stores and says nothing.
        fixture.leave(page, Qt::MouseFocusReason);
        QCOMPARE(fixture.dialogs().messages().size(), 1);
        QCOMPARE(fixture.stamp(), before);
    }

    void closingWithANameTheFileCannotHoldStoresNothing()
    {
        PaneFixture fixture;
        fixture.selectNode(u"12"_s);
        fixture.box(0)->setText(u"欢迎词.mp3"_s);
        // Closing takes the same way: the file is found, storing it fails, one message is shown
        // and the old name stays.
        fixture.pane().queryUnload();
        QCOMPARE(fixture.dialogs().messages().size(), 1);
        QCOMPARE(fixture.stored(u"FileName"_s, u"12"_s), u"Old.mp3"_s);
    }

    // Picking a file whose name the library cannot hold offers a copy under a name it can; the
    // user may change that name until it can be used, or decline and copy nothing.
    void pickingAFileWhoseNameCannotBeHeld()
    {
        PaneFixture fixture;
        fixture.selectNode(u"12"_s);
        const QString picked = fixture.filePath(u"问候.mp3"_s);
        fixture.dialogs().answerOpenFile(picked);
        fixture.dialogs().answerInput(u"Welcome.mp3"_s); // taken
        fixture.dialogs().answerInput(u"问候2"_s);       // cannot be held either
        fixture.dialogs().answerInput(u" Greeting "_s);
        fixture.doubleClick(0);

        const auto shown = fixture.dialogs().shown();
        // One file dialog, three requests for a name and a message after each of the two names
        // refused make six.
        QCOMPARE(shown.size(), 6);
        QCOMPARE(shown[1].kind, ScriptedDialogs::Kind::Input);
        QCOMPARE(shown[1].text, u"Copy 问候.mp3 as:"_s);
        QCOMPARE(shown[1].title, u"Copy prompt"_s);
        // The first suggestion is a neutral name, since the picked one cannot be used; later
        // requests offer what the user typed last, so that it can be corrected.
        QCOMPARE(shown[1].defaultText, u"prompt.mp3"_s);
        QCOMPARE(shown[2].text, u"Taken: Welcome.mp3"_s);
        QCOMPARE(shown[3].defaultText, u"Welcome.mp3"_s);
        // Only 问候 is named: the 2 and the extension can be stored. There is no second line here,
        // as no old value is involved yet.
        QCOMPARE(shown[4].text, u"No place for 问候 of 问候2.mp3"_s);
        QCOMPARE(shown[5].defaultText, u"问候2"_s);
        // The accepted answer was " Greeting ": blanks are cut off and the extension is added, as
        // for a name typed into the box.
        QCOMPARE(fixture.box(0)->text(), u"Greeting.mp3"_s);
        QCOMPARE(ivr::test::fileContents(fixture.sourceFolder() + u"/Greeting.mp3"_s),
                 QByteArray("ID3 greeting"));
        QVERIFY(!QFileInfo::exists(fixture.sourceFolder() + u"/问候.mp3"_s));
        // The first answer named this file, and it must not have been overwritten.
        QCOMPARE(ivr::test::fileContents(fixture.sourceFolder() + u"/Welcome.mp3"_s),
                 QByteArray("ID3 Welcome.mp3"));
        fixture.leave(0, Qt::MouseFocusReason);
        QCOMPARE(fixture.stored(u"FileName"_s, u"12"_s), u"Greeting.mp3"_s);

        // Declining copies nothing and leaves the box as it was.
        const QStringList before = QDir(fixture.sourceFolder()).entryList(QDir::Files);
        fixture.dialogs().answerOpenFile(picked);
        fixture.dialogs().answerInput(std::nullopt);
        fixture.doubleClick(1);
        QCOMPARE(fixture.box(1)->text(), u"Busy.mp3"_s);
        // An unchanged listing shows that nothing was copied before the user was asked for a name.
        QCOMPARE(QDir(fixture.sourceFolder()).entryList(QDir::Files), before);
        QVERIFY(fixture.dialogs().unanswered().isEmpty());
    }

    void listeningTogglesBothButtons()
    {
        PaneFixture fixture;
        fixture.selectNode(u"12"_s);
        QCOMPARE(fixture.captions(), idle);
        // The name is typed but not stored; the button plays what the box says, found as
        // Welcome.mp3, and not the stored Old.mp3.
        fixture.box(0)->setText(u"welcome"_s);
        fixture.playButton(0)->click();
        QCOMPARE(fixture.captions(), playing);
        QCOMPARE(fixture.player().commands(),
                 (QStringList{u"open "_s + fixture.sourceFolder() + u"/Welcome.mp3"_s, u"play"_s}));
        // Either button stops.
        fixture.player().clearCommands();
        fixture.playButton(1)->click();
        QCOMPARE(fixture.captions(), idle);
        QCOMPARE(fixture.player().commands(), QStringList{u"close"_s});
    }

    // Finished, failed and no sound device end the playback: the player is closed and both
    // captions go back. Superseded and aborted change nothing, so the captions still say "Stop"
    // and no close is sent.
    void theEndOfPlayback_data()
    {
        QTest::addColumn<int>("notifyCode");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QStringList>("commands");
        QTest::addColumn<QString>("message"); // what the user is told, before the file's path

        QTest::newRow("finished") << int(PromptPlayer::Successful) << idle
                                  << QStringList{u"close"_s} << QString();
        QTest::newRow("failed") << int(PromptPlayer::Failure) << idle << QStringList{u"close"_s}
                                << u"Cannot play "_s;
        // Silence with no word of why is what a machine without speakers gave before.
        QTest::newRow("no sound device") << int(PromptPlayer::NoSoundDevice) << idle
                                         << QStringList{u"close"_s} << u"No sound device for "_s;
        QTest::newRow("superseded")
            << int(PromptPlayer::Superseded) << playing << QStringList() << QString();
        QTest::newRow("aborted") << int(PromptPlayer::Aborted) << playing << QStringList()
                                 << QString();
    }

    void theEndOfPlayback()
    {
        QFETCH(int, notifyCode);
        QFETCH(QStringList, captions);
        QFETCH(QStringList, commands);
        QFETCH(QString, message);

        PaneFixture fixture;
        fixture.selectNode(u"12"_s);
        fixture.playButton(1)->click();
        // The no-dial page plays its own prompt, the stored Busy.mp3.
        QCOMPARE(fixture.player().commands().first(),
                 u"open "_s + fixture.sourceFolder() + u"/Busy.mp3"_s);
        fixture.player().clearCommands();
        // Reports the end as the player itself would, with the code of the row.
        fixture.player().finish(notifyCode);
        QCOMPARE(fixture.captions(), captions);
        QCOMPARE(fixture.player().commands(), commands);
        QCOMPARE(fixture.dialogs().messages().size(), message.isEmpty() ? 0 : 1);
        if (!message.isEmpty()) {
            // The message shows the path with the platform's separators, while the player was
            // given forward slashes.
            QCOMPARE(fixture.dialogs().messages().first().text,
                     message + QDir::toNativeSeparators(fixture.sourceFolder() + u"/Busy.mp3"_s));
            QCOMPARE(fixture.dialogs().messages().first().icon, ivr::Dialogs::Icon::Critical);
        }
    }

    void nothingToListenTo_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("blank") << u"  "_s;
        QTest::newRow("not in the folder") << u"Goodbye"_s;
        // The file exists, so the silence shows that listening keeps to the source folder, as
        // storing does.
        QTest::newRow("outside the folder") << u"../../outside"_s;
    }

    void nothingToListenTo()
    {
        QFETCH(QString, name);
        PaneFixture fixture;
        fixture.selectNode(u"12"_s);
        fixture.box(0)->setText(name);
        // click() does not move the focus, so the box is not left and its lookup does not run.
        // Unlike leaving the box, listening to a name that cannot be found says nothing.
        fixture.playButton(0)->click();
        QCOMPARE(fixture.captions(), idle);
        QVERIFY(fixture.player().commands().isEmpty());
        QVERIFY(fixture.dialogs().messages().isEmpty());
    }

    // The media back end could not be loaded: the reason is shown and nothing counts as playing.
    void aPlayTheBackEndRefusesIsShownAndNotPlaying()
    {
        PaneFixture fixture;
        fixture.selectNode(u"12"_s);
        // Set before the click, because the refusal comes while the click is being handled.
        fixture.player().refusePlay(u"A part of the program could not be loaded."_s);
        fixture.playButton(0)->click();
        QCOMPARE(fixture.captions(), idle);
        QCOMPARE(fixture.dialogs().messages().size(), 1);
        QVERIFY(fixture.dialogs().messages().first().text.contains(u"could not be loaded"_s));
    }

    void selectingAnotherNodeKeepsPlaying()
    {
        PaneFixture fixture;
        fixture.selectNode(u"12"_s);
        fixture.playButton(0)->click();
        fixture.selectNode(u"11"_s);
        QCOMPARE(fixture.captions(), playing);
        // The open and the play of the first click are still the only commands: selecting a node
        // neither closes the player nor opens another file, although the box now belongs to node
        // 11.
        QCOMPARE(fixture.player().commands().size(), 2);
    }
};

// The include after this line is needed because a class with Q_OBJECT is declared in a source
// file, whose generated code has to be compiled along with it.
QTEST_MAIN(TestNodePane)
#include "tst_nodepane.moc"
