/*
 * Builds and runs the menu-tree editor: the tree on one side, the node pane and the settings tabs
 * on the other. The constructor builds the controls, fills them from the settings and keeps the
 * shown page as m_storedPage, the baseline for unsaved changes. Selecting a node loads it into the
 * pane; adding, deleting and storing run inside SettingsEdit::record, whose result goes to the
 * undo stack. m_tree is the model and m_treeItems maps its keys to the items on screen, so the two
 * must change together. Preview and Make settle unsaved changes first.
 */
#include "ui/frmmain.h"

#include "catalogue/catalogue.h"
#include "settings/conversions.h"
#include "settings/error.h"
#include "settings/language.h"
#include "settings/profilestore.h"
#include "ui/dialogs.h"
#include "ui/focusmove.h"
#include "ui/historydialog.h"
#include "ui/localizeform.h"
#include "ui/makerunner.h"
#include "ui/nodepane.h"
#include "ui/previewwindow.h"
#include "ui/promptconversionoffer.h"
#include "ui/rehearsalwindow.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QUndoStack>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace ivr {

namespace {

// The window was designed in twips; 15 twips make one pixel at 96 dpi.
int px(int twips)
{
    // The division drops the remainder: px(14430) is 962, and px(500) is 33 rather than 33.3.
    return twips / 15;
}

constexpr int KeyRole = Qt::UserRole;

// An item of tvwMainMenu, which holds its node's key as its KeyRole data. The key is kept beside
// the caption instead of in role data: an item per node of a tree of thousands is made on every
// opening of the editor.
class MenuItem : public QTreeWidgetItem
{
public:
    MenuItem(const QString& caption, const QString& key)
        : QTreeWidgetItem(QStringList{caption}, UserType), m_key(key)
    {
    }

    QVariant data(int column, int role) const override
    {
        // Only this column and role are answered from m_key; the caption and all other roles stay
        // with the base class.
        if (column == 0 && role == KeyRole)
            return m_key;
        return QTreeWidgetItem::data(column, role);
    }

    const QString& key() const { return m_key; }

private:
    const QString m_key;
};

QString keyOf(const QTreeWidgetItem* item)
{
    // The cast is unchecked. It holds because newTreeItems and addTreeItem put nothing but
    // MenuItem objects into the tree; a plain QTreeWidgetItem there would be undefined behaviour.
    return static_cast<const MenuItem*>(item)->key();
}

void setTabTexts(QWidget* tabs, const QStringList& texts)
{
    // The control may be a bare tab bar or a tab widget that owns one. For a null pointer or
    // another kind of widget both casts give null and nothing happens.
    QTabBar* bar = qobject_cast<QTabBar*>(tabs);
    if (auto* widget = qobject_cast<QTabWidget*>(tabs))
        bar = widget->tabBar();
    if (!bar)
        return;
    // The shorter of the two counts ends the loop, so surplus tabs keep their captions and surplus
    // texts are dropped.
    for (int tab = 0; tab < bar->count() && tab < texts.size(); ++tab)
        bar->setTabText(tab, texts[tab]);
}

// Loading the editor and selecting a node skip a step that fails and go on with the next.
template <typename Step> void ignoringErrors(Step step)
{
    // Only Error is swallowed, and the rest of the failed step is skipped with it; other
    // exceptions still leave the function.
    try {
        step();
    } catch (const Error&) {
    }
}

void fillList(QComboBox* list, const QStringList& entries, int selection)
{
    // Filling selects the first entry; the stored position decides, even when it is none.
    const QSignalBlocker blocker(list);
    list->clear();
    list->addItems(entries);
    // An index of -1 clears the selection, so the list then shows no entry.
    list->setCurrentIndex(selection);
}

} // namespace

// The order of the steps matters. The controls must exist before they are localized and filled,
// the model index must be read before the caption that is looked up by it, and the baseline can be
// taken only once the page is filled.
FrmMain::FrmMain(Installation& installation, QWidget* mainWindow, QWidget* parent)
    : EditorWindow(parent), m_installation(installation), m_settings(installation),
      m_mainWindow(mainWindow)
{
    setObjectName(u"frmMain"_s);
    // Opening reads the library and language files many times: each is checked once.
    const ProfileStore::ReadScope readScope;
    buildControls();
    LocalizeForm(m_installation, this);
    // A typed folder counts only once stored: the box says how.
    for (QLineEdit* box : {m_txtSrcPath, m_txtDesPath})
        box->setToolTip(text(u"6044"));

    try {
        m_modelIndex = WholeNumber(m_settings.ReadLibraryValue(u"PbxType"_s, u"jx"_s, u"0"_s));
    } catch (const OverflowError&) {
        m_modelIndex = 0; // only a hand-edited file holds such a number
    }
    setMainWindowCaption(mainWindow);
    setTabCaptions();
    m_treeFocusedOnce = false;
    applyModelRules();

    // Loading goes on past a step that fails, so that the rest of the library can be edited.
    ignoringErrors([this] { m_nodePane->FillNoDialCodes(); });
    ignoringErrors([this] {
        const SystemSettingsState state = LoadSystemSettings(m_settings);
        showSystemSettings(state);
        m_extMaxNum = state.extMaxNum;
        m_groupMaxNum = state.groupMaxNum;
        m_nodePane->setExtensionLimits(state.extMaxNum, state.groupMaxNum);
    });
    // The baseline is read back from the controls instead of copied from the loaded state. A
    // stored position that a list cannot show becomes -1 on both sides of the later comparison,
    // and a load that failed halfway still gives a baseline that matches the screen, so a freshly
    // opened editor does not count as changed.
    m_storedPage = shownSystemSettings();
    ignoringErrors([this] { showMenuTree(); });
    // Connected after loading, so that filling the boxes does not run the comparison against a
    // half-built page.
    watchForUnsavedChanges();
    m_tvwMainMenu->setFocus();
}

// Any of these controls may change the answer of hasUnsavedChanges(), so each runs the same check.
// The node pane reports its pending prompts through a connection of its own, made in
// buildRightColumn.
void FrmMain::watchForUnsavedChanges()
{
    const auto update = [this] { updateUnsavedChanges(); };
    for (QComboBox* list :
         {m_cbOperErrCnt, m_cbRingDealMode, m_cbFollowMe, m_cbCuiGua, m_cbWaitDialTime})
        connect(list, &QComboBox::currentIndexChanged, this, update);
    for (QLineEdit* box : {m_txtHoldTime, m_txtNoAnsTime, m_txtSrcPath, m_txtDesPath})
        connect(box, &QLineEdit::textChanged, this, update);
}

bool FrmMain::hasUnsavedChanges() const
{
    const SystemSettingsState shown = shownSystemSettings();
    // The folders are compared apart from the other values because they are stored apart from
    // them, by storeFolder instead of storeSystemValues.
    return systemValuesDiffer(shown, m_storedPage) ||
           shown.sourceFolder != m_storedPage.sourceFolder ||
           shown.outputFolder != m_storedPage.outputFolder || otherParametersUnsaved() ||
           m_nodePane->hasPendingPrompt();
}

// Stores the parts one after another, leaving out those that have not changed. When the system
// page or the other parameters are refused, the method returns at once and the parts after them
// stay unsaved on the screen, while those stored before stay stored.
bool FrmMain::saveChanges()
{
    // One snapshot serves all the comparisons below. m_storedPage moves on as the parts are
    // stored, but the folders in it change only in storeFolder, so a typed folder is still seen as
    // changed after storeSystemValues.
    const SystemSettingsState shown = shownSystemSettings();
    if (systemValuesDiffer(shown, m_storedPage) && !storeSystemValues())
        return false;
    if (shown.sourceFolder != m_storedPage.sourceFolder)
        storeFolder(0);
    if (shown.outputFolder != m_storedPage.outputFolder)
        storeFolder(1);
    if (otherParametersUnsaved() && !storeOtherParametersRows())
        return false;
    const bool stored = m_nodePane->storePendingPrompts();
    updateUnsavedChanges();
    return stored;
}

void FrmMain::buildControls()
{
    resize(px(14430), px(9570));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(px(150));

    // The other-parameters page lies over the tree, in the same cell.
    auto* treeArea = new QWidget(this);
    auto* treeLayout = new QGridLayout(treeArea);
    treeLayout->setContentsMargins(0, 0, 0, 0);
    m_tvwMainMenu = new QTreeWidget(treeArea);
    m_tvwMainMenu->setObjectName(u"tvwMainMenu"_s);
    m_tvwMainMenu->setHeaderHidden(true);
    m_tvwMainMenu->setColumnCount(1);
    m_tvwMainMenu->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tvwMainMenu->setMinimumWidth(px(3000));
    // Key and focus events reach the tree itself, mouse events its viewport, so eventFilter has to
    // watch both.
    m_tvwMainMenu->installEventFilter(this);
    m_tvwMainMenu->viewport()->installEventFilter(this);
    // The context-menu key and Shift+F10 open the pop-up menu on the selected node.
    m_tvwMainMenu->setContextMenuPolicy(Qt::PreventContextMenu);
    connect(m_tvwMainMenu, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current) {
                // A mouse press selects, and its release loads the pane as a click does;
                // keyboard moves load the pane at once. A message box shown while the focus
                // left a prompt box takes the release into its own loop: the press then
                // arrives with the button already up and stands for the whole click.
                if (m_treePressed && QGuiApplication::mouseButtons() == Qt::NoButton)
                    m_treePressed = false;
                if (!m_treePressed)
                    selectTreeNode(current);
            });
    // The buttons below take undoAction() and redoAction(), which are null until this call has
    // made them.
    createUndoActions(text(u"6000"), text(u"6001"));
    auto* undoRow = new QHBoxLayout;
    undoRow->addWidget(makeActionButton(undoAction(), treeArea));
    undoRow->addWidget(makeActionButton(redoAction(), treeArea));
    undoRow->addStretch(1);
    treeLayout->addLayout(undoRow, 0, 0);
    treeLayout->addWidget(m_tvwMainMenu, 1, 0);
    m_picOptherPara = buildOtherParametersPage();
    treeLayout->addWidget(m_picOptherPara, 1, 0);
    treeLayout->setRowStretch(1, 1);
    layout->addWidget(treeArea, 1);

    layout->addWidget(buildRightColumn(), 0);
    buildEditMenu();
}

QWidget* FrmMain::buildRightColumn()
{
    auto* column = new QWidget(this);
    column->setMinimumWidth(px(5745));
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);

    // The pane gets a function that reads the source folder box, not its text. The box does not
    // exist yet, since buildFoldersPage makes it further down, and later calls see what is typed
    // at that moment. The function must therefore not be called before that page is built.
    m_nodePane = new NodePane(
        m_installation, [this] { return m_txtSrcPath->text(); }, column);
    m_nodePane->setEditRecorder([this](StoredEditKind kind, const std::function<void()>& edit) {
        recordNodeEdit(kind, edit);
    });
    connect(m_nodePane, &NodePane::pendingPromptChanged, this, &FrmMain::updateUnsavedChanges);
    layout->addWidget(m_nodePane, 1);

    m_tbsSetting = new QTabWidget(column);
    m_tbsSetting->setObjectName(u"tbsSetting"_s);
    // The pages join the strip while empty, because joining lays the first one out at once:
    // filled, it would be measured with its placeholder captions, whose Chinese loads a font
    // the window may never show.
    const auto addPage = [this](const QString& name, const QString& caption) {
        auto* page = new QFrame;
        page->setObjectName(name);
        m_tbsSetting->addTab(page, caption);
        return page;
    };
    buildFoldersPage(addPage(u"fraSetting_0"_s, u"tbsSetting_FilePath"_s));
    buildSystemPage(addPage(u"fraSetting_1"_s, u"tbsSetting_System"_s));
    layout->addWidget(m_tbsSetting, 0);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cmdPreview = new QPushButton(u"5001Preview"_s, column);
    cmdPreview->setObjectName(u"cmdPreview"_s);
    cmdPreview->setMinimumSize(px(1600), px(500));
    buttons->addWidget(cmdPreview);
    connect(cmdPreview, &QPushButton::clicked, this, &FrmMain::previewAndMake);
    QPushButton* cmdRehearse = newRehearsalButton(*this, m_installation, Ordinary, column);
    cmdRehearse->setMinimumSize(px(1600), px(500));
    buttons->addWidget(cmdRehearse);
    m_cmdBulkCreate = new QPushButton(u"1012Make"_s, column);
    m_cmdBulkCreate->setObjectName(u"cmdBulkCreate"_s);
    m_cmdBulkCreate->setMinimumSize(px(1600), px(500));
    buttons->addWidget(m_cmdBulkCreate);
    connect(m_cmdBulkCreate, &QPushButton::clicked, this, &FrmMain::make);
    auto* cmdHistory = new QPushButton(u"1022History..."_s, column);
    cmdHistory->setObjectName(u"cmdHistory"_s);
    cmdHistory->setMinimumSize(px(1600), px(500));
    buttons->addWidget(cmdHistory);
    // The question about unsaved changes is passed as a function, so it is asked when the history
    // dialog calls it and not merely because the button was pressed.
    connect(cmdHistory, &QPushButton::clicked, this, [this] {
        if (showLibraryHistory(this, m_installation,
                               [this] { return settleUnsavedChanges(m_installation); }))
            emit libraryReplaced();
    });
    m_cmdExit = new QPushButton(u"1013Exit"_s, column);
    m_cmdExit->setObjectName(u"cmdExit"_s);
    m_cmdExit->setMinimumSize(px(1500), px(500));
    connect(m_cmdExit, &QPushButton::clicked, this, [this] {
        // The main window's closing asks about unsaved changes and runs this editor's closing
        // behaviour once; a cancelled question keeps the program running.
        if (m_mainWindow) {
            if (!m_mainWindow->close())
                return;
        } else {
            // Without a main window there is nobody else to run the closing behaviour, so it is
            // run here before the window closes.
            QueryUnload();
            close();
        }
        QCoreApplication::quit();
    });
    buttons->addWidget(m_cmdExit);
    layout->addLayout(buttons);
    return column;
}

void FrmMain::buildFoldersPage(QWidget* page)
{
    auto* layout = new QGridLayout(page);

    auto* lbSrc = new QLabel(u"1003Source File Path:"_s, page);
    lbSrc->setObjectName(u"lbSrc"_s);
    m_txtSrcPath = new QLineEdit(page);
    m_txtSrcPath->setObjectName(u"txtSrcPath"_s);
    auto* lbDes = new QLabel(u"1004生成音源目录:"_s, page);
    lbDes->setObjectName(u"lbDes"_s);
    m_txtDesPath = new QLineEdit(page);
    m_txtDesPath->setObjectName(u"txtDesPath"_s);

    const QList<QLineEdit*> boxes{m_txtSrcPath, m_txtDesPath};
    // Here and in the folder methods below, 0 stands for the source folder and 1 for the output
    // folder; the lists of boxes and pickers follow that order.
    for (int which = 0; which < 2; ++which) {
        auto* picker = new QPushButton(u"..."_s, page);
        picker->setObjectName(u"cmdFilePathSel_%1"_s.arg(which));
        picker->setFixedWidth(px(500));
        connect(picker, &QPushButton::clicked, this, [this, which] { pickFolder(which); });
        // Enter or leaving the box stores what was typed; until then it is an unsaved change.
        connect(boxes[which], &QLineEdit::returnPressed, this,
                [this, which] { storeTypedFolder(which); });
        // The filter catches the focus leaving the box, the second way in which a typed folder
        // gets stored.
        boxes[which]->installEventFilter(this);
        m_cmdFilePathSel << picker;
    }
    // Each box, then its picker.
    setTabOrder(m_txtSrcPath, m_cmdFilePathSel[0]);
    setTabOrder(m_cmdFilePathSel[0], m_txtDesPath);
    setTabOrder(m_txtDesPath, m_cmdFilePathSel[1]);

    layout->addWidget(lbSrc, 0, 0, 1, 2);
    layout->addWidget(m_txtSrcPath, 1, 0);
    layout->addWidget(m_cmdFilePathSel[0], 1, 1);
    layout->addWidget(lbDes, 2, 0, 1, 2);
    layout->addWidget(m_txtDesPath, 3, 0);
    layout->addWidget(m_cmdFilePathSel[1], 3, 1);
    // Recordings that arrive as WAV and the like, made MP3 beside themselves in one go.
    auto* cmdConvertFolder = new QPushButton(u"1096Convert folder to MP3..."_s, page);
    cmdConvertFolder->setObjectName(u"cmdConvertFolder"_s);
    connect(cmdConvertFolder, &QPushButton::clicked, this,
            [this] { convertSourceFolder(this, m_installation, m_txtSrcPath->text().trimmed()); });
    layout->addWidget(cmdConvertFolder, 4, 0, Qt::AlignLeft);
    layout->setRowStretch(5, 1);
}

void FrmMain::buildSystemPage(QWidget* page)
{
    auto* layout = new QGridLayout(page);

    const auto makeList = [page](const QString& name) {
        auto* list = new QComboBox(page);
        list->setObjectName(name);
        return list;
    };
    const auto makeBox = [page](const QString& name) {
        auto* box = new QLineEdit(page);
        box->setObjectName(name);
        return box;
    };
    m_cbOperErrCnt = makeList(u"cbOperErrCnt"_s);
    m_cbRingDealMode = makeList(u"cbRingDealMode"_s);
    m_cbFollowMe = makeList(u"cbFollowMe"_s);
    m_cbCuiGua = makeList(u"cbCuiGua"_s);
    m_cbWaitDialTime = makeList(u"cbWaitDialTime"_s);
    m_txtHoldTime = makeBox(u"txtHoldTime"_s);
    m_txtNoAnsTime = makeBox(u"txtNoAnsTime"_s);

    const QStringList captions{u"1005错误操作次数"_s,       u"1006振铃等待处理方式"_s,
                               u"1007呼叫跟随方式"_s,       u"1008催挂方式"_s,
                               u"1009等待拨号时间(s)"_s,    u"1020分机忙保留时间(单位:2s)"_s,
                               u"1010振铃无人接听时间(s)"_s};
    const QList<QWidget*> inputs{m_cbOperErrCnt,   m_cbRingDealMode, m_cbFollowMe,  m_cbCuiGua,
                                 m_cbWaitDialTime, m_txtHoldTime,    m_txtNoAnsTime};
    // Captions and inputs are paired by position: row 0 puts lbSystemSetting_0 beside
    // cbOperErrCnt, row 6 puts lbSystemSetting_6 beside txtNoAnsTime. An input added without a
    // caption would read past the end of the captions.
    for (int row = 0; row < int(inputs.size()); ++row) {
        auto* label = new QLabel(captions[row], page);
        label->setObjectName(u"lbSystemSetting_%1"_s.arg(row));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_lbSystemSetting << label;
        layout->addWidget(label, row, 0);
        layout->addWidget(inputs[row], row, 1);
    }
    layout->setColumnStretch(1, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cmdSystemSettingOk = new QPushButton(u"1011OK"_s, page);
    m_cmdSystemSettingOk->setObjectName(u"cmdSystemSettingOk"_s);
    connect(m_cmdSystemSettingOk, &QPushButton::clicked, this, &FrmMain::storeSystemSettings);
    buttons->addWidget(m_cmdSystemSettingOk);
    m_cmdOherPara = new QPushButton(u"4200其它参数"_s, page);
    m_cmdOherPara->setObjectName(u"cmdOherPara"_s);
    // Hidden until applyModelRules decides whether the library offers the page.
    m_cmdOherPara->setVisible(false);
    connect(m_cmdOherPara, &QPushButton::clicked, this, &FrmMain::openOtherParameters);
    buttons->addWidget(m_cmdOherPara);
    // The seven inputs fill rows 0 to 6, so the buttons take row 7, and the empty row 8 below
    // takes up the spare height.
    layout->addLayout(buttons, int(inputs.size()), 0, 1, 2);
    layout->setRowStretch(int(inputs.size()) + 1, 1);
}

void FrmMain::buildEditMenu()
{
    m_mnuEdit = new QMenu(this);
    m_mnuEdit->setObjectName(u"mnuEdit"_s);
    m_mnuEditAdd = m_mnuEdit->addAction(u"2015"_s);
    m_mnuEditAdd->setObjectName(u"mnuEdit_Add"_s);
    // The tree handles these keys itself; in the open menu they choose the entry.
    m_mnuEditAdd->setShortcut(QKeySequence(Qt::Key_Insert));
    m_mnuEditAdd->setShortcutContext(Qt::WidgetShortcut);
    connect(m_mnuEditAdd, &QAction::triggered, this, &FrmMain::addMenuNode);
    m_mnuEditDel = m_mnuEdit->addAction(u"2016"_s);
    m_mnuEditDel->setObjectName(u"mnuEdit_Del"_s);
    m_mnuEditDel->setShortcut(QKeySequence(QKeySequence::Delete));
    m_mnuEditDel->setShortcutContext(Qt::WidgetShortcut);
    connect(m_mnuEditDel, &QAction::triggered, this, &FrmMain::deleteMenuNode);
}

void FrmMain::setMainWindowCaption(QWidget* mainWindow)
{
    // The caption's last part is looked up by model: index 3 reads the value "p3", and a missing
    // entry falls back to the default given here.
    showMainWindowCaption(
        m_installation, mainWindow,
        m_settings.ReadGlobalPbxValue(u"p"_s + QString::number(m_modelIndex), u"M408J-TQ"_s));
}

void FrmMain::setTabCaptions()
{
    // The tab strip belongs to the node pane and is found by its object name; if that name
    // changes, setTabTexts gets null and the captions silently stay as they were.
    setTabTexts(m_nodePane->findChild<QWidget*>(u"tbsFile"_s), {text(u"1018"), text(u"1017")});
    setTabTexts(m_tbsSetting, {text(u"1001"), text(u"1002")});
}

void FrmMain::applyModelRules()
{
    m_cmdOherPara->setVisible(offersOtherParameters());
}

void FrmMain::showSystemSettings(const SystemSettingsState& state)
{
    m_txtSrcPath->setText(state.sourceFolder);
    m_txtDesPath->setText(state.outputFolder);
    // Filling the page brings the first tab to the front. discardChanges, which fills it while the
    // user is working, puts the user's tab back afterwards.
    m_tbsSetting->setCurrentIndex(0);
    fillList(m_cbOperErrCnt, systemNumberOptions(), state.operErrCnt);
    fillList(m_cbRingDealMode, state.ringDealModeOptions, state.ringDealMode);
    fillList(m_cbFollowMe, state.followMeOptions, state.followMe);
    fillList(m_cbCuiGua, state.cuiGuaOptions, state.cuiGua);
    fillList(m_cbWaitDialTime, systemNumberOptions(), state.waitDialTime);
    m_txtHoldTime->setText(state.holdTime);
    m_txtNoAnsTime->setText(state.noAnsTime);
}

// Collects the page as it stands on the screen, stored or not. It serves as the value to store, as
// the input of Make and as one side of the unsaved-changes comparison. A list without a selection
// gives -1.
SystemSettingsState FrmMain::shownSystemSettings() const
{
    SystemSettingsState shown;
    shown.sourceFolder = m_txtSrcPath->text();
    shown.outputFolder = m_txtDesPath->text();
    shown.operErrCnt = m_cbOperErrCnt->currentIndex();
    shown.ringDealMode = m_cbRingDealMode->currentIndex();
    shown.followMe = m_cbFollowMe->currentIndex();
    shown.cuiGua = m_cbCuiGua->currentIndex();
    shown.waitDialTime = m_cbWaitDialTime->currentIndex();
    shown.holdTime = m_txtHoldTime->text();
    shown.noAnsTime = m_txtNoAnsTime->text();
    // The page does not show them, but Make and its warnings read them with the page.
    shown.extMaxNum = m_extMaxNum;
    shown.groupMaxNum = m_groupMaxNum;
    // The entries of the lists go along with the positions, so the result describes the lists in
    // the same form as the state they were filled from.
    for (int n = 0; n < m_cbRingDealMode->count(); ++n)
        shown.ringDealModeOptions << m_cbRingDealMode->itemText(n);
    for (int n = 0; n < m_cbFollowMe->count(); ++n)
        shown.followMeOptions << m_cbFollowMe->itemText(n);
    for (int n = 0; n < m_cbCuiGua->count(); ++n)
        shown.cuiGuaOptions << m_cbCuiGua->itemText(n);
    return shown;
}

void FrmMain::showMenuTree()
{
    // Clearing and refilling can change the current item; with the signals blocked this does not
    // load nodes into the pane while the model is being rebuilt.
    const QSignalBlocker blocker(m_tvwMainMenu);
    m_tvwMainMenu->clear();
    // clear() has deleted the items, so the pointers kept under their keys must go as well.
    m_treeItems.clear();
    m_tree.BuildMenuTree(m_settings);
    m_treeItems.reserve(m_tree.nodeCount());
    // The items are built apart from the view and handed over in one call, so that the view
    // takes in the tree once instead of once per item.
    QList<QTreeWidgetItem*> roots;
    for (const QString& rootKey : m_tree.rootKeys())
        roots.append(newTreeItems(rootKey));
    m_tvwMainMenu->addTopLevelItems(roots);
}

// Makes the item for a node and, by recursion, the items of the whole branch below it, entering
// each in m_treeItems. The caller has to give the returned item an owner, either a parent item or
// the tree, which then deletes the branch with it. The key must exist in m_tree, because the node
// is used without a check.
QTreeWidgetItem* FrmMain::newTreeItems(const QString& key)
{
    const MenuNode* node = m_tree.node(key);
    auto* item = new MenuItem(node->caption, key);
    m_treeItems.insert(key, item);
    QList<QTreeWidgetItem*> children;
    children.reserve(node->children.size());
    for (const QString& childKey : node->children)
        children.append(newTreeItems(childKey));
    // Adding the children in one call also makes this item their owner.
    item->addChildren(children);
    return item;
}

// Adds one node that the model already holds to the tree on screen. A child's parent must be on
// screen already, since its item is looked up and used without a check.
QTreeWidgetItem* FrmMain::addTreeItem(const QString& key)
{
    const MenuNode* node = m_tree.node(key);
    auto* item = new MenuItem(node->caption, key);
    if (node->isRoot()) {
        m_tvwMainMenu->addTopLevelItem(item);
    } else {
        QTreeWidgetItem* parent = m_treeItems.value(node->parentKey);
        // Items arrive in collection order; the model says where the child sorts among those
        // already shown.
        int position = 0;
        // Counts the siblings that stand before the new node and are on screen. With children A,
        // B, C in the model and A and C shown, adding B counts A, stops at B and inserts at
        // position 1, between the two.
        for (const QString& sibling : m_tree.node(node->parentKey)->children) {
            if (sibling == key)
                break;
            if (m_treeItems.contains(sibling))
                ++position;
        }
        parent->insertChild(position, item);
    }
    m_treeItems.insert(key, item);
    return item;
}

QString FrmMain::selectedKey() const
{
    const QTreeWidgetItem* item = m_tvwMainMenu->currentItem();
    return item ? keyOf(item) : QString();
}

void FrmMain::selectTreeNode(QTreeWidgetItem* item)
{
    // The current item is null when the tree is empty or the selection was cleared; the pane then
    // keeps what it shows.
    if (!item)
        return;
    const QString key = keyOf(item);
    const MenuNode* node = m_tree.node(key);
    // An item whose key the model no longer knows is passed over, as there is no node to load.
    if (!node)
        return;
    // Loading a node reads several values, and the scope spares checking the same files again for
    // each of them.
    const ProfileStore::ReadScope readScope;
    ignoringErrors([&] {
        m_nodePane->selectNode(key, m_tree.fullPath(key), MenuTree::rootClassOf(m_settings, key),
                               node->isRoot());
    });
}

void FrmMain::onTreeFocused()
{
    if (m_treeFocusedOnce)
        return;
    // Like the tree control this window was designed with, a tree focused for the first time
    // without a selection selects its first node.
    if (!m_tvwMainMenu->currentItem() && m_tvwMainMenu->topLevelItemCount() > 0) {
        // The node is loaded explicitly below. Without the blocker the currentItemChanged handler
        // would load it a first time here.
        const QSignalBlocker blocker(m_tvwMainMenu);
        m_tvwMainMenu->setCurrentItem(m_tvwMainMenu->topLevelItem(0));
    }
    // This runs even when a node was already selected, so the first focus loads the pane for that
    // node too.
    selectTreeNode(m_tvwMainMenu->currentItem());
    m_treeFocusedOnce = true;
}

void FrmMain::onTreeMouseUp(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // The flag was set by the press and held back the loading in the currentItemChanged
        // handler. It must be cleared here, or later moves by keyboard would be taken for part of
        // a press.
        m_treePressed = false;
        // Loads the current node even when the click did not change the selection, a case in which
        // currentItemChanged is not emitted.
        selectTreeNode(m_tvwMainMenu->currentItem());
        return;
    }
    if (event->button() != Qt::RightButton)
        return;
    // The event comes from the viewport, so its position is already in the coordinates that itemAt
    // expects.
    const QTreeWidgetItem* hit = m_tvwMainMenu->itemAt(event->position().toPoint());
    m_contextKey = hit ? keyOf(hit) : QString();
    // The selected node and the node under the pointer may differ, because the right button leaves
    // the selection alone. Both go to the rule that decides about the menu; a click on empty space
    // passes an empty key.
    if (MenuTree::showsEditMenu(m_settings, true, selectedKey(), m_contextKey))
        m_mnuEdit->popup(event->globalPosition().toPoint());
}

// Adds a child under m_contextKey, not under the selection, so whoever triggers it must set that
// key first; onTreeMouseUp, popupEditMenu and eventFilter do. The depth is checked before the
// question, so that nobody types a key for a place that cannot take one.
void FrmMain::addMenuNode()
{
    const QString parentKey = m_contextKey;
    if (!m_tree.node(parentKey))
        return;
    try {
        const qint16 layer = MenuTree::layerLimit(m_settings, parentKey);
        if (!MenuTree::acceptsChild(parentKey, layer)) {
            Dialogs::current().message(this, text(u"2006").arg(layer), caption(),
                                       Dialogs::Icon::Critical);
            return;
        }
    } catch (const Error& error) {
        Dialogs::current().message(this, error.description(), caption(), Dialogs::Icon::Critical);
        return;
    }
    // A key that cannot be added asks again, with what was typed, until one is added or the
    // user cancels.
    QString typed;
    for (;;) {
        const std::optional<QString> answer =
            Dialogs::current().inputText(this, text(u"2013"), text(u"2014"), typed);
        if (!answer)
            return;
        typed = *answer;
        QString childKey;
        MenuTree::AddResult result = MenuTree::AddResult::Cancelled;
        // The callback fills result and childKey while the edit is being recorded; both are read
        // right after, and childKey is meaningful only when the result is Added.
        const SettingsEdit edit = SettingsEdit::record(
            m_settings, [&] { result = m_tree.Add(m_settings, parentKey, *answer, &childKey); });
        switch (result) {
        case MenuTree::AddResult::Added: {
            {
                // With the signals blocked, inserting the item cannot load a node into the pane
                // before the edit is on the undo stack.
                const QSignalBlocker blocker(m_tvwMainMenu);
                addTreeItem(childKey);
            }
            // The callback captures the parent's key by value, since m_contextKey may name another
            // node by the time of an undo. It names the parent because undoing the addition takes
            // the new child away.
            pushStoredEdit(StoredEditKind::AddMenu, m_tree.node(childKey)->caption, edit,
                           [this, parentKey] { reloadTree({parentKey}); });
            // The new menu is the one the user wants to fill in next.
            showNode(childKey);
            return;
        }
        case MenuTree::AddResult::Cancelled:
            return;
        case MenuTree::AddResult::Refused:
            Dialogs::current().message(this, text(u"2011"), text(u"2012"), Dialogs::Icon::Critical);
            continue;
        // A full list ends the loop, as another key would not fit either. A refused or unwritten
        // key goes round again, where continue belongs to the outer loop and not to the switch.
        case MenuTree::AddResult::ListFull:
            Dialogs::current().message(this, text(u"2017"), text(u"2012"), Dialogs::Icon::Critical);
            return;
        case MenuTree::AddResult::NotWritten: {
            ValueRefusal refusal;
            refusal.value = answer->trimmed();
            Dialogs::current().message(this, refusalText(m_installation, refusal), text(u"2012"),
                                       Dialogs::Icon::Critical);
            continue;
        }
        }
    }
}

// Deletes the selected node with everything under it, first from the settings and the model, then
// from the screen. The tree on screen is touched only after the model reported success, so a
// refusal leaves both as they were.
void FrmMain::deleteMenuNode()
{
    const QString key = selectedKey();
    const MenuNode* node = m_tree.node(key);
    if (!node)
        return;
    // Copied now, because the node pointer must not be used once Delete has changed the model,
    // while the messages and the undo callback still need these values.
    const QString parentKey = node->parentKey;
    const QString nodeCaption = node->caption;
    // A root skips the question, since its deletion is refused below and a confirmation would lead
    // to nothing.
    if (!node->isRoot() && !confirmDeleting(key))
        return;
    MenuTree::DeleteResult result = MenuTree::DeleteResult::Deleted;
    const SettingsEdit edit =
        SettingsEdit::record(m_settings, [&] { result = m_tree.Delete(m_settings, key); });
    if (result == MenuTree::DeleteResult::RootRefused) {
        Dialogs::current().message(this, text(u"2007"), caption(), Dialogs::Icon::Critical);
        return;
    }
    if (result == MenuTree::DeleteResult::NotWritten) {
        Dialogs::current().message(this,
                                   LoadText(m_installation, u"public", u"3008").arg(nodeCaption),
                                   caption(), Dialogs::Icon::Critical);
        return;
    }
    // Both keys are handed over because the deleted node exists again after an undo, whereas after
    // a redo just its parent is left.
    pushStoredEdit(StoredEditKind::DeleteMenu, nodeCaption, edit, [this, key, parentKey] {
        reloadTree({key, parentKey});
    });
    QTreeWidgetItem* item = m_treeItems.value(key);
    // Roots were refused above, so the item has a parent. It must be read before the item is
    // deleted.
    QTreeWidgetItem* parent = item->parent();
    QList<QTreeWidgetItem*> pending{item};
    // Takes the whole branch out of m_treeItems. Deleting the item deletes its children too, and
    // any of them left in the map would be a dangling pointer. The walk uses a list of its own
    // instead of recursion, and the order of removal does not matter.
    while (!pending.isEmpty()) {
        QTreeWidgetItem* current = pending.takeLast();
        m_treeItems.remove(keyOf(current));
        for (int child = 0; child < current->childCount(); ++child)
            pending << current->child(child);
    }
    {
        // The pane must not go on editing a node that is gone: the parent takes its place.
        const QSignalBlocker blocker(m_tvwMainMenu);
        delete item;
        m_tvwMainMenu->setCurrentItem(parent);
    }
    // The signals were blocked during the change of selection, so the pane has to be loaded by
    // hand.
    selectTreeNode(parent);
}

// A menu with menus under it goes only when the user says so; a leaf goes at once, since its
// Delete can be taken back like any other edit.
bool FrmMain::confirmDeleting(const QString& key)
{
    const int descendants = m_tree.descendantCount(key);
    if (descendants == 0)
        return true;
    enum Button
    {
        Yes,
        No
    };
    // No is both the default and the escape button, so Enter and Esc alike keep the menu; deleting
    // takes a deliberate choice of Yes.
    const int answer = Dialogs::current().choose(
        this, text(u"6002").arg(m_tree.node(key)->caption, QString::number(descendants)),
        text(u"2016"), {text(u"6003"), text(u"6004")}, No, No);
    return answer == Yes;
}

// Opens the pop-up menu from the keyboard. There is no pointer position here, so the selected node
// is also the node the menu works on.
void FrmMain::popupEditMenu()
{
    QTreeWidgetItem* item = m_tvwMainMenu->currentItem();
    if (!item)
        return;
    m_contextKey = keyOf(item);
    if (!MenuTree::showsEditMenu(m_settings, true, m_contextKey, m_contextKey))
        return;
    const QRect place = m_tvwMainMenu->visualItemRect(item);
    // visualItemRect answers in viewport coordinates, so the viewport does the mapping; the menu
    // opens at the lower left corner of the node.
    m_mnuEdit->popup(m_tvwMainMenu->viewport()->mapToGlobal(place.bottomLeft()));
}

void FrmMain::pickFolder(int which)
{
    try {
        const QString path = Dialogs::current().pickFolder(this, QString());
        if (path.isEmpty())
            return;
        (which == 0 ? m_txtSrcPath : m_txtDesPath)->setText(path);
    } catch (...) {
        // A failing picker ends the handler without a message and stores nothing.
        return;
    }
    // Kept outside the try block, so that an exception from storing is not silenced together with
    // those of the picker.
    storeFolder(which);
}

// Stores the text of one folder box through a recorded edit, then brings the box and the baseline
// into line. Only the chosen folder is touched, so unsaved values elsewhere on the page stay
// unsaved.
void FrmMain::storeFolder(int which)
{
    QLineEdit* box = which == 0 ? m_txtSrcPath : m_txtDesPath;
    const QString folder = box->text();
    std::optional<ValueRefusal> refusal;
    pushStoredEdit(which == 0 ? StoredEditKind::SourceFolder : StoredEditKind::OutputFolder,
                   QString(),
                   SettingsEdit::record(
                       m_settings, [&] { refusal = storeFolderPath(m_settings, which, folder); }),
                   [this, which] { showStoredFolder(which); });
    // A refused folder puts the stored one back into the box before the baseline is copied from
    // it. The baseline therefore matches the box in both cases, and the folder no longer counts as
    // unsaved.
    if (refusal) {
        box->setText(shownFolder(m_settings, which));
        showRefusals({*refusal});
    }
    (which == 0 ? m_storedPage.sourceFolder : m_storedPage.outputFolder) = box->text();
    updateUnsavedChanges();
}

void FrmMain::storeTypedFolder(int which)
{
    const QString typed = (which == 0 ? m_txtSrcPath : m_txtDesPath)->text();
    // Storing moves the baseline on, so pressing Enter and then leaving the box stores once: on
    // leaving, the text equals m_storedPage and nothing happens.
    if (typed != (which == 0 ? m_storedPage.sourceFolder : m_storedPage.outputFolder))
        storeFolder(which);
}

void FrmMain::discardChanges()
{
    SystemSettingsState stored = LoadSystemSettings(m_settings);
    // showSystemSettings switches to the first tab, so the user's tab is remembered here and
    // restored after it.
    const int page = m_tbsSetting->currentIndex();
    showSystemSettings(stored);
    m_tbsSetting->setCurrentIndex(page);
    m_storedPage = stored;
    // isHidden() asks about this page alone, whereas isVisible() would also be false while a
    // window around it is hidden.
    if (!m_picOptherPara->isHidden())
        showOtherParameters();
    m_nodePane->discardPendingPrompts();
    // The lists are filled with their signals blocked, so the check has to be called here to take
    // back the unsaved-changes marker.
    updateUnsavedChanges();
}

void FrmMain::previewAndMake()
{
    if (!settleUnsavedChanges(m_installation))
        return;
    // Collected after the question, since Discard changes the page. The same inputs go to the
    // preview and to Make, so what is made is what the preview was given.
    const MenuMakeInputs inputs{m_tree.collectionOrder(), shownSystemSettings()};
    if (previewMenuMake(this, m_settings, m_tree, inputs))
        reportMake(runMenuMake(this, m_settings, inputs, caption()));
}

void FrmMain::make()
{
    if (!settleUnsavedChanges(m_installation))
        return;
    // As in the preview, the inputs are read after the unsaved changes are settled.
    reportMake(runMenuMake(this, m_settings, {m_tree.collectionOrder(), shownSystemSettings()},
                           caption()));
}

// The OK button confirms a successful save with a message. saveChanges calls storeSystemValues
// directly and so goes on without one.
void FrmMain::storeSystemSettings()
{
    if (storeSystemValues())
        Dialogs::current().message(this, text(u"2010"), caption(), Dialogs::Icon::Information);
}

// Stores the system page as shown, or shows why it cannot and stores nothing.
bool FrmMain::storeSystemValues()
{
    const SystemSettingsState shown = shownSystemSettings();
    SystemPageResult result;
    const SettingsEdit edit =
        SettingsEdit::record(m_settings, [&] { result = storeSystemPage(m_settings, shown); });
    switch (result.outcome) {
    // This refusal returns before anything is pushed, so the undo stack gains no entry, and the
    // page keeps the values the user has to correct.
    case SystemPageResult::Outcome::TimingRefused:
        Dialogs::current().message(this, text(u"1021"), caption(), Dialogs::Icon::Critical);
        return false;
    case SystemPageResult::Outcome::NotStored: {
        const SystemSettingsState stored = LoadSystemSettings(m_settings);
        // Only the refused time boxes go back to their stored text. The other controls keep what
        // they show, and as the baseline is left alone, values that differ from it still count as
        // unsaved.
        for (const ValueRefusal& refusal : result.refusals) {
            if (refusal.key == u"HoldTime"_s)
                m_txtHoldTime->setText(stored.holdTime);
            else if (refusal.key == u"NoAnsTime"_s)
                m_txtNoAnsTime->setText(stored.noAnsTime);
        }
        pushStoredEdit(StoredEditKind::SystemPage, QString(), edit,
                       [this] { showStoredSystemValues(); });
        showRefusals(result.refusals);
        return false;
    }
    case SystemPageResult::Outcome::Stored:
        break;
    }
    pushStoredEdit(StoredEditKind::SystemPage, QString(), edit,
                   [this] { showStoredSystemValues(); });
    // The snapshot also holds the folder boxes, which this method does not store. Taking them into
    // the baseline would make a folder that is typed but not yet stored look stored, so the old
    // folders are put back.
    const QString sourceFolder = m_storedPage.sourceFolder;
    const QString outputFolder = m_storedPage.outputFolder;
    m_storedPage = shown;
    m_storedPage.sourceFolder = sourceFolder;
    m_storedPage.outputFolder = outputFolder;
    updateUnsavedChanges();
    return true;
}

// Shows all refusals in one box, a line for each in the order given, with a common closing line
// after them.
void FrmMain::showRefusals(const QList<ValueRefusal>& refusals)
{
    QStringList lines;
    for (const ValueRefusal& refusal : refusals)
        lines << refusalText(m_installation, refusal);
    lines << LoadText(m_installation, u"public", u"3003");
    Dialogs::current().message(this, lines.join(u'\n'), caption(), Dialogs::Icon::Critical);
}

void FrmMain::QueryUnload()
{
    m_nodePane->queryUnload();
}

// Watches four objects: the two folder boxes, the tree and its viewport. Returning true keeps an
// event from the watched control; what is not consumed goes on to the base class and then to the
// control itself.
bool FrmMain::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == m_txtSrcPath || watched == m_txtDesPath) && event->type() == QEvent::FocusOut &&
        isFocusMovedWithinWindow(event)) {
        storeTypedFolder(watched == m_txtSrcPath ? 0 : 1);
    } else if (watched == m_tvwMainMenu && event->type() == QEvent::FocusIn) {
        onTreeFocused();
    } else if (watched == m_tvwMainMenu && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool menuKey = key->key() == Qt::Key_Menu ||
                             (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier);
        // The key is consumed after the menu opens, so the tree does not handle it as well.
        if (menuKey) {
            popupEditMenu();
            return true;
        }
        if (key->key() == Qt::Key_Insert || key->matches(QKeySequence::Delete)) {
            // Like the pop-up menu, which offers Add and Delete only under roots of class 0.
            const QString selected = selectedKey();
            if (MenuTree::showsEditMenu(m_settings, true, selected, selected)) {
                // addMenuNode works on m_contextKey, which may still name the node of an earlier
                // right click, so it is set to the selection first.
                m_contextKey = selected;
                key->key() == Qt::Key_Insert ? addMenuNode() : deleteMenuNode();
            }
            // Insert and Delete are consumed even where the menu is not offered, so they do
            // nothing there instead of reaching the tree.
            return true;
        }
    } else if (watched == m_tvwMainMenu->viewport()) {
        const auto type = event->type();
        // Qt sends a double click in place of the second press, so it has to count as a press for
        // the flag and for the right button.
        const bool press = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick;
        // The cast is made only for presses, because the viewport also receives events that are
        // not mouse events, such as paint and resize.
        const Qt::MouseButton button =
            press ? static_cast<QMouseEvent*>(event)->button() : Qt::NoButton;
        // The right button never moves the selection: the pop-up works on the selected node.
        if (button == Qt::RightButton)
            return true;
        if (button == Qt::LeftButton)
            m_treePressed = true;
        // The release is handled here before the tree sees it, and is then passed on like the left
        // press, so that the tree completes its own click handling.
        if (type == QEvent::MouseButtonRelease)
            onTreeMouseUp(static_cast<QMouseEvent*>(event));
    }
    return EditorWindow::eventFilter(watched, event);
}

QString FrmMain::caption() const
{
    // The title of the editor widget itself heads its message boxes, not the longer caption that
    // showMainWindowCaption gives the main window.
    return windowTitle();
}

QString FrmMain::text(QStringView key) const
{
    return LoadText(m_installation, u"frmMain", key);
}

} // namespace ivr
