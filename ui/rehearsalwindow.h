#pragma once

#include "editor/callrehearsal.h"
#include "settings/installation.h"

#include <QDialog>
#include <QList>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace ivr {

class EditorWindow;
class PromptPlayer;

// frmRehearsal: a call rehearsed key by key on what the library stores, before its set reaches
// the exchange. The caller's events go to CallRehearsal, which holds every rule; the window shows
// its steps, plays their prompts in turn, and tells the editor which menu the caller is in. A new
// event cuts the prompt playing short, as a caller's key does on the exchange. Nothing is written.
//
// Controls: lbProblems (check's problems, shown only when Make cannot write the library), lbRoot,
// cbRoot (the roots, captioned with their menu paths), cmdCall (a new call at that root), fraKeypad
// with cmdKey_0 to cmdKey_9 (the keyboard's digits dial too), lbNumber, txtNumber and cmdDialNumber
// (several digits as one extension number), cmdDialNothing, cmdHangUp, tblSteps (time, keys, menu,
// what the caller hears, what happens next, file), lbRefusal (why the last event was refused),
// lbSound (why a prompt could not be heard), cmdClose.
class RehearsalWindow : public QDialog
{
    Q_OBJECT
public:
    // Called with the menu the caller is in after each event.
    using MenuShown = std::function<void(const QString& menuKey)>;

    // Without a player the window plays through Qt Multimedia.
    RehearsalWindow(const Installation& installation, CallScript script, MenuShown showMenu,
                    PromptPlayer* player = nullptr, QWidget* parent = nullptr);

    const CallRehearsal& call() const { return m_call; }

    // The root the next call starts at; a key that is no root leaves the choice as it is.
    QString root() const;
    void setRoot(const QString& rootKey);

    static constexpr int columnCount = 6;

private:
    void buildControls();
    QWidget* buildKeypad();
    // Hands an event to the rehearsal; shows its steps and plays them, or shows why it was
    // refused.
    void takeEvent(const std::function<bool(LanguageText*)>& event);
    void dialNumber();
    void showNewSteps();
    void showRunning();
    void playNext();
    void stopPlaying();
    void onPlayerDone(int notifyCode);
    void showSoundProblem(const QString& text);
    QString text(int key) const;

    const Installation& m_installation;
    const CallScript m_script;
    CallRehearsal m_call{m_script};
    MenuShown m_showMenu;
    PromptPlayer* m_player = nullptr;
    QList<qsizetype> m_toPlay; // the steps whose prompts are still to be heard, in order
    qsizetype m_playing = -1;  // the step whose prompt plays

    QComboBox* m_cbRoot = nullptr;
    QList<QPushButton*> m_cmdKey;
    QLineEdit* m_txtNumber = nullptr;
    QPushButton* m_cmdDialNumber = nullptr;
    QPushButton* m_cmdDialNothing = nullptr;
    QPushButton* m_cmdHangUp = nullptr;
    QTableWidget* m_tblSteps = nullptr;
    QLabel* m_lbProblems = nullptr;
    QLabel* m_lbRefusal = nullptr;
    QLabel* m_lbSound = nullptr;
};

// The editor's button "Rehearse call...": it settles the editor's unsaved changes as Make does,
// since the call runs on what the library stores, then opens the window on the library of type
// libraryType, the editor showing each menu the caller is in. The window opens again at the root
// and place it had for that library, while the program runs.
QPushButton* newRehearsalButton(EditorWindow& editor, const Installation& installation,
                                int libraryType, QWidget* parent);

} // namespace ivr
