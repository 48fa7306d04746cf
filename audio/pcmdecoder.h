#pragma once

#include <QByteArray>
#include <QString>

namespace ivr {

// Any audio file the installed decoders read, decoded in the audio tools module to signed 16-bit
// little-endian mono samples at sampleRate Hz. Throws Error naming the file and the reason.
QByteArray decodeToPcm(const QString& inputPath, int sampleRate);

} // namespace ivr
