#pragma once

#include "settings/codepage.h"
#include "settings/installation.h"

#include <QDialog>
#include <QTemporaryDir>
#include <optional>

class QLineEdit;
class QPushButton;

namespace ivr {

class PromptPlayer;

// frmSpeak: a placeholder prompt from typed text, spoken by espeak-ng in the interface language.
// cmdListen speaks txtSpeakText through the given player; cmdOK writes it as MP3 under the name
// in txtSpeakFile (".mp3" added when missing; proposed from the text until the user types one)
// into the source folder, refusing a name that is taken, and closes with Accepted. Controls: txtSpeakText, txtSpeakFile, cmdListen, cmdOK,
// cmdCancel.
class SpeakDialog : public QDialog
{
    Q_OBJECT
public:
    SpeakDialog(const Installation& installation, QString sourceFolder, PromptPlayer* player,
                QWidget* parent = nullptr);

    // The name of the prompt written into the source folder; "" until OK succeeded.
    QString promptName() const { return m_promptName; }

private:
    void listen();
    void save();
    QString text(int key) const;

    const Installation& m_installation;
    QString m_sourceFolder;
    PromptPlayer* m_player;
    QTemporaryDir m_listenFolder;
    QString m_promptName;
    int m_hearings = 0;
    bool m_fileNameTyped = false;
    CodePage m_codePage = CodePage::Western;

    QLineEdit* m_txtSpeakText = nullptr;
    QLineEdit* m_txtSpeakFile = nullptr;
    QPushButton* m_cmdListen = nullptr;
};

// Shows frmSpeak through the dialog seam; the written prompt's name, or nothing when cancelled.
std::optional<QString> speakPrompt(QWidget* parent, const Installation& installation,
                                   const QString& sourceFolder, PromptPlayer* player);

} // namespace ivr
