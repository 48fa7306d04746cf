#pragma once

#include "editor/keyoperations.h"
#include "settings/installation.h"
#include "settings/settings.h"
#include "ui/editcommands.h"

#include <QWidget>
#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabBar;

namespace ivr {

class PromptPlayer;

// The right-hand node pane of the menu-tree editor: the tab strip tbsFile with the base page
// fraFile_0 (prompt, key operations cbOper_0..2, no-dial switch, tips) and the no-dial page
// fraFile_1 (no-dial prompt, cbNoDialOper_0..2), beside each prompt box the buttons
// cmdBrowse_<page>, cmdSpeak_<page> and cmdPlay_<page>, and the player.
// The operation rules live in KeyOperations; the pane mirrors it and adds the prompt boxes.
class NodePane : public QWidget
{
    Q_OBJECT
public:
    // sourceFolder returns the text of txtSrcPath at the moment of the call. Without a player
    // the pane plays through Qt Multimedia; a given player becomes the pane's child.
    NodePane(Installation& installation, std::function<QString()> sourceFolder,
             QWidget* parent = nullptr, PromptPlayer* player = nullptr);

    // Every store the pane makes runs through the recorder, which keeps it for undo; without
    // one the pane stores directly.
    using EditRecorder =
        std::function<void(StoredEditKind kind, const std::function<void()>& edit)>;
    void setEditRecorder(EditRecorder recorder) { m_recordEdit = std::move(recorder); }

    void setExtensionLimits(qint16 extMaxNum, qint16 groupMaxNum);
    void FillNoDialCodes();
    // Loads the pane for a selected tree node (frame caption, tag, tab 1, class rule, tips,
    // prompt, no-dial offer, key operations).
    void selectNode(const QString& nodeKey, const QString& fullPath, int rootClass, bool isRoot);
    // The editor's closing behaviour for the pane: closes the player, stores a pending prompt.
    void queryUnload();

    const KeyOperations& operations() const { return m_operations; }

    // Whether a prompt box shows a name that is not stored yet (typed, the box not left).
    bool hasPendingPrompt() const;
    // Stores it as leaving the box would; false when it was refused (its message shown).
    bool storePendingPrompts();
    // The boxes show the stored names again.
    void discardPendingPrompts();

signals:
    // The answer of hasPendingPrompt() may have changed.
    void pendingPromptChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum Page
    {
        BasePage = 0,
        NoDialPage = 1
    };

    QGroupBox* buildPage(Page page);
    QGroupBox* buildOperationFrame(KeyOperations::Trio trio, QWidget* parent);
    void localize();

    void mirrorList(KeyOperations::Trio trio, int member);
    void mirrorPane();
    void showNoDialPrompt(const QString& prompt);
    void showPage(int page);

    void recordEdit(StoredEditKind kind, const std::function<void()>& edit);
    // False when the name was refused (its message shown) or could not be stored.
    bool storePrompt(int page);
    void pickPromptFile(int page);
    // Speaks typed text into a new MP3 of the source folder and stores it as the page's prompt.
    void speakPrompt(int page);
    void listen(int page);
    void onPlaybackDone(int notifyCode);
    void setPlaying(bool playing);
    void showError(const std::exception& error, bool plain = false);
    QString text(const char16_t* key) const;

    Installation& m_installation;
    Settings m_settings;
    std::function<QString()> m_sourceFolder;
    KeyOperations m_operations;
    PromptPlayer* m_player = nullptr;
    EditRecorder m_recordEdit;

    QTabBar* m_tbsFile = nullptr;
    std::array<QGroupBox*, 2> m_fraFile{};
    std::array<QLabel*, 2> m_lbFileName{};
    std::array<QLineEdit*, 2> m_txtFileName{};
    std::array<QPushButton*, 2> m_cmdPlay{};
    std::array<QPushButton*, 2> m_cmdBrowse{};
    std::array<QPushButton*, 2> m_cmdSpeak{};
    QGroupBox* m_fraOper = nullptr;
    QGroupBox* m_fraNoDial = nullptr;
    std::array<std::array<QComboBox*, 3>, 2> m_lists{};
    QCheckBox* m_chkNoDialDeal = nullptr;
    QLabel* m_lbOperTips = nullptr;

    // The prompt name last stored from (or loaded into) each page's box.
    std::array<QString, 2> m_lastStored;
    bool m_playing = false;
    QString m_playingFile; // for the message when it cannot be played
    // Set once the closing editor has stored its pending prompt name; the focus leaving a box
    // while the window goes away must not store anything after that.
    bool m_unloaded = false;
};

} // namespace ivr
