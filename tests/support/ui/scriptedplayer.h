#pragma once

#include "ui/promptplayer.h"

#include <QString>
#include <QStringList>

namespace ivr::test {

// #include "support/ui/scriptedplayer.h"
//
// A stand-in for the prompt player of the windows. It plays nothing: it records every command
// in order and reports the end of a playback only when the test says so.
//
//     auto* player = new ScriptedPlayer;                  // the window takes ownership
//     NodePane pane(installation, folder, nullptr, player);
//     pane.findChild<QPushButton*>(u"cmdPlay_0"_s)->click();
//     QCOMPARE(player->commands(), (QStringList{u"open /lib/src/Welcome.mp3"_s, u"play"_s}));
//     player->finish(PromptPlayer::Successful);          // emits done(1)
//
// Commands are written "open <path>", "play" and "close".
class ScriptedPlayer : public PromptPlayer
{
    Q_OBJECT
public:
    using PromptPlayer::PromptPlayer;

    void open(const QString& filePath) override;
    void play() override;
    void close() override;

    const QStringList& commands() const { return m_commands; }
    void clearCommands() { m_commands.clear(); }
    // Reports the end of playback with a notify code (PromptPlayer::Notify).
    void finish(int notifyCode);
    // From now on play() throws Error with this reason, as the player does when it cannot load
    // its media back end.
    void refusePlay(const QString& reason) { m_refusal = reason; }

private:
    QStringList m_commands;
    QString m_refusal;
};

} // namespace ivr::test
