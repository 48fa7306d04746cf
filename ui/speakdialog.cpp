/*
 * Turns typed text into an MP3 prompt, either to hear it or to keep it. Both listen() and save()
 * hand the text to speakInto(), which synthesizes the speech and encodes it: the first into a
 * numbered file in the dialog's temporary folder, the second under the chosen name in the source
 * folder. An Error on either path is shown in a message and the dialog stays open. speakPrompt()
 * runs the dialog and passes on the name that save() stored.
 */
#include "ui/speakdialog.h"

#include "audio/mp3encoder.h"
#include "audio/speech.h"
#include "editor/promptfiles.h"
#include "files/plainfilename.h"
#include "settings/error.h"
#include "settings/language.h"
#include "settings/settings.h"
#include "ui/busypointer.h"
#include "ui/dialogs.h"
#include "ui/mnemonics.h"
#include "ui/promptplayer.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

namespace ivr {

namespace {

// Speaks text into an MP3 at path; the wait cursor shows while the engine works.
void speakInto(const Installation& installation, const QString& text, const QString& path)
{
    // Lives until the function ends, also by an exception, so it spans both the synthesis and the
    // encoding.
    const BusyPointer busy;
    const SpeechAudio speech =
        synthesizeSpeech(text, speechVoiceForLanguage(installation.languageIndex));
    encodePcmToMp3(speech.pcm, speech.sampleRate, path, promptEncoding(installation));
}

} // namespace

SpeakDialog::SpeakDialog(const Installation& installation, QString sourceFolder,
                         PromptPlayer* player, QWidget* parent)
    : QDialog(parent), m_installation(installation), m_sourceFolder(std::move(sourceFolder)),
      m_player(player)
{
    setObjectName(u"frmSpeak"_s);
    // Settles m_codePage before the edit handlers below use it for their proposals; Settings can
    // throw, and the installation's own code page then serves.
    try {
        m_codePage = Settings(m_installation).libraryCodePage();
    } catch (const Error&) {
        // A proposal only: the name is checked again when the prompt is stored.
        m_codePage = m_installation.codePage();
    }
    setWindowTitle(text(1000));
    auto* form = new QFormLayout(this);
    m_txtSpeakText = new QLineEdit(this);
    m_txtSpeakText->setObjectName(u"txtSpeakText"_s);
    m_txtSpeakText->setMinimumWidth(420);
    m_txtSpeakFile = new QLineEdit(this);
    m_txtSpeakFile->setObjectName(u"txtSpeakFile"_s);
    form->addRow(text(1001), m_txtSpeakText);
    form->addRow(text(1002), m_txtSpeakFile);

    auto* buttons = new QHBoxLayout;
    m_cmdListen = new QPushButton(text(1003), this);
    m_cmdListen->setObjectName(u"cmdListen"_s);
    auto* ok = new QPushButton(text(1004), this);
    ok->setObjectName(u"cmdOK"_s);
    // Enter in either text field acts as OK.
    ok->setDefault(true);
    auto* cancel = new QPushButton(text(1005), this);
    cancel->setObjectName(u"cmdCancel"_s);
    buttons->addWidget(m_cmdListen);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    form->addRow(buttons);

    connect(m_cmdListen, &QPushButton::clicked, this, &SpeakDialog::listen);
    connect(ok, &QPushButton::clicked, this, &SpeakDialog::save);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Until the user names the file, its name follows the text.
    connect(m_txtSpeakText, &QLineEdit::textEdited, this, [this](const QString& spoken) {
        // setText() does not emit textEdited, so a proposal never counts as a name the user typed.
        if (!m_fileNameTyped)
            m_txtSpeakFile->setText(promptNameForText(spoken, m_sourceFolder, m_codePage));
    });
    // Emptying the field clears the flag, and the next edit of the spoken text proposes a name
    // again.
    connect(m_txtSpeakFile, &QLineEdit::textEdited, this,
            [this](const QString& name) { m_fileNameTyped = !name.isEmpty(); });
    assignButtonMnemonics(this);
}

QString SpeakDialog::text(int key) const
{
    return LoadText(m_installation, u"frmSpeak", QString::number(key));
}

void SpeakDialog::listen()
{
    try {
        // Each hearing gets its own file: the player may still hold the last one.
        const QString path = m_listenFolder.filePath(u"hearing-%1.mp3"_s.arg(++m_hearings));
        // Speaks before it touches the player: when this throws, the player is left as it was.
        speakInto(m_installation, m_txtSpeakText->text(), path);
        m_player->close();
        m_player->open(path);
        m_player->play();
    } catch (const Error& error) {
        Dialogs::current().message(this, errorText(m_installation, error), windowTitle(),
                                   Dialogs::Icon::Critical);
    }
}

// A placeholder never takes the place of a file already there: that may be the real recording.
void SpeakDialog::save()
{
    // "welcome" becomes "welcome.mp3" and "Welcome.MP3" stays; an empty name gets no suffix, so it
    // is checked as empty and not as ".mp3".
    QString name = m_txtSpeakFile->text().trimmed();
    if (!name.isEmpty() && !name.endsWith(u".mp3"_s, Qt::CaseInsensitive))
        name += u".mp3"_s;
    if (!isPlainFileName(name)) {
        Dialogs::current().message(this, text(2001), windowTitle(), Dialogs::Icon::Critical);
        return;
    }
    const QString path = QDir(m_sourceFolder).filePath(name);
    // exists() follows a link and is false when its target is gone, so isSymLink() is needed to
    // refuse a dangling link too.
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) {
        Dialogs::current().message(this, text(2002).arg(name), windowTitle(),
                                   Dialogs::Icon::Critical);
        return;
    }
    try {
        speakInto(m_installation, m_txtSpeakText->text(), path);
    } catch (const Error& error) {
        Dialogs::current().message(this, errorText(m_installation, error), windowTitle(),
                                   Dialogs::Icon::Critical);
        return;
    }
    // Set only after the file is written, so a name from promptName() means that the prompt was
    // stored.
    m_promptName = name;
    accept();
}

std::optional<QString> speakPrompt(QWidget* parent, const Installation& installation,
                                   const QString& sourceFolder, PromptPlayer* player)
{
    // The dialog's temporary folder and the hearings in it go when this function returns.
    SpeakDialog dialog(installation, sourceFolder, player, parent);
    if (Dialogs::current().exec(&dialog) != QDialog::Accepted || dialog.promptName().isEmpty())
        return std::nullopt;
    return dialog.promptName();
}

} // namespace ivr
