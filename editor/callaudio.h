#pragma once

#include "audio/mp3encoding.h"
#include "editor/callrehearsal.h"
#include "files/newfile.h"

#include <QByteArray>
#include <QList>

namespace ivr {

// What the caller of a rehearsed call hears, as one MP3 an installer can send for approval: each
// step's wait, the caller's key tones (the two frequencies of each digit, keyToneMs long,
// keyPauseMs apart) and the prompt, each exactly as long as the transcript says, so that the times
// of the steps are the times in the file. Encoded with the prompt settings; written whole or not at
// all, by the rule given for an existing file. Throws Error naming what could not be read or
// written.
void writeCallAudio(const QList<CallStep>& steps, const QString& outputPath, Mp3Encoding encoding,
                    ExistingFile existing);

// The caller's tone for one digit: signed 16-bit mono samples at sampleRate Hz, keyToneMs long.
QByteArray keyTone(QChar digit, int sampleRate);

} // namespace ivr
