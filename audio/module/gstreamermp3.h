#pragma once

#include "audio/mp3encoding.h"
#include "files/newfile.h"

#include <QByteArray>
#include <QString>

namespace ivr {

// The MP3 encoder on GStreamer (lamemp3enc), inside the audio tools module. The callers in the
// core have checked the encoding and the input file; these throw Error when GStreamer fails.
// The MP3 file gets an information frame telling the encoder's delay and the exact length, and
// is written whole or not at all, as a new file by the rule given (never through a link).
void gstreamerConvertToMp3(const QString& inputPath, const QString& outputPath,
                           Mp3Encoding encoding, ExistingFile existing);
void gstreamerEncodePcmToMp3(const QByteArray& pcm, int pcmRate, const QString& outputPath,
                             Mp3Encoding encoding, ExistingFile existing);
// Any audio file decoded to signed 16-bit little-endian mono samples at sampleRate Hz.
QByteArray gstreamerDecodeToPcm(const QString& inputPath, int sampleRate);

} // namespace ivr
