#pragma once

#include <QString>

namespace ivr {

// Whether Make could have written a file of this name into a voice file set: "SFTONE.wav", a
// menu or no-dial file (a five-character name prefix of digits and a root id, then its code), a
// system file, a group or ring file, or a file of the multi-segment set. Make replaces a folder
// only when everything in it answers yes, so a folder of someone's own recordings is never
// emptied silently; a name that only looks coded (all digits, say) may pass, one that reads as
// words does not.
bool isVoiceSetFileName(const QString& fileName);

} // namespace ivr
