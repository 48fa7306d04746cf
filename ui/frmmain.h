#pragma once

#include "editor/menutree.h"
#include "editor/systemsettings.h"
#include "settings/settings.h"
#include "settings/settingsedit.h"
#include "ui/editcommands.h"
#include "ui/editorwindow.h"

#include <QHash>
#include <QList>

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace ivr {

class NodePane;

// The menu-tree editor frmMain: the tree tvwMainMenu (or, over it, the other-parameters page
// picOptherPara) on the left; on the right the node pane, the settings tab strip tbsSetting with
// the folders page and the system page, and the Make and Exit buttons. The rules live in
// MenuTree, systemsettings and otherparameters; this window mirrors them and stores at the
// moments the user acts: tree edits at once, the system page on OK, a folder on its picker,
// Enter or leaving its box, the other-parameters page on its OK. Make and the preview work on
// what is stored: they settle unsaved changes first.
class FrmMain : public EditorWindow
{
    Q_OBJECT
public:
    // Loads the current library and sets mainWindow's caption.
    FrmMain(Installation& installation, QWidget* mainWindow, QWidget* parent = nullptr);

    void QueryUnload() override;
    bool hasUnsavedChanges() const override;
    bool saveChanges() override;
    void discardChanges() override;
    // Selects the menu's node, as a click in the tree does.
    void showCallMenu(const QString& menuKey) override;

    const MenuTree& menuTree() const { return m_tree; }
    int modelIndex() const { return m_modelIndex; }
    // The folders and the system values as the pages show them now, stored or not.
    SystemSettingsState shownSystemSettings() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    QWidget* buildRightColumn();
    void buildFoldersPage(QWidget* page);
    void buildSystemPage(QWidget* page);
    QFrame* buildOtherParametersPage();
    void buildOtherParametersRows();
    QGroupBox* buildCheckRow(int row, const QString& captionKey, QWidget* parent);
    void buildEditMenu();

    void setMainWindowCaption(QWidget* mainWindow);
    void setTabCaptions();
    void applyModelRules();
    void showSystemSettings(const SystemSettingsState& state);
    void showMenuTree();
    QTreeWidgetItem* addTreeItem(const QString& key);
    // The node's item with the items of its whole subtree, not yet in the view.
    QTreeWidgetItem* newTreeItems(const QString& key);

    void selectTreeNode(QTreeWidgetItem* item);
    void onTreeFocused();
    void onTreeMouseUp(QMouseEvent* event);
    void addMenuNode();
    void deleteMenuNode();
    bool confirmDeleting(const QString& key);
    void popupEditMenu();

    void pushStoredEdit(StoredEditKind kind, const QString& subject, const SettingsEdit& edit,
                        std::function<void()> show);
    void recordNodeEdit(StoredEditKind kind, const std::function<void()>& edit);
    void reloadTree(const QStringList& keysToSelect);
    void showNode(const QString& key);
    void showStoredFolder(int which);
    void showStoredSystemValues();
    void showStoredOtherParameters();

    void pickFolder(int which);
    void storeFolder(int which);
    void storeTypedFolder(int which);
    void previewAndMake();
    void make();
    void storeSystemSettings();
    // One message naming every value the settings file did not take; the old ones are kept.
    void showRefusals(const QList<ValueRefusal>& refusals);
    bool storeSystemValues();
    QStringList shownOtherParameterRows() const;
    bool otherParametersUnsaved() const;
    void watchForUnsavedChanges();

    bool offersOtherParameters() const;
    void openOtherParameters();
    void showOtherParameters();
    void showDayNightRows(int index);
    void setRow(int row, bool ticked);
    bool storeOtherParametersRows();
    void storeOtherParametersPage();

    QString caption() const;
    QString text(QStringView key) const;
    QString selectedKey() const;

    Installation& m_installation;
    Settings m_settings;
    MenuTree m_tree;
    QWidget* m_mainWindow = nullptr;
    int m_modelIndex = 0;
    // The folders and system values as last loaded or stored; the pages hold unsaved changes
    // while they show something else.
    SystemSettingsState m_storedPage;
    // The library's largest extension and group numbers, as read when it opened.
    qint16 m_extMaxNum = 256;
    qint16 m_groupMaxNum = 32;
    bool m_treeFocusedOnce = false;
    bool m_treePressed = false; // between a left press in the tree and its release
    QString m_contextKey;
    QHash<QString, QTreeWidgetItem*> m_treeItems;

    QTreeWidget* m_tvwMainMenu = nullptr;
    QMenu* m_mnuEdit = nullptr;
    QAction* m_mnuEditAdd = nullptr;
    QAction* m_mnuEditDel = nullptr;
    NodePane* m_nodePane = nullptr;

    QTabWidget* m_tbsSetting = nullptr;
    QLineEdit* m_txtSrcPath = nullptr;
    QLineEdit* m_txtDesPath = nullptr;
    QList<QPushButton*> m_cmdFilePathSel;
    QList<QLabel*> m_lbSystemSetting;
    QComboBox* m_cbOperErrCnt = nullptr;
    QComboBox* m_cbRingDealMode = nullptr;
    QComboBox* m_cbFollowMe = nullptr;
    QComboBox* m_cbCuiGua = nullptr;
    QComboBox* m_cbWaitDialTime = nullptr;
    QLineEdit* m_txtHoldTime = nullptr;
    QLineEdit* m_txtNoAnsTime = nullptr;
    QPushButton* m_cmdSystemSettingOk = nullptr;
    QPushButton* m_cmdOherPara = nullptr;
    QPushButton* m_cmdBulkCreate = nullptr;
    QPushButton* m_cmdExit = nullptr;

    QFrame* m_picOptherPara = nullptr;
    QPushButton* m_cmdOtherParaOk = nullptr;
    QList<QList<QCheckBox*>> m_rowBoxes; // ten rows of eight boxes, once the page has opened
    QList<QGroupBox*> m_ringFrames;      // fraOtherPara_ringExt_n_0..7
    QList<QRadioButton*> m_optDayNight;
};

} // namespace ivr
