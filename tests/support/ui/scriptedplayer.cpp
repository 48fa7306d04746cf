/*
 * Records player commands in order and emits done() only from finish(); a refused play() is
 * recorded first and then throws, so tests still see the attempt.
 */
#include "support/ui/scriptedplayer.h"

#include "settings/error.h"

using namespace Qt::Literals::StringLiterals;

namespace ivr::test {

void ScriptedPlayer::open(const QString& filePath)
{
    m_commands.append(u"open "_s + filePath);
}

void ScriptedPlayer::play()
{
    m_commands.append(u"play"_s);
    if (!m_refusal.isEmpty())
        throw Error(m_refusal);
}

void ScriptedPlayer::close()
{
    m_commands.append(u"close"_s);
}

void ScriptedPlayer::finish(int notifyCode)
{
    emit done(notifyCode);
}

} // namespace ivr::test
