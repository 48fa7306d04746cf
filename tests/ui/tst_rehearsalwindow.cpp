// The rehearsal window: driven by its keypad or by the keyboard it gives the model's steps and
// plays their prompts in turn; the editor shows the menu the caller is in; refusals and a missing
// sound device are said in the interface language; nothing of the program folder changes.

#include "catalogue/catalogue.h"
#include "editor/callrehearsal.h"
#include "settings/language.h"
#include "settings/profilestore.h"
#include "settings/settings.h"
#include "support/calllibrary.h"
#include "support/programfolder.h"
#include "support/treedigest.h"
#include "support/ui/scripteddialogs.h"
#include "support/ui/scriptedplayer.h"
#include "ui/frmmain.h"
#include "ui/frmmainmode1.h"
#include "ui/rehearsalwindow.h"
#include "voiceset/callscripts.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

using namespace Qt::Literals::StringLiterals;
using namespace ivr;
using namespace ivr::test;

namespace {

// An event as the tests write it: a digit, several digits (an extension number), "-" for
// dialling nothing, "h" for hanging up, "c" for a new call.
bool runOnModel(CallRehearsal& call, const QString& event)
{
    // A new call is not handled here, because start() needs a root that only the caller knows. "c"
    // would fall through to dial() as if it were a key.
    if (event == u"-"_s)
        return call.dialNothing();
    if (event == u"h"_s)
        return call.hangUp();
    return call.dial(event);
}

// Never gives null: a wrong name ends the whole test program with that name in the message, so
// callers can use the result unchecked.
QPushButton* button(const QWidget& window, const QString& name)
{
    auto* found = window.findChild<QPushButton*>(name);
    if (!found)
        qFatal("no button %s", qPrintable(name));
    return found;
}

// The event through the window's own controls.
void clickEvent(RehearsalWindow& window, const QString& event)
{
    // The letters and the dash are one character long too, so they have to be sorted out before
    // the size test, which takes what is left as a key: "2" presses cmdKey_2.
    if (event == u"c"_s) {
        // click() works on a window that was never shown and does nothing on a disabled button, so
        // an event the window does not allow at the moment is silently dropped here.
        button(window, u"cmdCall"_s)->click();
    } else if (event == u"-"_s) {
        button(window, u"cmdDialNothing"_s)->click();
    } else if (event == u"h"_s) {
        button(window, u"cmdHangUp"_s)->click();
    } else if (event.size() == 1) {
        button(window, u"cmdKey_"_s + event)->click();
    } else {
        // setText replaces whatever an earlier event left in the box.
        window.findChild<QLineEdit*>(u"txtNumber"_s)->setText(event);
        button(window, u"cmdDialNumber"_s)->click();
    }
}

// A button by its Alt letter. The button shows itself pressed for a moment and is clicked when
// it comes up again.
void pressAltLetter(RehearsalWindow& window, Qt::Key letter, const QString& name)
{
    QTest::keyClick(&window, letter, Qt::AltModifier);
    QPushButton* pressed = button(window, name);
    // Keeps the event loop running until the button is up, since the click has not happened before
    // then. If the wait fails, only this helper returns; the test is recorded as failed but its
    // next lines still run.
    QTRY_VERIFY(!pressed->isDown());
}

// The event from the keyboard: digits as typed, the buttons by their Alt letters, a number typed
// into its box and sent with Enter.
void typeEvent(RehearsalWindow& window, const QString& event)
{
    if (event == u"c"_s) {
        pressAltLetter(window, Qt::Key_C, u"cmdCall"_s);
    } else if (event == u"-"_s) {
        pressAltLetter(window, Qt::Key_N, u"cmdDialNothing"_s);
    } else if (event == u"h"_s) {
        pressAltLetter(window, Qt::Key_H, u"cmdHangUp"_s);
    } else if (event.size() == 1) {
        // The codes of the digit keys follow one another, so "5" becomes Key_0 + 5, which is
        // Key_5. toInt gives 0 for anything but a digit, so a single "*" would be typed as 0.
        QTest::keyClick(&window, Qt::Key(Qt::Key_0 + event.toInt()));
    } else {
        auto* number = window.findChild<QLineEdit*>(u"txtNumber"_s);
        number->setFocus();
        // Typed key by key, so the box's own handling of keys is part of the test, which setText
        // would pass by.
        QTest::keyClicks(number, event);
        QTest::keyClick(number, Qt::Key_Return);
    }
}

// Each row becomes one string in the form expectedRow builds, so that a mismatch shows the whole
// step. Every cell must hold an item.
QStringList tableRows(const QWidget& window)
{
    const auto* table = window.findChild<QTableWidget*>(u"tblSteps"_s);
    QStringList rows;
    for (int row = 0; row < table->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < table->columnCount(); ++column)
            cells << table->item(row, column)->text();
        rows << cells.join(u" | "_s);
    }
    return rows;
}

// A step as the English window writes it: "m:ss.s", keys, menu, what is heard, next, file.
QString expectedRow(const CallStep& step)
{
    // Seconds with one decimal: 2500 ms gives "2.5".
    const QString seconds = QString::number(double(step.lengthMs) / 1000, 'f', 1);
    const QString heard = step.heard == CallHeard::Prompt ? u"Prompt, %1 s"_s.arg(seconds)
                          : step.heard == CallHeard::BuiltIn
                              ? u"Built-in prompt, %1 s"_s.arg(seconds)
                              : u"Nothing"_s;
    // Whole minutes, then the rest in seconds padded to four characters. For 65400 ms that is 1
    // and 5.4, which gives "1:05.4".
    const QString time =
        u"%1:%2"_s.arg(step.atMs / 60000)
            .arg(QString::number(double(step.atMs % 60000) / 1000, 'f', 1).rightJustified(4, u'0'));
    // The model keeps "-" for a caller who dials nothing; the window writes it out in words.
    const QString keys = step.keys == u"-"_s ? u"Nothing dialled"_s : step.keys;
    return QStringList{time, keys, step.menuPath, heard, step.next, step.fileName}.join(u" | "_s);
}

// Ends every playback the window starts, so that it goes through its queue; the files it opened.
QStringList playedThrough(ScriptedPlayer& player)
{
    QStringList opened;
    // A last command of "play" means a playback is under way. Anything else, such as "close", or
    // no command at all means that the queue has run out.
    while (!player.commands().isEmpty() && player.commands().last() == u"play"_s) {
        // The command before "play" is "open " and the path; mid(5) cuts off those five
        // characters.
        opened << player.commands().at(player.commands().size() - 2).mid(5);
        // Cleared before finish(), because finish() makes the window open its next prompt at once.
        // Clearing afterwards would lose that prompt, and not clearing would leave the old "play"
        // last and the loop without an end.
        player.clearCommands();
        player.finish(PromptPlayer::Successful);
    }
    return opened;
}

// The delivered multi-segment library with its second segment switched on, so that a caller who
// dials nothing goes on to it.
Installation twoSegmentLibrary(const TemporaryProgramFolder& folder, int language = 0)
{
    // Emptied before the file is changed, so that no profile read earlier stands in for the new
    // settings.
    ProfileStore::shared().clear();
    QByteArray settings = folder.readFile(u"MultiSegment/config.ini"_s);
    for (const auto& [from, to] : {std::pair{"jx=2", "jx=0"},
                                   {"ogm1=0,", "ogm1=1,"},
                                   {"ogm1_1=0,0", "ogm1_1=1,1"},
                                   {"ogm1_2=0,0", "ogm1_2=1,2"}}) {
        // replace() does nothing when the text is absent, and the tests would then run on a
        // library with one segment without saying so. Stopping here names the entry that is gone.
        if (!settings.contains(from))
            qFatal("the delivered multi-segment library changed: no %s", from);
        settings.replace(from, to);
    }
    folder.writeFile(u"MultiSegment/config.ini"_s, settings);
    // Built only after the changed file is in place.
    return folder.installation(u"MultiSegment"_s, language);
}

// The key the editor stores in the current item, or an empty string when no item is selected.
QString treeKey(const QTreeWidget* tree)
{
    return tree->currentItem() ? tree->currentItem()->data(0, Qt::UserRole).toString() : QString();
}

// Judged by the palette role and not by a colour, so it holds under any style. A missing label
// counts as unmarked, so only a check that expects a mark would notice a wrong name.
bool marked(const QWidget& editor, const QString& labelName)
{
    const auto* label = editor.findChild<QLabel*>(labelName);
    return label && label->autoFillBackground() && label->backgroundRole() == QPalette::Highlight;
}

} // namespace

// Some tests build a RehearsalWindow directly and drive it step by step. Others open it with the
// editor's cmdRehearse button and work inside a ScriptedDialogs handler, where the link between
// window and editor can be seen.
class TestRehearsalWindow : public QObject
{
    Q_OBJECT

private slots:
    void keypadAndKeyboardGiveTheModelsSteps_data();
    void keypadAndKeyboardGiveTheModelsSteps();
    void aNewEventCutsThePromptShort();
    void problemsOfMakeAreShownFirstAndMarked();
    void theTreeFollowsTheCurrentMenu();
    void theSegmentIsMarked();
    void afterACallEndsTheKeyboardStillDials();
    void onlyReachableRootsAreOffered();
    void theWindowKeepsItsRootWhileTheProgramRuns();
    void refusalsInTheInterfaceLanguage_data();
    void refusalsInTheInterfaceLanguage();
    void noSoundDeviceIsSaidAndTheCallGoesOn();
    void rehearsingWritesNothing_data();
    void rehearsingWritesNothing();
};

void TestRehearsalWindow::keypadAndKeyboardGiveTheModelsSteps_data()
{
    QTest::addColumn<bool>("keyboard");
    QTest::addColumn<int>("root"); // the index in cbRoot
    QTest::addColumn<QStringList>("events");

    const QList<std::pair<const char*, QStringList>> calls{
        {"sub-menu, replay, back", {u"2"_s, u"1"_s, u"2"_s}},
        {"wrong keys with built-in prompts", {u"9"_s, u"8"_s}},
        {"number menu", {u"4"_s, u"205"_s}},
        {"number at the greeting", {u"205"_s}},
        {"nothing dialled, no-dial replay, hang up", {u"7"_s, u"-"_s, u"h"_s}},
        {"nothing dialled, the exchange's own handling", {u"2"_s, u"-"_s}},
        {"transfer", {u"1"_s}},
        {"a second call", {u"2"_s, u"c"_s, u"5"_s}},
    };
    // Each of the eight calls runs once by keypad and once by keyboard, and the night root adds
    // one row to each round, which makes 18 rows.
    for (const bool keyboard : {false, true}) {
        for (const auto& [name, events] : calls)
            QTest::addRow("%s, %s", keyboard ? "keyboard" : "keypad", name)
                << keyboard << 0 << events;
        QTest::addRow("%s, night root", keyboard ? "keyboard" : "keypad")
            << keyboard << 1 << QStringList{u"1"_s};
    }
}

// Runs the same events through a CallRehearsal of its own and through the window, then compares
// the rows, the menus reported and the files played. The model is the measure here: a fault in the
// model itself would show on both sides and pass.
void TestRehearsalWindow::keypadAndKeyboardGiveTheModelsSteps()
{
    QFETCH(bool, keyboard);
    QFETCH(int, root);
    QFETCH(QStringList, events);

    CallLibrary library;
    const CallScript script = libraryCallScript(library.settings, LibraryType::Ordinary);
    // Handed to the window and not deleted here. The pointer is kept so that the test can read the
    // commands and end playbacks.
    auto* player = new ScriptedPlayer;
    QStringList shownMenus;
    RehearsalWindow window(
        library.installation, script, [&](const QString& key) { shownMenus << key; }, player);
    window.show();
    window.activateWindow();
    // Focus and the Alt letters only work in the active window, so the keyboard rows depend on
    // this wait.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Chosen before the first "c", because a call starts at the root selected at that moment.
    window.findChild<QComboBox*>(u"cbRoot"_s)->setCurrentIndex(root);

    CallRehearsal model(script);
    QStringList modelMenus;
    QStringList modelPlays;
    QStringList windowPlays;
    // Each run begins with a new call, so the "c" inside the row "a second call" starts another
    // one in the same window.
    for (const QString& event : QStringList{u"c"_s} + events) {
        if (event == u"c"_s)
            QVERIFY(model.start(script.roots.at(root)));
        else
            QVERIFY(runOnModel(model, event));
        // One key is noted for each event, even when the menu stays the same, so the window has to
        // report exactly once for each event too.
        modelMenus << model.lastMenuKey();
        // steps() also holds what earlier events gave. Starting at firstNewStep() takes just the
        // steps of this event, and those without a sound file are left out.
        for (qsizetype i = model.firstNewStep(); i < model.steps().size(); ++i) {
            if (!model.steps()[i].soundPath.isEmpty())
                modelPlays << model.steps()[i].soundPath;
        }
        if (keyboard)
            typeEvent(window, event);
        else
            clickEvent(window, event);
        // The prompts are played to their end before the next event, which would otherwise cut
        // them short and leave queued files unopened. That case belongs to
        // aNewEventCutsThePromptShort.
        windowPlays << playedThrough(*player);
        // Checked inside the loop, so that a refusal is reported at the event that caused it.
        QVERIFY2(window.findChild<QLabel*>(u"lbRefusal"_s)->isHidden(),
                 qPrintable(window.findChild<QLabel*>(u"lbRefusal"_s)->text()));
    }

    QStringList expected;
    for (const CallStep& step : model.steps())
        expected << expectedRow(step);
    QCOMPARE(tableRows(window), expected);
    QCOMPARE(shownMenus, modelMenus);
    QCOMPARE(windowPlays, modelPlays);
    // Keeps the comparison above from passing on two empty lists: calls from root 0 must have
    // played something.
    QCOMPARE(modelPlays.isEmpty(), root == 1); // the night menu has no prompt
    // The keys work while the call runs.
    QCOMPARE(button(window, u"cmdKey_5"_s)->isEnabled(), model.isRunning());
    QCOMPARE(button(window, u"cmdDialNothing"_s)->isEnabled(), model.isRunning());
    QCOMPARE(button(window, u"cmdHangUp"_s)->isEnabled(), model.isRunning());
}

// A caller's key stops the prompt playing, and hanging up stops it for good.
void TestRehearsalWindow::aNewEventCutsThePromptShort()
{
    CallLibrary library;
    const CallScript script = libraryCallScript(library.settings, LibraryType::Ordinary);
    auto* player = new ScriptedPlayer;
    RehearsalWindow window(library.installation, script, {}, player);
    // The prompts of the greeting and of the menu behind key 2, as the player should be asked to
    // open them.
    const QString welcome = library.folder.filePath(u"Lib/src/welcome.mp3"_s);
    const QString support = library.folder.filePath(u"Lib/src/support.mp3"_s);

    clickEvent(window, u"c"_s);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    QCOMPARE(player->commands(), (QStringList{u"open "_s + welcome, u"play"_s}));
    clickEvent(window, u"2"_s);
    // The welcome prompt was never finished, so "close" has to come before the next "open".
    QCOMPARE(player->commands(), (QStringList{u"open "_s + welcome, u"play"_s, u"close"_s,
                                              u"open "_s + support, u"play"_s}));
    player->clearCommands();
    clickEvent(window, u"h"_s);
    // Just "close": after hanging up no further prompt is opened.
    QCOMPARE(player->commands(), QStringList{u"close"_s});
    // The arrival, the key 2 and the hanging up make one row each.
    QCOMPARE(tableRows(window).size(), 3);
    QVERIFY(tableRows(window).last().contains(u"The caller hangs up."_s));
    QVERIFY(!button(window, u"cmdKey_1"_s)->isEnabled());
    QVERIFY(button(window, u"cmdCall"_s)->isEnabled());
}

// A library Make cannot write: check's problems stand above the call, and the step whose file
// is one of them is marked with it; a library Make can write shows no banner.
void TestRehearsalWindow::problemsOfMakeAreShownFirstAndMarked()
{
    CallLibrary library;
    {
        RehearsalWindow fine(library.installation,
                             libraryCallScript(library.settings, LibraryType::Ordinary), {},
                             new ScriptedPlayer);
        QVERIFY(fine.findChild<QLabel*>(u"lbProblems"_s)->isHidden());
    }
    QVERIFY(QFile::remove(library.folder.filePath(u"Lib/src/sales.mp3"_s)));
    // Built again after the file was removed, since the problems are part of the script and the
    // earlier one had none to show.
    const CallScript script = libraryCallScript(library.settings, LibraryType::Ordinary);
    // Exactly one problem, so front() is valid and is the one that both the banner and the marked
    // step have to show.
    QCOMPARE(script.problems.size(), 1);
    RehearsalWindow window(library.installation, script, {}, new ScriptedPlayer);
    // isVisible is false for every child of a window that is not shown, so the banner can only be
    // checked after this.
    window.show();
    const auto* banner = window.findChild<QLabel*>(u"lbProblems"_s);
    QVERIFY(banner->isVisible());
    QVERIFY2(banner->text().contains(script.problems.front()), qPrintable(banner->text()));
    clickEvent(window, u"c"_s);
    // Key 1 leads to the step that needs the removed sales.mp3. The arrival in row 0 does not need
    // it and must stay without the mark.
    clickEvent(window, u"1"_s);
    const auto* table = window.findChild<QTableWidget*>(u"tblSteps"_s);
    QCOMPARE(table->rowCount(), 2);
    QVERIFY(table->item(0, 0)->toolTip() != script.problems.front());
    QCOMPARE(table->item(1, 0)->toolTip(), script.problems.front());
}

void TestRehearsalWindow::theTreeFollowsTheCurrentMenu()
{
    CallLibrary library;
    Installation installation = library.installation;
    QWidget mainWindow;
    FrmMain editor(installation, &mainWindow);
    editor.show();
    auto* tree = editor.findChild<QTreeWidget*>(u"tvwMainMenu"_s);

    ScriptedDialogs dialogs;
    QStringList selected;
    dialogs.answerDialog([&](QDialog& dialog) {
        // The cast is unchecked; the name compared after the click confirms that the dialog was
        // the rehearsal window.
        auto& window = static_cast<RehearsalWindow&>(dialog);
        for (const QString& event : {u"c"_s, u"2"_s, u"9"_s, u"2"_s, u"4"_s}) {
            clickEvent(window, event);
            // Read after each event while the rehearsal is still open, because the editor has to
            // follow at once and not when the window closes.
            selected << treeKey(tree);
        }
        // Choosing another root does not start a call, so the tree is read only after the new "c".
        window.findChild<QComboBox*>(u"cbRoot"_s)->setCurrentIndex(1);
        clickEvent(window, u"c"_s);
        selected << treeKey(tree);
    });
    button(editor, u"cmdRehearse"_s)->click();
    QCOMPARE(dialogs.shown().size(), 1);
    QCOMPARE(dialogs.shown().first().text, u"frmRehearsal"_s);
    // Arrives at 1, into 12, a wrong key stays there, back to 1, into the number menu 14; a new
    // call at the night menu.
    QCOMPARE(selected, (QStringList{u"1"_s, u"12"_s, u"12"_s, u"1"_s, u"14"_s, u"2"_s}));
    // Moving the selection along with the call must not count as an edit.
    QVERIFY(!editor.hasUnsavedChanges());
}

// The keys are disabled when the call ends; the focus must not fall into the number box, which
// would take the next digits as typing.
void TestRehearsalWindow::afterACallEndsTheKeyboardStillDials()
{
    CallLibrary library;
    const CallScript script = libraryCallScript(library.settings, LibraryType::Ordinary);
    RehearsalWindow window(library.installation, script, {}, new ScriptedPlayer);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto* number = window.findChild<QLineEdit*>(u"txtNumber"_s);
    // Mouse clicks are used here because they can move the focus as a user's click does; click()
    // leaves it where it was.
    QTest::mouseClick(button(window, u"cmdCall"_s), Qt::LeftButton);
    QTest::mouseClick(button(window, u"cmdKey_2"_s), Qt::LeftButton);
    QTest::mouseClick(button(window, u"cmdHangUp"_s), Qt::LeftButton); // the call ends
    QVERIFY(!window.call().isRunning());
    QVERIFY(!number->hasFocus());
    QTest::mouseClick(button(window, u"cmdCall"_s), Qt::LeftButton);
    // Sent to whichever widget has the focus, as a real key press would be. Sent to the window
    // itself, it would not show that the number box had taken the focus.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_2);
    QCOMPARE(number->text(), QString());
    // The digit was dialled: key 2 leads from the day menu into menu 12.
    QCOMPARE(window.call().currentMenuKey(), u"12"_s);
    // Clicked into, the box takes the digits; once the number is dialled the keys dial again.
    QTest::mouseClick(button(window, u"cmdKey_2"_s), Qt::LeftButton); // back to the day menu
    QTest::mouseClick(number, Qt::LeftButton);
    QVERIFY(number->hasFocus());
    QTest::keyClicks(QApplication::focusWidget(), u"205"_s);
    QCOMPARE(number->text(), u"205"_s);
    // Return dials 205, which ends the call, so this is the second way for the focus to be left in
    // the box.
    QTest::keyClick(number, Qt::Key_Return);
    QVERIFY(!window.call().isRunning());
    QVERIFY(!number->hasFocus());
}

void TestRehearsalWindow::onlyReachableRootsAreOffered()
{
    CallLibrary library;
    const CallScript script = libraryCallScript(library.settings, LibraryType::Ordinary);
    RehearsalWindow window(library.installation, script, {}, new ScriptedPlayer);
    auto* roots = window.findChild<QComboBox*>(u"cbRoot"_s);
    QStringList offered;
    for (int i = 0; i < roots->count(); ++i)
        offered << roots->itemData(i).toString();
    QCOMPARE(offered, (QStringList{u"1"_s, u"2"_s, u"K"_s, u"X"_s}));
}

void TestRehearsalWindow::theWindowKeepsItsRootWhileTheProgramRuns()
{
    CallLibrary library;
    Installation installation = library.installation;
    QWidget mainWindow;
    FrmMain editor(installation, &mainWindow);
    ScriptedDialogs dialogs;
    QStringList roots;
    QList<QRect> places;
    // Notes the root and the place as the window opens with them, so it has to run before a
    // handler changes either.
    const auto look = [&](QDialog& dialog) {
        roots << static_cast<RehearsalWindow&>(dialog).root();
        places << dialog.geometry();
    };
    // The handlers are used up in the order they are given. The first notes the state and then
    // changes it; the second, for the next opening, only looks.
    dialogs.answerDialog([&](QDialog& dialog) {
        look(dialog);
        static_cast<RehearsalWindow&>(dialog).setRoot(u"X"_s);
        dialog.setGeometry(QRect(20, 30, 500, 400));
    });
    dialogs.answerDialog(look);
    button(editor, u"cmdRehearse"_s)->click();
    button(editor, u"cmdRehearse"_s)->click();
    // The first opening starts at root 1, and the second has to come up with the X set during the
    // first.
    QCOMPARE(roots, (QStringList{u"1"_s, u"X"_s}));
    QCOMPARE(places.last(), QRect(20, 30, 500, 400));
}

void TestRehearsalWindow::theSegmentIsMarked()
{
    const TemporaryProgramFolder folder(ProgramData::Installed);
    Installation installation = twoSegmentLibrary(folder);
    QWidget mainWindow;
    FrmMainMode1 editor(installation, &mainWindow, nullptr, new ScriptedPlayer);
    editor.show();

    ScriptedDialogs dialogs;
    QList<QList<bool>> marks;
    // Gives the state of all three titles, so a check covers both the mark that should be there
    // and the ones that should be gone.
    const auto markedNow = [&editor] {
        return QList<bool>{marked(editor, u"lbOgmTitle_0"_s), marked(editor, u"lbOgmTitle_1"_s),
                           marked(editor, u"lbOgmTitle_2"_s)};
    };
    dialogs.answerDialog([&](QDialog& dialog) {
        auto& window = static_cast<RehearsalWindow&>(dialog);
        clickEvent(window, u"c"_s);
        marks << markedNow();
        // Dialling nothing takes the caller on to the second segment, which twoSegmentLibrary
        // switched on for this purpose.
        clickEvent(window, u"-"_s);
        marks << markedNow();
        clickEvent(window, u"2"_s); // back to the greeting
        marks << markedNow();
    });
    button(editor, u"cmdRehearse"_s)->click();
    QCOMPARE(dialogs.shown().size(), 1);
    QCOMPARE(marks, (QList<QList<bool>>{
                        {true, false, false}, {false, true, false}, {true, false, false}}));
    // Once the window has closed nothing stays marked.
    QCOMPARE(markedNow(), (QList<bool>{false, false, false}));
}

void TestRehearsalWindow::refusalsInTheInterfaceLanguage_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("arguments");

    // Four refusals in each of three languages, 12 rows. The last event of each row is the one
    // refused; those before it bring the call to that point.
    for (int language = 0; language < 3; ++language) {
        const QByteArray name = QByteArray::number(language);
        QTest::addRow("language %d, before the call", language)
            << language << QStringList{u"1"_s} << u"2011"_s << QStringList();
        // Key 1 transfers the caller and so ends the call; the second 1 then comes too late.
        QTest::addRow("language %d, after the call", language)
            << language << QStringList{u"c"_s, u"1"_s, u"1"_s} << u"2012"_s << QStringList();
        QTest::addRow("language %d, no key", language)
            << language << QStringList{u"c"_s, u"1*"_s} << u"2013"_s << QStringList{u"1*"_s};
        // Menu 12 takes single keys, so the number 12 is refused there. "menu 12" only stands for
        // the menu's path, which is not known before the script is built.
        QTest::addRow("language %d, a number where keys are taken", language)
            << language << QStringList{u"c"_s, u"2"_s, u"12"_s} << u"2014"_s
            << QStringList{u"menu 12"_s};
    }
}

void TestRehearsalWindow::refusalsInTheInterfaceLanguage()
{
    QFETCH(int, language);
    QFETCH(QStringList, events);
    QFETCH(QString, key);
    QFETCH(QStringList, arguments);

    CallLibrary library;
    // The same library folder opened again in the row's language; library.installation stays
    // available for comparing the texts.
    const Installation installation = library.folder.installation(u"Lib"_s, language);
    const CallScript script = libraryCallScript(Settings(installation), LibraryType::Ordinary);
    RehearsalWindow window(installation, script, {}, new ScriptedPlayer);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Taken off the list so that the loop sends just the events leading up to it, which are
    // accepted.
    const QString last = events.takeLast();
    for (const QString& event : events)
        clickEvent(window, event);
    // A refused event must not add a step, so the rows are kept for comparison.
    const QStringList before = tableRows(window);
    // The last event by the keyboard, where a button could not send it.
    typeEvent(window, last);

    if (arguments == QStringList{u"menu 12"_s})
        arguments = {script.menu(u"12"_s)->path};
    const QString wording = LoadText(installation, u"frmRehearsal", key);
    // Without this an unknown key would let an empty message match an empty wording.
    QVERIFY(!wording.isEmpty());
    // A text that is the same as that of library.installation would mean that the translation is
    // not used, and the comparison below would not notice.
    if (language != 0)
        QVERIFY(wording != LoadText(library.installation, u"frmRehearsal", key));
    const auto* refusal = window.findChild<QLabel*>(u"lbRefusal"_s);
    QVERIFY(refusal->isVisible());
    QCOMPARE(refusal->text(), filledText(wording, arguments));
    QCOMPARE(tableRows(window), before);

    // The next event taken puts the message away.
    clickEvent(window, u"c"_s);
    QVERIFY(refusal->isHidden());
}

void TestRehearsalWindow::noSoundDeviceIsSaidAndTheCallGoesOn()
{
    CallLibrary library;
    const CallScript script = libraryCallScript(library.settings, LibraryType::Ordinary);
    auto* player = new ScriptedPlayer;
    RehearsalWindow window(library.installation, script, {}, player);
    window.show();
    const auto* sound = window.findChild<QLabel*>(u"lbSound"_s);
    QVERIFY(sound->isHidden());

    clickEvent(window, u"c"_s);
    // The test plays the part of the sound device: the window learns how a playback ended only
    // from this report.
    player->finish(PromptPlayer::NoSoundDevice);
    QVERIFY(sound->isVisible());
    QCOMPARE(sound->text(),
             LoadText(library.installation, u"frmRehearsal", u"1030")
                 .arg(QDir::toNativeSeparators(library.folder.filePath(u"Lib/src/welcome.mp3"_s))));

    // The call goes on; a wrong key queues the built-in prompt and the menu again. A file that
    // cannot be played is said, and the next one plays.
    player->clearCommands();
    clickEvent(window, u"9"_s);
    // The wrong key adds two steps to the arrival, the built-in prompt and the menu played again.
    QCOMPARE(tableRows(window).size(), 3);
    // Only "open" and "play" for the built-in prompt; the menu's own prompt waits in the queue
    // until this one has ended.
    QCOMPARE(player->commands().size(), 2);
    const QString builtIn = player->commands().first().mid(5);
    player->clearCommands();
    // A file that fails is reported by name, then closed, and the queue moves on to the welcome
    // prompt as it would after a success.
    player->finish(PromptPlayer::Failure);
    QCOMPARE(sound->text(), LoadText(library.installation, u"frmRehearsal", u"1031")
                                .arg(QDir::toNativeSeparators(builtIn)));
    QCOMPARE(
        player->commands(),
        (QStringList{u"close"_s, u"open "_s + library.folder.filePath(u"Lib/src/welcome.mp3"_s),
                     u"play"_s}));
    player->finish(PromptPlayer::Successful);
    // A prompt that plays to its end takes the message away.
    QVERIFY(sound->isHidden());
}

void TestRehearsalWindow::rehearsingWritesNothing_data()
{
    QTest::addColumn<int>("type");
    QTest::newRow("menu-tree editor") << int(Ordinary);
    QTest::newRow("multi-segment editor") << int(MultiSegment);
}

void TestRehearsalWindow::rehearsingWritesNothing()
{
    QFETCH(int, type);

    CallLibrary library;
    // The second segment is switched on inside the library's own folder, so that one digest covers
    // both kinds of editor.
    Installation installation =
        type == MultiSegment ? twoSegmentLibrary(library.folder) : library.installation;
    // Taken after twoSegmentLibrary has changed config.ini, or that change would be taken for one
    // made by the rehearsal.
    const QStringList before = treeDigest(library.folder.path());
    {
        // The block ends the editor before the second digest, so anything written while closing
        // would be found too. The editor is declared after the main window it was given and is
        // destroyed before it.
        QWidget mainWindow;
        std::unique_ptr<EditorWindow> editor;
        if (type == MultiSegment)
            editor = std::make_unique<FrmMainMode1>(installation, &mainWindow, nullptr,
                                                    new ScriptedPlayer);
        else
            editor = std::make_unique<FrmMain>(installation, &mainWindow);
        editor->show();
        ScriptedDialogs dialogs;
        int steps = 0;
        dialogs.answerDialog([&](QDialog& dialog) {
            auto& window = static_cast<RehearsalWindow&>(dialog);
            window.show();
            window.activateWindow();
            // Inside the handler a failed check returns from the handler alone. steps then stays 0
            // and the check after the click fails as well.
            QVERIFY(QTest::qWaitForWindowActive(&window));
            // Each event is sent by click and again by keyboard, and the list suits neither
            // library entirely. Refused events are welcome, since they must not write anything
            // either.
            for (const QString& event : {u"c"_s, u"9"_s, u"2"_s, u"205"_s, u"-"_s, u"1"_s, u"c"_s,
                                         u"3"_s, u"h"_s, u"1"_s}) {
                clickEvent(window, event);
                typeEvent(window, event);
            }
            // Copied while the window is open; the check that it is above 1 shows that a call
            // really ran and the unchanged folder means something.
            steps = int(window.call().steps().size());
        });
        button(*editor, u"cmdRehearse"_s)->click();
        QCOMPARE(dialogs.shown().size(), 1);
        QVERIFY(steps > 1);
        QVERIFY(!editor->hasUnsavedChanges());
        editor->QueryUnload();
    }
    QCOMPARE(treeDigest(library.folder.path()), before);
}

QTEST_MAIN(TestRehearsalWindow)
#include "tst_rehearsalwindow.moc"
