#pragma once

#include "settings/installation.h"
#include "settings/settings.h"
#include "support/programfolder.h"

#include <QString>

namespace ivr::test {

// #include "support/calllibrary.h"
//
// A library "Lib" of model 0 to rehearse calls on, in a program folder of its own: the day menu
// (root "1") with one key of each kind of operation, a sub-menu (key 2) with replay, back and
// hang-up, and a night menu (root "2") without any prompt or operation whose key 1 goes back,
// where there is no menu to go back to. Wrong keys play the
// built-in prompts of L1 (then replay) and, from the second in a call, L2 (then the operator).
//
//   1 welcome.mp3, waits for a key or an extension number; dialling nothing goes to the operator
//   11 sales.mp3, transfer to extension 1       15 night.mp3, voicemail
//   12 support.mp3, sub-menu: 121 replay,       16 no operation chosen
//      122 back, 123 hang up                    17 night.mp3, music then wait; nothing replays
//   13 transfer to group 1                      14 waits for an extension number of 3 digits
struct CallLibrary
{
    CallLibrary();
    // The length of one of its prompts as the preview reads it.
    qint64 promptMs(const QString& name) const;

    TemporaryProgramFolder folder{ProgramData::Installed};
    Installation installation = folder.installation(QStringLiteral("Lib"));
    Settings settings{installation};
};

} // namespace ivr::test
