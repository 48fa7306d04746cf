#pragma once

#include "audio/mp3encoding.h"

#include <QByteArray>
#include <QString>

namespace ivr {

// Writes prompts as mono MP3 through GStreamer (in the audio tools module): decoded (from whatever
// the installed decoders read), converted, resampled and encoded, all in this process. The output
// is written beside its final place and renamed when it is whole, so a failure or a kill never
// leaves half a file and leaves a file already of that name as it was; a finished write replaces
// it, so callers that must keep an existing file pick a free name first. Throw Error naming the
// file and the reason.

// inputPath: any audio file; WAV, FLAC, Ogg and MP3 at least.
void convertToMp3(const QString& inputPath, const QString& outputPath, Mp3Encoding encoding);

// pcm: signed 16-bit little-endian mono samples at pcmRate Hz.
void encodePcmToMp3(const QByteArray& pcm, int pcmRate, const QString& outputPath,
                    Mp3Encoding encoding);

} // namespace ivr
