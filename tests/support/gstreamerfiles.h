#pragma once

#include <QString>
#include <QStringList>

namespace ivr::test {

// Writes a 440 Hz tone of exactly milliseconds (a multiple of 10) at sampleRate to path through
// the GStreamer elements named in chain, e.g. {"flacenc"} or {"vorbisenc", "oggmux"}. Returns
// the first element that is not installed, or an empty string when the file was written; fails
// the running test when GStreamer cannot write it.
QString gstreamerTone(const QString& path, const QStringList& chain, int sampleRate,
                      int milliseconds);

} // namespace ivr::test
