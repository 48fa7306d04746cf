#pragma once

#include "editor/segmentconfig.h"
#include "voiceset/voicesetplan.h"

#include <QString>
#include <QStringList>

namespace ivr {

// The three code characters of a key file for a key type and value index, or "" when the key
// writes no file (type 0) or the value cannot be encoded.
QString segmentKeyCode(int keyType, int valueIndex);

// The names segment s's prompt is copied to, in writing order (segments 3 and 4 twice).
QStringList segmentPromptFileNames(int s);

// The segment (0 to 6) a segment file copies, known from its fixed name; -1 for another name.
int segmentOfFile(const QString& fileName);

// The file name of key k (section k / 10, key digit k % 10) with that code.
QString segmentKeyFileName(int k, const QString& code);

// Everything the multi-segment Make writes into ogm/RAZUDUZU, in order, from what the editor
// shows: the tone, the segment prompts (segment 0 always, empty when it has no prompt) and
// one empty file per configured key of a ticked section. Problems are found without touching
// the output folder.
VoiceSetPlan SegmentPlan(const Installation& installation, const SegmentConfig& config);

// The plan of the current library as the editor shows it right after opening.
VoiceSetPlan storedSegmentPlan(const Settings& settings);

} // namespace ivr
