/*
 * Rehearses calls to a library: the user starts a call, dials, waits or hangs up, and the window
 * lists each step and plays its prompts. The buttons and digit shortcuts, and Enter in the number
 * box, pass through takeEvent(), which asks the call object and then updates the transcript, the
 * keys, the editor's menu and the sound. Prompts wait in m_toPlay as step numbers; playNext()
 * starts one and onPlayerDone() starts the next. m_playing is the step being played, or -1 for
 * none. newRehearsalButton() builds the script, opens the window and remembers its place.
 */
#include "ui/rehearsalwindow.h"

#include "settings/error.h"
#include "settings/language.h"
#include "settings/settings.h"
#include "ui/busypointer.h"
#include "ui/dialogs.h"
#include "ui/editorwindow.h"
#include "ui/mnemonics.h"
#include "ui/qtpromptplayer.h"
#include "voiceset/callscripts.h"

#include <QColor>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace ivr {

namespace {

// "1:05.3": minutes, then seconds to a tenth, the same in every language.
QString clockText(qint64 ms)
{
    // For 65300 ms the minutes are 65300 / 60000 = 1 and the rest is 5300 ms, or 5.3, padded to
    // four characters as "05.3".
    return u"%1:%2"_s.arg(ms / 60000).arg(double(ms % 60000) / 1000, 4, 'f', 1, u'0');
}

QString secondsText(qint64 ms)
{
    return QString::number(double(ms) / 1000, 'f', 1);
}

// Makes a read-only item. The tooltip repeats the text because rows do not wrap and a narrow
// column cuts it off.
QTableWidgetItem* cell(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    item->setToolTip(text);
    return item;
}

} // namespace

// Without a player the window creates its own. One passed in is given the window as parent, so the
// window deletes it and the caller must not. The installation is kept by reference and has to
// outlive the window.
RehearsalWindow::RehearsalWindow(const Installation& installation, CallScript script,
                                 MenuShown showMenu, PromptPlayer* player, QWidget* parent)
    : QDialog(parent), m_installation(installation), m_script(std::move(script)),
      m_showMenu(std::move(showMenu)), m_player(player ? player : new QtPromptPlayer(this))
{
    setObjectName(u"frmRehearsal"_s);
    setWindowTitle(text(1000));
    m_player->setParent(this);
    connect(m_player, &PromptPlayer::done, this, &RehearsalWindow::onPlayerDone);
    buildControls();
    assignButtonMnemonics(this);
    // Sets the keys to match the state of the call before the first event.
    showRunning();
    // Beside the tree it follows, on a small screen too.
    const QRect screen = this->screen()->availableGeometry();
    // At most 900 by 560, and less on a small screen: with 1280 by 720 available, the width is
    // 1280 * 3 / 5 = 768 and the height stays 560, since nine tenths would be 648.
    resize(std::min(900, screen.width() * 3 / 5), std::min(560, screen.height() * 9 / 10));
}

QString RehearsalWindow::root() const
{
    return m_cbRoot->currentData().toString();
}

// A key that is not in the list leaves the selection alone; a remembered root may have gone from
// the library since.
void RehearsalWindow::setRoot(const QString& rootKey)
{
    const int index = m_cbRoot->findData(rootKey);
    if (index >= 0)
        m_cbRoot->setCurrentIndex(index);
}

QString RehearsalWindow::text(int key) const
{
    return LoadText(m_installation, u"frmRehearsal", QString::number(key));
}

void RehearsalWindow::buildControls()
{
    auto* layout = new QVBoxLayout(this);
    // What check says, before anything is rehearsed on a library Make cannot write.
    m_lbProblems = new QLabel(this);
    m_lbProblems->setObjectName(u"lbProblems"_s);
    m_lbProblems->setWordWrap(true);
    m_lbProblems->setStyleSheet(u"color:#a41e1e; background:#fbeaea; padding:4px"_s);
    m_lbProblems->setText(text(1032) + u'\n' + m_script.problems.join(u'\n'));
    m_lbProblems->setVisible(!m_script.problems.isEmpty());
    layout->addWidget(m_lbProblems);
    auto* rootRow = new QHBoxLayout;
    auto* lbRoot = new QLabel(text(1002), this);
    lbRoot->setObjectName(u"lbRoot"_s);
    m_cbRoot = new QComboBox(this);
    m_cbRoot->setObjectName(u"cbRoot"_s);
    // The box shows the menu's path and keeps its key as data, which root() and setRoot() work
    // with. The script must know a menu for each of its roots.
    for (const QString& root : m_script.roots)
        m_cbRoot->addItem(m_script.menu(root)->path, root);
    lbRoot->setBuddy(m_cbRoot);
    auto* cmdCall = new QPushButton(text(1003), this);
    cmdCall->setObjectName(u"cmdCall"_s);
    // Takes the root at the moment of the click, so the box can be changed between calls.
    connect(cmdCall, &QPushButton::clicked, this, [this] {
        takeEvent([this](LanguageText* refusal) {
            return m_call.start(m_cbRoot->currentData().toString(), refusal);
        });
    });
    rootRow->addWidget(lbRoot);
    rootRow->addWidget(m_cbRoot, 1);
    rootRow->addWidget(cmdCall);
    layout->addLayout(rootRow);

    auto* callRow = new QHBoxLayout;
    callRow->addWidget(buildKeypad(), 0);
    m_tblSteps = new QTableWidget(0, columnCount, this);
    m_tblSteps->setObjectName(u"tblSteps"_s);
    m_tblSteps->setHorizontalHeaderLabels(
        {text(1010), text(1011), text(1012), text(1013), text(1014), text(1015)});
    m_tblSteps->verticalHeader()->setVisible(false);
    m_tblSteps->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tblSteps->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tblSteps->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tblSteps->setWordWrap(false);
    m_tblSteps->setAlternatingRowColors(true);
    QHeaderView* header = m_tblSteps->horizontalHeader();
    // Columns are as wide as their contents, except column 4, the step's outcome, which takes the
    // remaining width.
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(4, QHeaderView::Stretch);
    callRow->addWidget(m_tblSteps, 1);
    layout->addLayout(callRow, 1);

    m_lbRefusal = new QLabel(this);
    m_lbRefusal->setObjectName(u"lbRefusal"_s);
    m_lbRefusal->setWordWrap(true);
    m_lbRefusal->setStyleSheet(u"color:#a41e1e; font-weight:bold"_s);
    m_lbRefusal->hide();
    layout->addWidget(m_lbRefusal);
    m_lbSound = new QLabel(this);
    m_lbSound->setObjectName(u"lbSound"_s);
    m_lbSound->setWordWrap(true);
    m_lbSound->setStyleSheet(u"color:#7a4b00"_s);
    m_lbSound->hide();
    layout->addWidget(m_lbSound);

    auto* closeRow = new QHBoxLayout;
    closeRow->addStretch(1);
    auto* cmdClose = new QPushButton(text(1008), this);
    cmdClose->setObjectName(u"cmdClose"_s);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    closeRow->addWidget(cmdClose);
    layout->addLayout(closeRow);

    // Enter belongs to the number box; no button takes it over.
    for (QPushButton* button : findChildren<QPushButton*>())
        button->setAutoDefault(false);
    // Focus starts on the call button and not in the number box, so the digit shortcuts work from
    // the beginning.
    cmdCall->setFocus();
}

QWidget* RehearsalWindow::buildKeypad()
{
    auto* keypad = new QGroupBox(text(1016), this);
    keypad->setObjectName(u"fraKeypad"_s);
    // As wide as its keys need: the rest goes to the transcript.
    keypad->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto* layout = new QVBoxLayout(keypad);
    auto* keys = new QGridLayout;
    // Digits 1 to 9 count from 0 for the grid: 5 gives row 4 / 3 = 1 and column 4 % 3 = 1, the
    // middle key.
    for (int digit = 0; digit <= 9; ++digit) {
        const QString key = QString::number(digit);
        auto* button = new QPushButton(key, keypad);
        button->setObjectName(u"cmdKey_"_s + key);
        button->setFixedSize(56, 36);
        // A telephone's layout: 1 to 9 in rows of three, 0 below 8.
        if (digit == 0)
            keys->addWidget(button, 3, 1);
        else
            keys->addWidget(button, (digit - 1) / 3, (digit - 1) % 3);
        // Shared by the button and the shortcut. The key is captured by value because the lambda
        // outlives this pass of the loop.
        const auto dial = [this, key] {
            takeEvent([this, key](LanguageText* refusal) { return m_call.dial(key, refusal); });
        };
        connect(button, &QPushButton::clicked, this, dial);
        // The keyboard's digits dial anywhere in the window but in the number box, which takes
        // them as typing.
        connect(new QShortcut(QKeySequence(Qt::Key_0 + digit), this), &QShortcut::activated, this,
                dial);
        m_cmdKey << button;
    }
    layout->addLayout(keys);

    m_cmdDialNothing = new QPushButton(text(1004), keypad);
    m_cmdDialNothing->setObjectName(u"cmdDialNothing"_s);
    connect(m_cmdDialNothing, &QPushButton::clicked, this, [this] {
        takeEvent([this](LanguageText* refusal) { return m_call.dialNothing(refusal); });
    });
    layout->addWidget(m_cmdDialNothing);
    m_cmdHangUp = new QPushButton(text(1005), keypad);
    m_cmdHangUp->setObjectName(u"cmdHangUp"_s);
    connect(m_cmdHangUp, &QPushButton::clicked, this, [this] {
        takeEvent([this](LanguageText* refusal) { return m_call.hangUp(refusal); });
    });
    layout->addWidget(m_cmdHangUp);

    auto* lbNumber = new QLabel(text(1006), keypad);
    lbNumber->setObjectName(u"lbNumber"_s);
    layout->addWidget(lbNumber);
    auto* numberRow = new QHBoxLayout;
    m_txtNumber = new QLineEdit(keypad);
    m_txtNumber->setObjectName(u"txtNumber"_s);
    m_txtNumber->setMaximumWidth(90);
    // The keyboard's digits dial; the box takes them only once the user clicks into it, never
    // because the focus fell there when the keys were disabled at the end of a call.
    m_txtNumber->setFocusPolicy(Qt::ClickFocus);
    lbNumber->setBuddy(m_txtNumber);
    connect(m_txtNumber, &QLineEdit::returnPressed, this, &RehearsalWindow::dialNumber);
    m_cmdDialNumber = new QPushButton(text(1007), keypad);
    m_cmdDialNumber->setObjectName(u"cmdDialNumber"_s);
    connect(m_cmdDialNumber, &QPushButton::clicked, this, &RehearsalWindow::dialNumber);
    numberRow->addWidget(m_txtNumber);
    numberRow->addWidget(m_cmdDialNumber);
    layout->addLayout(numberRow);
    layout->addStretch(1);
    return keypad;
}

// takeEvent() returns nothing, so the refusal label tells the outcome: hidden means accepted. A
// refused number stays in the box to be corrected. isHidden() asks for the label's own state, so
// the answer does not depend on whether the window is on screen.
void RehearsalWindow::dialNumber()
{
    const QString number = m_txtNumber->text();
    takeEvent([this, &number](LanguageText* refusal) { return m_call.dial(number, refusal); });
    if (m_lbRefusal->isHidden()) {
        m_txtNumber->clear();
        // The next digits dial again.
        m_tblSteps->setFocus(Qt::OtherFocusReason);
    }
}

// Runs one action of the caller. The event returns false and fills in the refusal when the call
// does not accept it; then only the refusal is shown, and the transcript and any prompt being
// played go on as they were.
void RehearsalWindow::takeEvent(const std::function<bool(LanguageText*)>& event)
{
    LanguageText refusal;
    if (!event(&refusal)) {
        m_lbRefusal->setText(textIn(m_installation, refusal));
        m_lbRefusal->show();
        return;
    }
    m_lbRefusal->hide();
    // The order matters: stopPlaying() empties the queue that showNewSteps() fills, and playNext()
    // needs it filled. The old prompt stops as soon as the caller acts.
    stopPlaying();
    showNewSteps();
    showRunning();
    // The callback is optional; it receives the key of the menu the call was last in.
    if (m_showMenu)
        m_showMenu(m_call.lastMenuKey());
    playNext();
}

// Adds the steps of the latest event to the transcript and queues their sounds. Earlier rows are
// not rebuilt.
void RehearsalWindow::showNewSteps()
{
    const QList<CallStep>& steps = m_call.steps();
    const qsizetype first = m_call.firstNewStep();
    // Follows the length of the step list, so rows left over from a longer list disappear.
    m_tblSteps->setRowCount(int(steps.size()));
    for (qsizetype i = first; i < steps.size(); ++i) {
        const CallStep& step = steps[i];
        // The text for a step with neither a prompt nor a built-in announcement; the two other
        // cases include the length in seconds.
        QString heard = text(1022);
        if (step.heard == CallHeard::Prompt)
            heard = text(1020).arg(secondsText(step.lengthMs));
        else if (step.heard == CallHeard::BuiltIn)
            heard = text(1021).arg(secondsText(step.lengthMs));
        // A "-" stands in the step for an entry that has a text of its own here; other keys are
        // shown as dialled.
        const QString keys = step.keys == u"-"_s ? text(1023) : step.keys;
        const QStringList cells{clockText(step.atMs), keys, step.menuPath, heard, step.next,
                                step.fileName};
        for (int column = 0; column < columnCount; ++column) {
            QTableWidgetItem* item = cell(cells[column]);
            // A step whose file Make cannot write is marked, with the problem on the row.
            if (!step.problem.isEmpty()) {
                item->setForeground(QColor(0xa4, 0x1e, 0x1e));
                item->setToolTip(step.problem);
            }
            m_tblSteps->setItem(int(i), column, item);
        }
        // Steps without a sound file are skipped. The queue holds positions in the step list, so
        // it has to be emptied before that list is replaced, which takeEvent() does only after the
        // event has been accepted and before any are played.
        if (!step.soundPath.isEmpty())
            m_toPlay << i;
    }
    // Keeps the latest step in view; an empty list has no last row.
    if (!steps.isEmpty())
        m_tblSteps->scrollToItem(m_tblSteps->item(int(steps.size() - 1), 0));
}

// The caller's keys work while the call runs; a new call can start at any time.
void RehearsalWindow::showRunning()
{
    // The digit keys, the other call buttons and the number box share one parent, the keypad box.
    // Comparing parents therefore finds the focus on any of them.
    const bool running = m_call.isRunning();
    // The focus on a key about to be disabled goes to the transcript, where digits still dial.
    if (!running && focusWidget() &&
        focusWidget()->parentWidget() == m_cmdDialNothing->parentWidget())
        m_tblSteps->setFocus(Qt::OtherFocusReason);
    for (QPushButton* key : m_cmdKey)
        key->setEnabled(running);
    m_cmdDialNumber->setEnabled(running);
    m_cmdDialNothing->setEnabled(running);
    m_cmdHangUp->setEnabled(running);
}

// Starts the first waiting prompt and returns at once. onPlayerDone() calls it again after each
// end, until the queue is empty.
void RehearsalWindow::playNext()
{
    if (m_toPlay.isEmpty())
        return;
    const qsizetype step = m_toPlay.takeFirst();
    const QString path = m_call.steps().at(step).soundPath;
    try {
        // Set before the player starts, so that a report of its end finds the step it belongs to.
        m_playing = step;
        m_tblSteps->selectRow(int(step));
        m_player->open(path);
        m_player->play();
    } catch (const Error& error) {
        // An Error here means that playback could not start at all. The remaining prompts are
        // dropped, so it is shown once and not for each of them.
        m_playing = -1;
        m_toPlay.clear();
        showSoundProblem(errorText(m_installation, error));
    }
}

void RehearsalWindow::stopPlaying()
{
    m_toPlay.clear();
    if (m_playing < 0)
        return;
    // Cleared before close(), because the player may report the aborted playback from inside that
    // call; onPlayerDone() then has no step to act on.
    m_playing = -1;
    m_player->close();
}

void RehearsalWindow::onPlayerDone(int notifyCode)
{
    // An aborted or superseded prompt neither shows a message nor starts the next one. The queue
    // and m_playing stay as they are until the next accepted event clears them.
    if (notifyCode == PromptPlayer::Superseded || notifyCode == PromptPlayer::Aborted ||
        m_playing < 0)
        return;
    // Read while m_playing still gives the step; the next line resets it.
    const QString file = QDir::toNativeSeparators(m_call.steps().at(m_playing).soundPath);
    m_playing = -1;
    m_player->close();
    switch (notifyCode) {
    case PromptPlayer::Successful:
        // A prompt that played to its end withdraws an earlier sound message.
        m_lbSound->hide();
        break;
    case PromptPlayer::NoSoundDevice:
        // The rest of the call would find no device either; the transcript goes on.
        m_toPlay.clear();
        showSoundProblem(text(1030).arg(file));
        break;
    // Any other code concerns this file alone: it is named in the message and the next prompt is
    // still tried.
    default:
        showSoundProblem(text(1031).arg(file));
        break;
    }
    // Does nothing after a missing sound device, whose case has emptied the queue.
    playNext();
}

void RehearsalWindow::showSoundProblem(const QString& text)
{
    m_lbSound->setText(text);
    m_lbSound->show();
}

// The click handler refers to the editor and the installation, so both must live as long as the
// button can be clicked. The editor is the context of the connection, which ends with it.
QPushButton* newRehearsalButton(EditorWindow& editor, const Installation& installation,
                                int libraryType, QWidget* parent)
{
    auto* button = new QPushButton(LoadText(installation, u"frmRehearsal", u"1001"), parent);
    button->setObjectName(u"cmdRehearse"_s);
    QObject::connect(button, &QPushButton::clicked, &editor, [&editor, &installation, libraryType] {
        // The script is built from settings created anew below, not from the editor's fields, so
        // unsaved changes have to be settled first. If that is refused, no window opens.
        if (!editor.settleUnsavedChanges(installation))
            return;
        const QString title = LoadText(installation, u"frmRehearsal", u"1000");
        CallScript script;
        // The busy pointer ends with this block, before any message box or the window appears.
        try {
            const BusyPointer busy;
            script = libraryCallScript(Settings(installation), libraryType);
        } catch (const Error& error) {
            Dialogs::current().message(&editor, errorText(installation, error), title,
                                       Dialogs::Icon::Critical);
            return;
        }
        // Without a root there is no menu a call could start in, so the user is told and the
        // window is not built.
        if (script.roots.isEmpty()) {
            Dialogs::current().message(&editor, LoadText(installation, u"frmRehearsal", u"1009"),
                                       title, Dialogs::Icon::Information);
            return;
        }
        RehearsalWindow window(
            installation, std::move(script),
            [&editor](const QString& key) { editor.showCallMenu(key); }, nullptr, &editor);
        // Where it was for this library while the program runs; the first time at the right of
        // the editor's window, so that its menu tree stays in sight.
        static QHash<QString, std::pair<QString, QRect>> places;
        // The folder and not the library's name is the key under which root and geometry are
        // remembered.
        const QString library = installation.libraryFolder(installation.currentLibrary);
        if (const auto place = places.constFind(library); place != places.cend()) {
            window.setRoot(place->first);
            window.setGeometry(place->second);
        } else {
            // Right edges meet unless the window is wider than the editor; then the left edges do.
            // An editor from 100 to 1299 and a window 900 wide give max(100, 399) = 399.
            const QRect host = editor.window()->geometry();
            window.move(std::max(host.left(), host.right() - window.width()), host.top() + 40);
        }
        Dialogs::current().exec(&window);
        // Read after the window has closed but while it still exists, and stored over the earlier
        // entry for this library.
        places.insert(library, {window.root(), window.geometry()});
        // The callback gave the editor a menu key after each accepted event; the empty key follows
        // once the rehearsal is over.
        editor.showCallMenu(QString());
    });
    return button;
}

} // namespace ivr
