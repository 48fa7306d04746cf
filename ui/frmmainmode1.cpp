/*
 * Lets the user edit a line of numbered prompt segments and the key actions of the sections below
 * them. The state lives in m_config: a user's change runs through recordOnScreen, which compares
 * the state before and after and pushes an undoable command, and mirrorConfig or mirrorKey copies
 * the state back into the controls. Saving writes m_config to the settings file as a command on
 * the same undo stack. Making a voice set and its preview first settle unsaved changes. One prompt
 * player serves the segments, with m_playing and m_lastStarted telling which button shows the stop
 * sign.
 */
#include "ui/frmmainmode1.h"

#include "audio/promptconversion.h"
#include "catalogue/catalogue.h"
#include "editor/segmentprompt.h"
#include "settings/error.h"
#include "settings/language.h"
#include "settings/settingsedit.h"
#include "ui/dialogs.h"
#include "ui/editcommands.h"
#include "ui/historydialog.h"
#include "ui/localizeform.h"
#include "ui/makerunner.h"
#include "ui/previewwindow.h"
#include "ui/promptconversionoffer.h"
#include "ui/promptcopyoffer.h"
#include "ui/promptplayer.h"
#include "ui/qtpromptplayer.h"
#include "ui/rehearsalwindow.h"
#include "ui/speakdialog.h"
#include "voiceset/segmentmake.h"
#include "voiceset/segmentplan.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolButton>
#include <QUndoStack>

using namespace Qt::Literals::StringLiterals;

namespace ivr {

namespace {

// The window is laid out in twips as designed: 15 twips make one pixel at 96 dpi. Widths get a
// little more room, since today's fonts run wider than the ones the layout was drawn for.
int px(int twips)
{
    // Integer division drops the remainder: 400 twips give 26 pixels.
    return twips / 15;
}

int widePx(int twips)
{
    // Divides by 13.5 instead of 15, multiplying first to stay in whole numbers: 1400 twips give
    // 103 pixels, where px would give 93.
    return twips * 10 / 135;
}

QRect twipRect(int left, int top, int width, int height)
{
    // Left edges are stretched by the same factor as widths, so controls side by side do not run
    // into each other: a box at 2200 with width 1950 ends at 162 + 144 = 306 pixels, and the
    // button at 4200 starts at 311.
    return QRect(widePx(left), px(top), widePx(width), px(height));
}

// Tops in twips within the upper frame. The model row above ends at 350 + 330 = 680, and the last
// segment row ends at 4380, inside the frame's height of 4575.
constexpr int SegmentRowTops[SegmentCount] = {850, 1383, 1916, 2449, 2982, 3515, 4050};
constexpr int KeyRowTops[KeysPerSection] = {315,  750,  1185, 1620, 2055,
                                            2490, 2925, 3375, 3810, 4245};
// The sections stand 4250 twips apart and are 4150 wide, which leaves a gap of 100 between them.
constexpr int SectionLefts[SectionCount] = {100, 4350, 8600};
constexpr int RowHeight = 330;
// Undo ids of typing into the file boxes, one per segment.
constexpr int FileNameMergeId = 100;

} // namespace

FrmMainMode1::FrmMainMode1(Installation& installation, QWidget* mainWindow, QWidget* parent,
                           PromptPlayer* player)
    : EditorWindow(parent), m_installation(installation), m_settings(installation),
      m_config(m_settings), m_player(player)
{
    setObjectName(u"frmMainMode1"_s);
    // A player handed in keeps its owner; one created here is a child of the window and is deleted
    // with it.
    if (!m_player)
        m_player = new QtPromptPlayer(this);
    connect(m_player, &PromptPlayer::done, this, &FrmMainMode1::onPlayerDone);

    // The order matters from here on: the controls must exist before LocalizeForm can replace
    // their keys, and the tooltips below take the segment titles from the labels, so they must
    // wait until those hold the language texts.
    buildControls();
    LocalizeForm(m_installation, this);
    showMainWindowCaption(m_installation, mainWindow, caption());
    m_playing = false;
    for (int s = 0; s < SegmentCount; ++s) {
        m_cmdOgmPlay[s]->setToolTip(text(u"1122").arg(m_lbOgmTitle[s]->text()));
        m_cmdOgmBrowse[s]->setToolTip(text(u"1121"));
    }
    showPlayButtons();
    m_config.load();
    // The lists need their entries before mirrorConfig selects in them, since a combo box without
    // items cannot take an index.
    fillModelList();
    mirrorConfig();
}

// The segment that plays shows a stop sign on its button, every other one a play sign.
void FrmMainMode1::showPlayButtons()
{
    // Works from m_playing and m_lastStarted alone, so it has to be called again after either of
    // them changes.
    for (int s = 0; s < SegmentCount; ++s) {
        const bool stops = m_playing && s == m_lastStarted;
        m_cmdOgmPlay[s]->setIcon(
            style()->standardIcon(stops ? QStyle::SP_MediaStop : QStyle::SP_MediaPlay));
    }
}

QSize FrmMainMode1::leastSize()
{
    // Controls sit at fixed places, so this is the least room that shows them all; a smaller
    // window scrolls.
    return QSize(widePx(13170), px(9750));
}

QString FrmMainMode1::caption() const
{
    return LoadText(m_installation, u"frmMainMode1", u"1000");
}

void FrmMainMode1::buildControls()
{
    // Captions begin with their text keys; LocalizeForm replaces them by the language texts.
    setWindowTitle(u"1000"_s);
    // With 13170 by 9750 twips this comes to 975 by 650 pixels. The sections reach down to 9600
    // twips and the undo buttons reach right to 12900, so a control placed further out needs a
    // larger leastSize.
    setMinimumSize(leastSize());
    buildUpperFrame();

    auto* cmdPreview = new QPushButton(u"5001"_s, this);
    cmdPreview->setObjectName(u"cmdPreview"_s);
    cmdPreview->setGeometry(twipRect(8500, 2160, 1400, 400));
    connect(cmdPreview, &QPushButton::clicked, this, [this] {
        // A true result from the preview leads straight to making. The changes were settled before
        // the preview opened, so makeStored is called rather than make, which would settle them a
        // second time.
        if (settleUnsavedChanges(m_installation) && previewSegmentMake(this, m_settings, m_config))
            makeStored();
    });

    auto* cmdHistory = new QPushButton(u"1035"_s, this);
    cmdHistory->setObjectName(u"cmdHistory"_s);
    cmdHistory->setGeometry(twipRect(8500, 1320, 1400, 400));
    connect(cmdHistory, &QPushButton::clicked, this, [this] {
        // The history dialog gets the settling as a callback and decides itself when to run it.
        // The signal goes out only when the dialog returns true.
        if (showLibraryHistory(this, m_installation,
                               [this] { return settleUnsavedChanges(m_installation); }))
            emit libraryReplaced();
    });
    QPushButton* cmdRehearse = newRehearsalButton(*this, m_installation, MultiSegment, this);
    cmdRehearse->setGeometry(twipRect(10000, 2160, 1800, 400));
    setTabOrder(cmdHistory, cmdPreview); // as they stand, top to bottom
    setTabOrder(cmdPreview, cmdRehearse);

    createUndoActions(text(u"1100"), text(u"1101"));
    makeActionButton(undoAction(), this)->setGeometry(twipRect(8500, 240, 4400, 400));
    makeActionButton(redoAction(), this)->setGeometry(twipRect(8500, 780, 4400, 400));

    m_cmdSave = new QPushButton(u"1028"_s, this);
    m_cmdSave->setObjectName(u"cmdSave"_s);
    m_cmdSave->setGeometry(twipRect(8500, 3000, 1400, 400));
    connect(m_cmdSave, &QPushButton::clicked, this, &FrmMainMode1::save);

    m_cmdMake = new QPushButton(u"1026"_s, this);
    m_cmdMake->setObjectName(u"cmdMake"_s);
    m_cmdMake->setGeometry(twipRect(8500, 3840, 1400, 400));
    connect(m_cmdMake, &QPushButton::clicked, this, &FrmMainMode1::make);

    for (int section = 0; section < SectionCount; ++section)
        m_frmOgmSection << buildSection(section);
}

QWidget* FrmMainMode1::buildUpperFrame()
{
    auto* frame = new QGroupBox(this);
    frame->setObjectName(u"fraOgm"_s);
    frame->setGeometry(twipRect(100, 0, 8000, 4575));

    m_lbPbxType = new QLabel(u"1025"_s, frame);
    m_lbPbxType->setObjectName(u"lbPbxType"_s);
    m_lbPbxType->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_lbPbxType->setGeometry(twipRect(100, 350, 2000, RowHeight));
    m_cbPbxType = new QComboBox(frame);
    m_cbPbxType->setObjectName(u"cbPbxType"_s);
    m_cbPbxType->setGeometry(twipRect(2200, 350, 4000, RowHeight));
    connect(m_cbPbxType, &QComboBox::activated, this, &FrmMainMode1::onModelSelected);

    for (int s = 0; s < SegmentCount; ++s) {
        // Title keys run from 1001 for segment 0 upwards. The lists below are filled in step with
        // s, so position s in each of them belongs to segment s; eventFilter relies on this to get
        // from a widget back to its segment.
        auto* title = new QLabel(QString::number(1001 + s), frame);
        title->setObjectName(u"lbOgmTitle_%1"_s.arg(s));
        title->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        title->setCursor(Qt::PointingHandCursor);
        title->setGeometry(twipRect(100, SegmentRowTops[s], 1650, RowHeight));
        // A QLabel has no clicked signal, so the release of the mouse button is caught in
        // eventFilter.
        title->installEventFilter(this);
        m_lbOgmTitle << title;

        // Clicking the title plays too; the button shows that it can be done.
        auto* play = new QToolButton(frame);
        play->setObjectName(u"cmdOgmPlay_%1"_s.arg(s));
        play->setGeometry(twipRect(1780, SegmentRowTops[s], 380, RowHeight));
        play->setAutoRaise(true);
        connect(play, &QToolButton::clicked, this, [this, s] { previewSegment(s); });
        m_cmdOgmPlay << play;

        auto* path = new QLineEdit(frame);
        path->setObjectName(u"txtOgmPath_%1"_s.arg(s));
        path->setGeometry(twipRect(2200, SegmentRowTops[s], 1950, RowHeight));
        // The filter turns a double click in the box into picking a file.
        path->installEventFilter(this);
        // Qt emits textEdited for the user's typing only, not for setText, so mirroring a name
        // into the box does not record another edit.
        connect(path, &QLineEdit::textEdited, this, [this, s](const QString& typed) {
            // Typing into one box is one edit until another edit comes between.
            recordOnScreen(text(u"1111").arg(m_lbOgmTitle[s]->text()), FileNameMergeId + s,
                           [this, s, typed] { m_config.setFileName(s, typed); });
            updateUnsavedChanges();
        });
        m_txtOgmPath << path;

        auto* browse = new QPushButton(u"1120"_s, frame);
        browse->setObjectName(u"cmdOgmBrowse_%1"_s.arg(s));
        browse->setGeometry(twipRect(4200, SegmentRowTops[s], 1050, RowHeight));
        connect(browse, &QPushButton::clicked, this, [this, s] { pickPromptFile(s); });
        m_cmdOgmBrowse << browse;

        // A spoken placeholder until the real recording exists.
        auto* speak = new QPushButton(u"1095"_s, frame);
        speak->setObjectName(u"cmdOgmSpeak_%1"_s.arg(s));
        speak->setGeometry(twipRect(5300, SegmentRowTops[s], 1050, RowHeight));
        connect(speak, &QPushButton::clicked, this, [this, s] { speakSegmentPrompt(s); });
        m_cmdOgmSpeak << speak;

        auto* check = new QCheckBox(u"1027"_s, frame);
        check->setObjectName(u"chkOgmEnable_%1"_s.arg(s));
        check->setGeometry(twipRect(6400, SegmentRowTops[s], 1550, RowHeight));
        // Qt emits clicked when the user ticks the box but not on setChecked, so mirrorConfig can
        // set the tick without coming back here.
        connect(check, &QCheckBox::clicked, this,
                [this, s](bool ticked) { onTickClicked(s, ticked); });
        m_chkOgmEnable << check;
    }
    return frame;
}

QGroupBox* FrmMainMode1::buildSection(int section)
{
    // Section titles use the same text keys as the segment titles, so section 0 bears the text of
    // segment 0, section 1 that of segment 1, and so on.
    auto* frame = new QGroupBox(QString::number(1001 + section), this);
    frame->setObjectName(u"frmOgmSection_%1"_s.arg(section));
    frame->setGeometry(twipRect(SectionLefts[section], 4800, 4150, 4800));
    for (int j = 0; j < KeysPerSection; ++j) {
        // Keys are numbered through all sections: with ten keys per section, row 3 of section 2 is
        // key 23. The key lists are filled in this order, so the sections must be built from 0
        // upwards.
        const int k = section * KeysPerSection + j;
        auto* label = new QLabel(QString::number(1010 + j), frame);
        label->setObjectName(u"lbKey_%1"_s.arg(k));
        label->setGeometry(twipRect(100, KeyRowTops[j], 650, RowHeight));
        m_lbKey << label;

        auto* type = new QComboBox(frame);
        type->setObjectName(u"cbKeyType_%1"_s.arg(k));
        type->setGeometry(twipRect(750, KeyRowTops[j], 2000, RowHeight));
        connect(type, &QComboBox::activated, this,
                [this, k](int index) { onKeyTypeSelected(k, index); });
        m_cbKeyType << type;

        auto* value = new QComboBox(frame);
        value->setObjectName(u"cbKeyVal_%1"_s.arg(k));
        value->setGeometry(twipRect(2800, KeyRowTops[j], 1250, RowHeight));
        value->setMaxVisibleItems(16);
        // The list already shows the chosen value, so nothing is mirrored here; only the unsaved
        // mark is brought up to date.
        connect(value, &QComboBox::activated, this, [this, k](int index) {
            recordOnScreen(keyEditName(u"1113", k), -1,
                           [this, k, index] { m_config.setKeyValue(k, index); });
            updateUnsavedChanges();
        });
        m_cbKeyVal << value;
        // Stands for a list not filled yet; mirrorKey fills it as soon as the key's type and the
        // model differ from this pair.
        m_valueListFilledFor << qMakePair(-1, -1);
    }
    return frame;
}

void FrmMainMode1::fillModelList()
{
    // Clearing and refilling a combo box changes its current index. The blockers keep those
    // changes silent, and mirrorConfig has to set the right selection afterwards.
    const QSignalBlocker blocker(m_cbPbxType);
    m_cbPbxType->clear();
    m_cbPbxType->addItems(m_config.models());
    const QStringList types = keyTypeTexts(m_installation);
    for (QComboBox* type : std::as_const(m_cbKeyType)) {
        const QSignalBlocker typeBlocker(type);
        type->clear();
        type->addItems(types);
    }
}

void FrmMainMode1::mirrorConfig()
{
    {
        // The block around these lines ends the blocker's life, so the model list sends its
        // signals again before the rest is mirrored.
        const QSignalBlocker blocker(m_cbPbxType);
        m_cbPbxType->setCurrentIndex(m_config.modelSelection());
    }
    for (int s = 0; s < SegmentCount; ++s) {
        const SegmentState& segment = m_config.segment(s);
        m_lbOgmTitle[s]->setEnabled(segment.titleEnabled);
        m_cmdOgmPlay[s]->setEnabled(segment.titleEnabled);
        m_txtOgmPath[s]->setEnabled(segment.boxEnabled);
        m_cmdOgmBrowse[s]->setEnabled(segment.boxEnabled);
        m_cmdOgmSpeak[s]->setEnabled(segment.boxEnabled);
        // setText moves the cursor to the end and drops the selection, so an unchanged name is
        // left alone; otherwise a mirror during typing in the middle of a name would throw the
        // cursor out of place.
        if (m_txtOgmPath[s]->text() != segment.fileName)
            m_txtOgmPath[s]->setText(segment.fileName);
        m_chkOgmEnable[s]->setEnabled(segment.checkEnabled);
        const QSignalBlocker blocker(m_chkOgmEnable[s]);
        m_chkOgmEnable[s]->setChecked(segment.ticked);
    }
    // Disabling a group box disables the controls inside it too, so the keys need no enabling of
    // their own.
    for (int section = 0; section < SectionCount; ++section)
        m_frmOgmSection[section]->setEnabled(m_config.sectionEnabled(section));
    for (int k = 0; k < KeyCount; ++k)
        mirrorKey(k);
    updateUnsavedChanges();
}

void FrmMainMode1::mirrorKey(int k)
{
    const KeyState& key = m_config.key(k);
    QComboBox* type = m_cbKeyType[k];
    QComboBox* value = m_cbKeyVal[k];
    const QSignalBlocker typeBlocker(type);
    const QSignalBlocker valueBlocker(value);
    type->setCurrentIndex(key.type);
    // The value texts depend on both the key type and the model, so the list is refilled only when
    // this pair changes. With type 2 and model 1 already filled, another value only moves the
    // selection; a change to model 3 gives the pair (2, 3) and fills the list anew.
    const QPair<int, int> listFor(key.type, m_config.modelIndex());
    if (m_valueListFilledFor[k] != listFor) {
        value->clear();
        value->addItems(keyValueTexts(m_installation, key.type, m_config.modelIndex()));
        m_valueListFilledFor[k] = listFor;
    }
    // Must follow the refill, which resets the current index.
    value->setCurrentIndex(key.value);
    value->setVisible(m_config.valueListVisible(k));
}

void FrmMainMode1::onModelSelected(int index)
{
    // Choosing the model that is already set leaves the state equal, so recordOnScreen adds no
    // undo step. The whole window is mirrored because the value lists depend on the model as well.
    recordOnScreen(text(u"1114"), -1, [this, index] { m_config.selectModel(index); });
    mirrorConfig();
}

void FrmMainMode1::onKeyTypeSelected(int k, int type)
{
    recordOnScreen(keyEditName(u"1112", k), -1, [this, k, type] { m_config.setKeyType(k, type); });
    // Only this key's row is mirrored: a new type calls for another value list and may show or
    // hide it.
    mirrorKey(k);
    updateUnsavedChanges();
}

void FrmMainMode1::onTickClicked(int s, bool ticked)
{
    recordOnScreen(text(u"1110").arg(m_lbOgmTitle[s]->text()), -1,
                   [this, s, ticked] { m_config.setTicked(s, ticked); });
    mirrorConfig();
}

void FrmMainMode1::recordOnScreen(const QString& name, int mergeId,
                                  const std::function<void()>& edit)
{
    // Takes the whole shown state before and after the edit, so the edit itself needs no code to
    // reverse it. An edit must therefore change nothing but m_config, since nothing else is
    // restored by undo.
    const SegmentConfig::Shown before = m_config.shown();
    edit();
    const SegmentConfig::Shown after = m_config.shown();
    // An edit without effect leaves no empty step on the undo stack.
    if (before == after)
        return;
    // The stack takes ownership of the command and calls its redo at once, although the edit has
    // already run; restoring the after state again does no harm. Callers pass -1 as the merge id
    // for edits that stay separate steps, as Qt does not merge commands with that id.
    undoStack()->push(new SegmentEditCommand(name, mergeId, before, after,
                                             [this](const SegmentConfig::Shown& shown) {
                                                 m_config.restore(shown);
                                                 mirrorConfig();
                                             }));
}

// The name of an edit of key k, naming the key's label and its section's title.
QString FrmMainMode1::keyEditName(QStringView textKey, int k) const
{
    // Key 13 belongs to section 13 / 10 = 1. Both texts go into one arg call, which fills the
    // places together, so a percent sign within a label is not taken for a place.
    return text(textKey).arg(m_lbKey[k]->text(), m_frmOgmSection[k / KeysPerSection]->title());
}

QString FrmMainMode1::text(QStringView key) const
{
    return LoadText(m_installation, u"frmMainMode1", key);
}

bool FrmMainMode1::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        // The cast gives null for a widget that is no line edit, and the list holds no null, so
        // the search then gives -1 and the event goes on to the base class.
        const qsizetype s = m_txtOgmPath.indexOf(qobject_cast<QLineEdit*>(watched));
        if (s >= 0 && m_txtOgmPath[s]->isEnabled()) {
            pickPromptFile(static_cast<int>(s));
            return true;
        }
    }
    // The button is checked only after the event type, because the cast to QMouseEvent is valid
    // for mouse events alone.
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        const qsizetype s = m_lbOgmTitle.indexOf(qobject_cast<QLabel*>(watched));
        if (s >= 0 && m_lbOgmTitle[s]->isEnabled()) {
            previewSegment(static_cast<int>(s));
            return true;
        }
    }
    return EditorWindow::eventFilter(watched, event);
}

void FrmMainMode1::pickPromptFile(int s)
{
    const QString folder = m_installation.ogmSourceFolder();
    const std::optional<QString> picked =
        Dialogs::current().openFile(
            this, folder, promptFileFilter(LoadText(m_installation, u"frmConvert", u"1004")));
    // No value means the user cancelled, and the segment keeps its file name.
    if (!picked)
        return;
    // The exchange plays only MP3: a recording of another format is converted into the folder.
    if (needsConversion(*picked)) {
        if (const std::optional<QString> converted =
                offerPromptConversion(this, m_installation, *picked, folder))
            showPickedPrompt(s, *converted);
        return;
    }
    try {
        const std::optional<QString> copyName =
            promptNameForCopy(this, m_installation, *picked, folder, m_settings.libraryCodePage());
        if (!copyName)
            return;
        // The copy is made before the name is shown. If it throws, the segment keeps its old name
        // and the message below gives the reason.
        showPickedPrompt(s, copyPromptIntoOgmSource(m_installation, *picked, *copyName));
    } catch (const Error& error) {
        Dialogs::current().message(this, error.description(),
                                   QApplication::applicationDisplayName(), Dialogs::Icon::None);
    }
}

void FrmMainMode1::speakSegmentPrompt(int s)
{
    // The speaking dialog gets the window's own player; without a result the segment stays as it
    // was.
    if (const std::optional<QString> spoken =
            speakPrompt(this, m_installation, m_installation.ogmSourceFolder(), m_player))
        showPickedPrompt(s, *spoken);
}

// A prompt put into the ogm source folder becomes the segment's file name as one undoable edit.
void FrmMainMode1::showPickedPrompt(int s, const QString& name)
{
    // The id -1 keeps a picked file apart from typing in the same box, so undo takes back the pick
    // by itself.
    recordOnScreen(text(u"1111").arg(m_lbOgmTitle[s]->text()), -1,
                   [this, s, name] { m_config.setFileName(s, name); });
    m_txtOgmPath[s]->setText(name);
    updateUnsavedChanges();
}

void FrmMainMode1::previewSegment(int s)
{
    // A click while something plays first stops it. With segment 2 playing, a click on 2 ends
    // there, while a click on 4 stops 2 and goes on to play 4.
    if (m_playing) {
        m_playing = false;
        m_player->close();
        showPlayButtons();
        if (s == m_lastStarted)
            return;
    }
    const QString path = segmentPreviewPath(m_installation, m_config.segment(s).fileName);
    // Without a path there is nothing to play. Anything that played before has been stopped by
    // now, and its button already shows the play sign.
    if (path.isEmpty())
        return;
    try {
        // Kept for onPlayerDone, which names the file if playing fails later; set before open so
        // that it never names the file played before.
        m_playingFile = QDir::toNativeSeparators(path);
        m_player->open(path);
        m_player->play();
        // Reached only when open and play did not throw, so a file that cannot be opened never
        // shows a stop sign.
        m_lastStarted = s;
        m_playing = true;
        showPlayButtons();
    } catch (const Error& error) {
        Dialogs::current().message(this, error.description(), caption(), Dialogs::Icon::Critical);
    }
}

void FrmMainMode1::onPlayerDone(int notifyCode)
{
    // These two codes report a playback that was cut off. Closing the player here could end the
    // one that has taken its place, so they are passed over.
    if (notifyCode == PromptPlayer::Superseded || notifyCode == PromptPlayer::Aborted)
        return;
    m_player->close();
    if (notifyCode == PromptPlayer::Successful)
        m_playing = false;
    showPlayButtons();
    if (notifyCode == PromptPlayer::Failure || notifyCode == PromptPlayer::NoSoundDevice) {
        Dialogs::current().message(
            this,
            text(notifyCode == PromptPlayer::Failure ? u"1123" : u"1124").arg(m_playingFile),
            caption(), Dialogs::Icon::Critical);
    }
}

// The segment a rehearsed call is in, and the key that took it there, stand out as selected.
void FrmMainMode1::showCallMenu(const QString& menuKey)
{
    // The key is a segment letter with an optional key number after it: B alone gives segment 1
    // and no key, B3 gives segment 1 and key 1 * 10 + 3 = 13. An empty text gives -1 for both,
    // which matches nothing and so clears every mark.
    const int segment = menuKey.isEmpty() ? -1 : menuKey.front().unicode() - u'A';
    const int key = menuKey.size() > 1 ? segment * KeysPerSection + menuKey.mid(1).toInt() : -1;
    const auto mark = [](QLabel* label, bool marked) {
        label->setAutoFillBackground(marked);
        label->setBackgroundRole(marked ? QPalette::Highlight : QPalette::Window);
        label->setForegroundRole(marked ? QPalette::HighlightedText : QPalette::WindowText);
    };
    for (int s = 0; s < m_lbOgmTitle.size(); ++s)
        mark(m_lbOgmTitle[s], s == segment);
    for (int k = 0; k < m_lbKey.size(); ++k)
        mark(m_lbKey[k], k == key);
}

void FrmMainMode1::save()
{
    // Only success is reported here, as saveChanges shows its own message when values were
    // refused.
    if (saveChanges())
        Dialogs::current().message(this, LoadText(m_installation, u"frmMainMode1", u"1029"),
                                   caption(), Dialogs::Icon::None);
}

bool FrmMainMode1::saveChanges()
{
    // Must be read before Save runs; the command needs the entries from before and after, so that
    // undo and redo also set back what m_config counts as saved.
    const QStringList savedBefore = m_config.savedEntries();
    QList<ValueRefusal> refusals;
    // The save runs inside record, which captures what it changes in the settings file; the
    // refusals come out through the reference.
    const SettingsEdit edit = SettingsEdit::record(m_settings, [&] { refusals = m_config.Save(); });
    // A save that changed nothing in the file adds no undo step.
    if (edit.changedFile()) {
        undoStack()->push(new SegmentSaveCommand(
            text(u"1115"), edit, savedBefore, m_config.savedEntries(),
            [this](bool applied, const QStringList& savedEntries) {
                // Runs when the command is applied in either direction. If the file could not be
                // changed, the saved entries stay as they are and the user is told.
                if (applied)
                    m_config.setSavedEntries(savedEntries);
                else
                    Dialogs::current().message(this, text(u"1116"), caption(),
                                               Dialogs::Icon::Critical);
                updateUnsavedChanges();
            }));
    }
    // Needed besides the call in the command, since no command is pushed when the file did not
    // change.
    updateUnsavedChanges();
    if (refusals.isEmpty())
        return true;
    // What the file did not take shows its stored value again and stays unsaved.
    mirrorConfig();
    // A heading comes first, then one line for each refused value with its key and the reason. The
    // values that were accepted stay stored, though the result is false.
    QStringList lines{LoadText(m_installation, u"frmMainMode1", u"1052")};
    for (const ValueRefusal& refusal : refusals)
        lines << refusal.key + u": "_s + refusalText(m_installation, refusal);
    Dialogs::current().message(this, lines.join(u'\n'), caption(), Dialogs::Icon::Critical);
    return false;
}

void FrmMainMode1::discardChanges()
{
    // Loads the stored values over those on screen as an edit of its own, so undo brings the
    // discarded changes back.
    recordOnScreen(text(u"1117"), -1, [this] { m_config.load(); });
    mirrorConfig();
    updateUnsavedChanges();
}

// Make writes the set from the library as stored, never from edits on screen alone.
void FrmMainMode1::make()
{
    if (settleUnsavedChanges(m_installation))
        makeStored();
}

void FrmMainMode1::makeStored()
{
    // The plan is built from m_config, the state on screen, so unsaved changes must be settled
    // before this is called, as make and the preview button do.
    const auto summary = [this](qint32 bytes) { return segmentMakeSummary(m_installation, bytes); };
    reportMake(runMake(this, m_installation, SegmentPlan(m_installation, m_config),
                       {caption(), caption(), summary}));
}

void FrmMainMode1::QueryUnload()
{
    // Ends a prompt still playing when the window goes; m_playing is cleared so that no segment
    // counts as playing afterwards.
    m_player->close();
    m_playing = false;
}

} // namespace ivr
