/*
 * Shows and edits the prompt file names and key operations of the selected node on two pages, one
 * for the node itself and one for the case without dialling. KeyOperations holds the operation
 * state: picks go to it through recordEdit, and its signals bring the new state back into the
 * widgets with their signals blocked. Prompt names wait in their boxes until storePrompt writes
 * them, and m_lastStored keeps the text each box is compared with. A node must be selected before
 * anything is stored, and nothing is stored after queryUnload. Both pages share one player and one
 * playing state.
 */
#include "ui/nodepane.h"

#include "audio/promptconversion.h"
#include "editor/promptfiles.h"
#include "editor/valuerefusal.h"
#include "settings/error.h"
#include "settings/language.h"
#include "ui/dialogs.h"
#include "ui/focusmove.h"
#include "ui/promptconversionoffer.h"
#include "ui/promptcopyoffer.h"
#include "ui/qtpromptplayer.h"
#include "ui/speakdialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace ivr {

namespace {

using Trio = KeyOperations::Trio;

// First index into m_lists; the second is the member, 0 to 2.
int trioIndex(Trio trio)
{
    return trio == Trio::Key ? 0 : 1;
}

// Object names follow this pattern: "cbOper" with index 2 gives "cbOper_2".
QString indexed(const QString& name, int index)
{
    return name + u'_' + QString::number(index);
}

// A focus change that the user made inside the window, not the window losing activation to a
// message box or a dialog that the focus-out handling itself may show.
} // namespace

NodePane::NodePane(Installation& installation, std::function<QString()> sourceFolder,
                   QWidget* parent, PromptPlayer* player)
    : QWidget(parent), m_installation(installation), m_settings(installation),
      m_sourceFolder(std::move(sourceFolder)), m_operations(m_settings),
      m_player(player ? player : new QtPromptPlayer(this))
{
    // The pane takes ownership of a player passed in too, and deletes it along with its other
    // children.
    m_player->setParent(this);
    m_player->setObjectName(u"mciOGM"_s);
    connect(m_player, &PromptPlayer::done, this, &NodePane::onPlaybackDone);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_tbsFile = new QTabBar(this);
    m_tbsFile->setObjectName(u"tbsFile"_s);
    m_tbsFile->setTabData(m_tbsFile->addTab(u"1018"_s), u"tbsFile_Base"_s);
    m_tbsFile->setTabData(m_tbsFile->addTab(u"1017"_s), u"tbsFile_NoDial"_s);
    m_tbsFile->setExpanding(false);
    // Connected only after both tabs exist: adding the first tab already emits currentChanged, and
    // showPage would then reach for page frames that are not built yet.
    connect(m_tbsFile, &QTabBar::currentChanged, this, &NodePane::showPage);
    layout->addWidget(m_tbsFile);
    for (const Page page : {BasePage, NoDialPage}) {
        m_fraFile[page] = buildPage(page);
        layout->addWidget(m_fraFile[page], 1);
    }
    // Needs both pages, because it writes to widgets of each. The key captions given to the tabs
    // above are replaced here.
    localize();

    // Connected after the widgets are built, since the slots write straight into them.
    connect(&m_operations, &KeyOperations::listChanged, this, &NodePane::mirrorList);
    connect(&m_operations, &KeyOperations::paneChanged, this, &NodePane::mirrorPane);
    connect(&m_operations, &KeyOperations::noDialPageLoaded, this, &NodePane::showNoDialPrompt);

    // Nothing can be edited before a node is selected.
    m_fraFile[BasePage]->setEnabled(false);
    m_fraOper->hide();
    m_chkNoDialDeal->hide();
    m_tbsFile->setEnabled(false);
    showPage(BasePage);
    // Gives the play buttons their first caption; localize sets only their tooltips.
    setPlaying(false);
}

// Both pages get the same prompt row. Below it the base page has the key operations, the no-dial
// tick box and the tips, the other page only its own operation lists. The members for those parts
// are set here, so both pages must be built before localize or a mirror slot runs.
QGroupBox* NodePane::buildPage(Page page)
{
    auto* frame = new QGroupBox(this);
    frame->setObjectName(indexed(u"fraFile"_s, page));
    auto* layout = new QVBoxLayout(frame);

    auto* promptRow = new QHBoxLayout;
    m_lbFileName[page] = new QLabel(frame);
    m_lbFileName[page]->setObjectName(indexed(u"lbFileName"_s, page));
    m_txtFileName[page] = new QLineEdit(frame);
    m_txtFileName[page]->setObjectName(indexed(u"txtFileName"_s, page));
    m_txtFileName[page]->setToolTip(u"Double click to edit!"_s);
    // Leaving the box and double-clicking it are handled in eventFilter.
    m_txtFileName[page]->installEventFilter(this);
    connect(m_txtFileName[page], &QLineEdit::textChanged, this, &NodePane::pendingPromptChanged);
    // Enter stores as leaving the box does.
    connect(m_txtFileName[page], &QLineEdit::returnPressed, this,
            [this, page] { storePrompt(page); });
    m_lbFileName[page]->setBuddy(m_txtFileName[page]);
    // The double click on the box picks a file too; the button shows that it can be done.
    m_cmdBrowse[page] = new QPushButton(frame);
    m_cmdBrowse[page]->setObjectName(indexed(u"cmdBrowse"_s, page));
    connect(m_cmdBrowse[page], &QPushButton::clicked, this, [this, page] {
        pickPromptFile(page);
        m_txtFileName[page]->setFocus(Qt::OtherFocusReason);
    });
    m_cmdPlay[page] = new QPushButton(frame);
    m_cmdPlay[page]->setObjectName(indexed(u"cmdPlay"_s, page));
    connect(m_cmdPlay[page], &QPushButton::clicked, this, [this, page] { listen(page); });
    promptRow->addWidget(m_lbFileName[page]);
    promptRow->addWidget(m_txtFileName[page], 1);
    // A spoken placeholder until the real recording exists.
    m_cmdSpeak[page] = new QPushButton(frame);
    m_cmdSpeak[page]->setObjectName(indexed(u"cmdSpeak"_s, page));
    connect(m_cmdSpeak[page], &QPushButton::clicked, this, [this, page] { speakPrompt(page); });
    promptRow->addWidget(m_cmdBrowse[page]);
    promptRow->addWidget(m_cmdSpeak[page]);
    promptRow->addWidget(m_cmdPlay[page]);
    layout->addLayout(promptRow);

    if (page == BasePage) {
        m_fraOper = buildOperationFrame(Trio::Key, frame);
        layout->addWidget(m_fraOper);
        m_chkNoDialDeal = new QCheckBox(frame);
        m_chkNoDialDeal->setObjectName(u"chkNoDialDeal"_s);
        // mirrorPane sets the tick with signals blocked, so a refresh from the model is not
        // recorded as an edit.
        connect(m_chkNoDialDeal, &QCheckBox::toggled, this, [this](bool ticked) {
            recordEdit(StoredEditKind::NoDialSwitch,
                       [this, ticked] { m_operations.setNoDialTicked(ticked); });
        });
        layout->addWidget(m_chkNoDialDeal);
        m_lbOperTips = new QLabel(frame);
        m_lbOperTips->setObjectName(u"lbOperTips"_s);
        m_lbOperTips->setWordWrap(true);
        m_lbOperTips->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        layout->addWidget(m_lbOperTips, 1);
    } else {
        m_fraNoDial = buildOperationFrame(Trio::NoDial, frame);
        layout->addWidget(m_fraNoDial);
        layout->addStretch(1);
    }
    return frame;
}

// Builds the three lists of one trio. The handlers capture trio and member by value, so each list
// reports its own place to the model.
QGroupBox* NodePane::buildOperationFrame(Trio trio, QWidget* parent)
{
    auto* frame = new QGroupBox(parent);
    frame->setObjectName(trio == Trio::Key ? u"fraOper"_s : u"fraNoDial"_s);
    auto* layout = new QVBoxLayout(frame);
    const QString name = trio == Trio::Key ? u"cbOper"_s : u"cbNoDialOper"_s;
    for (int member = 0; member < 3; ++member) {
        auto* list = new QComboBox(frame);
        list->setObjectName(indexed(name, member));
        // The width follows the minimum length of 20 characters instead of the longest caption, so
        // a long entry does not widen the pane.
        list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        list->setMinimumContentsLength(20);
        // Filling a list is mirrored with signals blocked; only a pick reaches the model.
        connect(list, &QComboBox::currentIndexChanged, this, [this, trio, member](int position) {
            recordEdit(
                trio == Trio::Key ? StoredEditKind::KeyOperation : StoredEditKind::NoDialOperation,
                [this, trio, member, position] { m_operations.select(trio, member, position); });
        });
        m_lists[trioIndex(trio)][member] = list;
        layout->addWidget(list);
    }
    return frame;
}

void NodePane::localize()
{
    m_tbsFile->setTabText(BasePage, text(u"1018"));
    m_tbsFile->setTabText(NoDialPage, text(u"1017"));
    m_fraFile[NoDialPage]->setTitle(text(u"1017"));
    for (const Page page : {BasePage, NoDialPage}) {
        m_lbFileName[page]->setText(text(u"1000"));
        m_cmdBrowse[page]->setText(text(u"6030"));
        m_cmdBrowse[page]->setToolTip(text(u"6031"));
        m_cmdSpeak[page]->setText(text(u"1095"));
        m_cmdPlay[page]->setToolTip(text(u"6032"));
    }
    m_fraOper->setTitle(text(u"1014"));
    m_chkNoDialDeal->setText(text(u"1019"));
    m_fraNoDial->setTitle(text(u"1017"));
}

void NodePane::setExtensionLimits(qint16 extMaxNum, qint16 groupMaxNum)
{
    m_operations.setExtensionLimits(extMaxNum, groupMaxNum);
}

void NodePane::FillNoDialCodes()
{
    m_operations.FillNoDialCodes();
}

// Replaces what the boxes show, so text still pending for the previous node has to be stored or
// discarded before this call. Once m_operations has moved on, storePrompt would write under the
// new node's key.
void NodePane::selectNode(const QString& nodeKey, const QString& fullPath, int rootClass,
                          bool isRoot)
{
    m_fraFile[BasePage]->setTitle(fullPath);
    m_fraFile[NoDialPage]->setTitle(text(u"6006").arg(text(u"1017"), fullPath));
    m_tbsFile->setCurrentIndex(BasePage);
    // Called directly because setCurrentIndex emits nothing when the base tab is current already.
    showPage(BasePage);
    if (!m_operations.selectNode(nodeKey, rootClass, isRoot)) {
        // What the disabled pane still shows belongs to another node: nothing of it is pending.
        m_lastStored[BasePage] = m_txtFileName[BasePage]->text();
        // textChanged reports the box before m_lastStored has caught up, and reports nothing when
        // the text stays the same. This extra signal lets listeners ask hasPendingPrompt again
        // with both values in step.
        emit pendingPromptChanged();
        return;
    }
    try {
        m_txtFileName[BasePage]->setText(
            m_settings.ReadLibraryValue(u"FileName"_s, nodeKey, QString()));
    } catch (const std::exception&) {
        // Selecting a node goes on with what it can load.
    }
    // Taken from the box itself, so that an untouched box compares equal to it.
    m_lastStored[BasePage] = m_txtFileName[BasePage]->text();
    emit pendingPromptChanged();
}

// The flag is set last because storePrompt does nothing once it is set. From then on a late focus
// change, pick or spoken prompt no longer writes to the library.
void NodePane::queryUnload()
{
    m_player->close();
    setPlaying(false);
    storePrompt(BasePage);
    m_unloaded = true;
}

bool NodePane::eventFilter(QObject* watched, QEvent* event)
{
    for (const Page page : {BasePage, NoDialPage}) {
        if (watched != m_txtFileName[page])
            continue;
        // storePrompt may open a message box, which takes the focus itself; the check keeps such a
        // focus change from starting another store. The event still goes on to the box, which
        // needs it for its own state.
        if (event->type() == QEvent::FocusOut && isFocusMovedWithinWindow(event))
            storePrompt(page);
        else if (event->type() == QEvent::MouseButtonDblClick) {
            pickPromptFile(page);
            // Swallows the double click, so the box does not also select a word.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Copies one list's state from the model into its combo box. The blocker is needed because clear,
// addItems and setCurrentIndex would otherwise emit currentIndexChanged and send the refresh back
// to the model as a pick.
void NodePane::mirrorList(Trio trio, int member)
{
    const OperationListState& state = m_operations.list(trio, member);
    QComboBox* list = m_lists[trioIndex(trio)][member];
    const QSignalBlocker blocker(list);
    QStringList shown;
    for (int i = 0; i < list->count(); ++i)
        shown.append(list->itemText(i));
    // Entries are rebuilt only when the captions differ, so a change of selection alone does not
    // empty and refill the list.
    if (shown != state.captions) {
        list->clear();
        list->addItems(state.captions);
    }
    list->setPlaceholderText(state.placeholder);
    list->setToolTip(state.placeholder);
    // An index of -1 selects nothing, and the combo box then shows the placeholder.
    list->setCurrentIndex(state.current);
    list->setVisible(state.visible);
}

void NodePane::mirrorPane()
{
    m_fraFile[BasePage]->setEnabled(m_operations.isBasePageEnabled());
    m_fraOper->setVisible(m_operations.isOperFrameVisible());
    {
        // Blocks the tick box only while it is being set; otherwise toggled would record the
        // model's own state as a user edit.
        const QSignalBlocker blocker(m_chkNoDialDeal);
        m_chkNoDialDeal->setChecked(m_operations.isNoDialTicked());
    }
    m_chkNoDialDeal->setVisible(m_operations.isNoDialCheckVisible());
    m_tbsFile->setEnabled(m_operations.isTabStripEnabled());
    m_lbOperTips->setText(m_operations.tips());
}

void NodePane::showNoDialPrompt(const QString& prompt)
{
    m_txtFileName[NoDialPage]->setText(prompt);
    // The loaded prompt becomes the stored text at once, so loading a page does not count as a
    // pending edit. The signal follows because textChanged fired before this line.
    m_lastStored[NoDialPage] = prompt;
    emit pendingPromptChanged();
}

// Takes the tab index as a Page value, so the tabs have to be added in the order of that
// enumeration.
void NodePane::showPage(int page)
{
    m_fraFile[BasePage]->setVisible(page == BasePage);
    m_fraFile[NoDialPage]->setVisible(page == NoDialPage);
}

// Passes an edit to the recorder when one is set, or runs it directly. A recorder has to run the
// edit before it returns: storePrompt reads the refusal that the edit sets right after this call.
void NodePane::recordEdit(StoredEditKind kind, const std::function<void()>& edit)
{
    if (m_recordEdit)
        m_recordEdit(kind, edit);
    else
        edit();
}

// Without a node, or after unloading, the text in the boxes belongs to nothing that could be
// stored, so it does not count.
bool NodePane::hasPendingPrompt() const
{
    if (m_operations.nodeKey().isEmpty() || m_unloaded)
        return false;
    for (const Page page : {BasePage, NoDialPage}) {
        if (isPromptBoxPending(m_txtFileName[page]->text(), m_lastStored[page]))
            return true;
    }
    return false;
}

// Stops at the first box that cannot be stored: when the base page fails, the other page is not
// tried and keeps its text.
bool NodePane::storePendingPrompts()
{
    return storePrompt(BasePage) && storePrompt(NoDialPage);
}

// m_lastStored stays as it is, so the textChanged signal from setText is enough to tell listeners.
void NodePane::discardPendingPrompts()
{
    for (const Page page : {BasePage, NoDialPage})
        m_txtFileName[page]->setText(m_lastStored[page]);
}

// Stores one box and returns true when nothing is left to do, which includes no node, an unloaded
// pane and unchanged text. A name that is not found or is refused puts the last stored text back,
// shows a message and returns false. For example, with "a.mp3" stored and a missing "b.mp3" typed,
// the box shows "a.mp3" again and the message names "b.mp3".
bool NodePane::storePrompt(int page)
{
    const QString nodeKey = m_operations.nodeKey();
    if (nodeKey.isEmpty() || m_unloaded)
        return true;
    QLineEdit* box = m_txtFileName[page];
    try {
        const PromptStoreDecision decision =
            decidePromptStore(box->text(), m_lastStored[page], m_sourceFolder());
        switch (decision.outcome) {
        case PromptStoreDecision::Outcome::Unchanged:
            return true;
        case PromptStoreDecision::Outcome::NotFound: {
            // The box goes back to what the library stores, and the message names what was typed.
            const QString typed = box->text().trimmed();
            box->setText(m_lastStored[page]);
            Dialogs::current().message(this, text(u"2005").arg(typed), QString(),
                                       Dialogs::Icon::Critical);
            return false;
        }
        case PromptStoreDecision::Outcome::Store: {
            // Filled from inside the edit, since recordEdit itself returns nothing.
            std::optional<ValueRefusal> refusal;
            recordEdit(page == BasePage ? StoredEditKind::PromptName
                                        : StoredEditKind::NoDialPromptName,
                       [&] {
                           refusal = storeValue(m_settings, nodeKey, decision.value, [&] {
                               return page == BasePage
                                          ? m_settings.WriteFileNameValue(nodeKey, decision.value)
                                          : m_settings.WriteNoDialValue(nodeKey, decision.value);
                           });
                       });
            if (refusal) {
                box->setText(m_lastStored[page]);
                Dialogs::current().message(this, refusalMessage(m_installation, *refusal),
                                           QString(), Dialogs::Icon::Critical);
                return false;
            }
            box->setText(decision.value);
            // Updated only after the write went through. Reading it back from the box keeps the
            // two equal for the next comparison, and the signal comes after it so that listeners
            // see the new state.
            m_lastStored[page] = box->text();
            emit pendingPromptChanged();
            return true;
        }
        }
    } catch (const std::exception& error) {
        // When the decision or the write throws, the box keeps the typed text and m_lastStored the
        // old one, so the user can try again.
        showError(error);
    }
    return false;
}

// Lets the user choose a recording, brings it into the source folder where needed and stores its
// name. Cancelling the file dialog, the conversion or the naming leaves the box as it was.
void NodePane::pickPromptFile(int page)
{
    try {
        const QString sourceFolder = m_sourceFolder();
        const std::optional<QString> chosen = Dialogs::current().openFile(
            this, sourceFolder,
            promptFileFilter(LoadText(m_settings.installation(), u"frmConvert", u"1004")));
        if (!chosen)
            return;
        // The exchange plays only MP3: a recording of another format is converted first; the
        // MP3's name is stored at once, as any pick is.
        if (needsConversion(*chosen)) {
            if (const std::optional<QString> converted =
                    offerPromptConversion(this, m_installation, *chosen, sourceFolder)) {
                // An offer that yields no file skips this, and the chosen file is not used in its
                // original format either.
                m_txtFileName[page]->setText(*converted);
                storePrompt(page);
            }
            return;
        }
        const std::optional<QString> name = promptNameForCopy(
            this, m_installation, *chosen, sourceFolder, m_settings.libraryCodePage());
        if (!name)
            return;
        // Copies when the name has to change or the file lies elsewhere. A "hello.mp3" already in
        // the source folder under that name needs no copy; one that is to become "hello1.mp3"
        // does. The copy comes before storePrompt, which checks the name against the source
        // folder.
        if (*name != fileNameOf(*chosen) || needsCopyIntoSourceFolder(*chosen, sourceFolder))
            copyIntoSourceFolder(*chosen, sourceFolder, *name);
        m_txtFileName[page]->setText(*name);
        storePrompt(page);
    } catch (const std::exception& error) {
        showError(error, true);
    }
}

void NodePane::speakPrompt(int page)
{
    if (m_operations.nodeKey().isEmpty() || m_unloaded)
        return;
    // The ivr:: prefix is needed because this method hides the free function of the same name.
    if (const std::optional<QString> spoken =
            ivr::speakPrompt(this, m_installation, m_sourceFolder(), m_player)) {
        m_txtFileName[page]->setText(*spoken);
        storePrompt(page);
    }
}

// Works as a switch between playing and stopping. Since the playing state is shared, the button of
// either page stops a running prompt, whichever page started it. An empty box or a name that the
// lookup does not find does nothing.
void NodePane::listen(int page)
{
    try {
        if (m_playing) {
            setPlaying(false);
            m_player->close();
            return;
        }
        const QString name = m_txtFileName[page]->text().trimmed();
        if (name.isEmpty())
            return;
        const QString sourceFolder = m_sourceFolder();
        // Only the file the lookup found is played: a typed name is no path.
        const QString found = PromptFileExists(sourceFolder, name);
        if (found.isEmpty())
            return;
        // Kept for onPlaybackDone, which names the file if playing fails; by then the box may hold
        // another text.
        m_playingFile = QDir::toNativeSeparators(QDir(sourceFolder).filePath(found));
        m_player->open(QDir(sourceFolder).filePath(found));
        m_player->play();
        // Comes after open and play, so an exception from either leaves the buttons in their
        // stopped state.
        setPlaying(true);
    } catch (const std::exception& error) {
        showError(error);
    }
}

void NodePane::onPlaybackDone(int notifyCode)
{
    // These codes do not mark the end of the current playback by itself: whoever stopped or
    // replaced it sets the state, and resetting it here could show a newer playback as stopped.
    if (notifyCode == PromptPlayer::Superseded || notifyCode == PromptPlayer::Aborted)
        return;
    // The state is reset and the player closed before the message box opens, so the buttons are
    // right while it waits.
    setPlaying(false);
    m_player->close();
    if (notifyCode == PromptPlayer::Failure || notifyCode == PromptPlayer::NoSoundDevice) {
        Dialogs::current().message(
            this, text(notifyCode == PromptPlayer::Failure ? u"6033" : u"6034").arg(m_playingFile),
            QString(), Dialogs::Icon::Critical);
    }
}

// Changes the buttons of both pages together, because one player serves them both.
void NodePane::setPlaying(bool playing)
{
    m_playing = playing;
    const QString caption = text(playing ? u"1016" : u"1015");
    for (QPushButton* button : m_cmdPlay)
        button->setText(caption);
}

void NodePane::showError(const std::exception& error, bool plain)
{
    // An Error carries its own description; the what() text of other exceptions is read in the
    // local 8-bit encoding.
    const auto* described = dynamic_cast<const Error*>(&error);
    const QString description =
        described ? described->description() : QString::fromLocal8Bit(error.what());
    Dialogs::current().message(this, description, QString(),
                               plain ? Dialogs::Icon::None : Dialogs::Icon::Critical);
}

// Looks keys up under frmMain, so texts of other forms, such as the file filter from frmConvert,
// need LoadText directly.
QString NodePane::text(const char16_t* key) const
{
    return LoadText(m_installation, u"frmMain", QStringView(key));
}

} // namespace ivr
