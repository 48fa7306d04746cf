#pragma once

#include "editor/segmentconfig.h"
#include "settings/settings.h"
#include "ui/editorwindow.h"

#include <QList>
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace ivr {

class PromptPlayer;

// The multi-segment editor frmMainMode1: the model list, seven prompt segments and three key
// sections of ten keys. The rules live in SegmentConfig; this window mirrors it and hands every
// click to it. Controls carry the objectNames cbPbxType, lbOgmTitle_<s>, txtOgmPath_<s>,
// cmdOgmBrowse_<s>, cmdOgmSpeak_<s>, chkOgmEnable_<s>, frmOgmSection_<s>, lbKey_<k>, cbKeyType_<k>,
// cbKeyVal_<k>, cmdSave, cmdMake, cmdRehearse.
class FrmMainMode1 : public EditorWindow
{
    Q_OBJECT
public:
    // Loads the current library's configuration and sets mainWindow's caption. Without a player
    // the window plays previews through Qt Multimedia.
    FrmMainMode1(Installation& installation, QWidget* mainWindow, QWidget* parent = nullptr,
                 PromptPlayer* player = nullptr);

    // The least size that shows every control, known before a window is built.
    static QSize leastSize();

    void QueryUnload() override;
    bool hasUnsavedChanges() const override { return m_config.hasUnsavedChanges(); }
    bool saveChanges() override;
    void discardChanges() override;
    // Marks the segment's title and the key's label as selected.
    void showCallMenu(const QString& menuKey) override;

    const SegmentConfig& config() const { return m_config; }
    bool isPlaying() const { return m_playing; }
    int lastStartedSegment() const { return m_lastStarted; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    QWidget* buildUpperFrame();
    QGroupBox* buildSection(int section);
    void showTexts();
    void fillModelList();
    void mirrorConfig();
    void mirrorKey(int k);

    void onModelSelected(int index);
    void onKeyTypeSelected(int k, int type);
    void onTickClicked(int s, bool ticked);
    void pickPromptFile(int s);
    void speakSegmentPrompt(int s);
    void showPickedPrompt(int s, const QString& name);
    void previewSegment(int s);
    void onPlayerDone(int notifyCode);
    void showPlayButtons();
    void recordOnScreen(const QString& name, int mergeId, const std::function<void()>& edit);
    QString keyEditName(QStringView textKey, int k) const;
    QString text(QStringView key) const;
    void save();
    void make();
    void makeStored();
    QString caption() const;

    Installation& m_installation;
    Settings m_settings;
    SegmentConfig m_config;
    PromptPlayer* m_player = nullptr;
    bool m_playing = false;
    int m_lastStarted = -1;
    QString m_playingFile; // for the message when it cannot be played

    QComboBox* m_cbPbxType = nullptr;
    QLabel* m_lbPbxType = nullptr;
    QList<QLabel*> m_lbOgmTitle;
    QList<QToolButton*> m_cmdOgmPlay;
    QList<QLineEdit*> m_txtOgmPath;
    QList<QPushButton*> m_cmdOgmBrowse;
    QList<QPushButton*> m_cmdOgmSpeak;
    QList<QCheckBox*> m_chkOgmEnable;
    QList<QGroupBox*> m_frmOgmSection;
    QList<QLabel*> m_lbKey;
    QList<QComboBox*> m_cbKeyType;
    QList<QComboBox*> m_cbKeyVal;
    // The key type and model each value list was last filled for, so that mirroring refills a
    // list only when its entries change.
    QList<QPair<int, int>> m_valueListFilledFor;
    QPushButton* m_cmdSave = nullptr;
    QPushButton* m_cmdMake = nullptr;
};

} // namespace ivr
