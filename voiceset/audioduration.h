#pragma once

#include <QByteArrayView>
#include <QString>
#include <optional>

namespace ivr {

// How long a prompt plays, in milliseconds, read from the file's own frames: MPEG audio (an MP3,
// after any ID3v2 tag, as audio/mpegaudioformat reads it for the preview) or a RIFF WAVE file;
// FLAC, Ogg and AIFF by the length they state (audio/statedlength), or, cut short, by what they
// hold. Nothing when the bytes state no length, so that a file the exchange could not play shows
// no invented one.
std::optional<qint64> audioDurationMs(QByteArrayView bytes);
std::optional<qint64> audioFileDurationMs(const QString& path);

// "0.4 s", "6.5 s" under a minute; "12:30" (minutes and seconds, rounded) from a minute on.
QString durationText(qint64 milliseconds);

} // namespace ivr
