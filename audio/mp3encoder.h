#pragma once

#include "audio/mp3encoding.h"
#include "files/newfile.h"

#include <QByteArray>
#include <QString>

namespace ivr {

// Writes prompts as mono MP3 through GStreamer (in the audio tools module): decoded (from whatever
// the installed decoders read), converted, resampled and encoded, all in this process. The output
// is written as a new file (files/newfile) and named when it is whole, so a failure or a kill never
// leaves half a file and never writes through a link. By default a file (or link) that has the
// name, even one that appeared during the conversion, is kept and the write fails; told to
// replace, the entry at the name is replaced. Throw Error naming the file and the reason.

// inputPath: any audio file; WAV, FLAC, Ogg and MP3 at least.
void convertToMp3(const QString& inputPath, const QString& outputPath, Mp3Encoding encoding,
                  ExistingFile existing = ExistingFile::Keep);

// pcm: signed 16-bit little-endian mono samples at pcmRate Hz.
void encodePcmToMp3(const QByteArray& pcm, int pcmRate, const QString& outputPath,
                    Mp3Encoding encoding, ExistingFile existing = ExistingFile::Keep);

} // namespace ivr
