#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace ivr {

// How long a prompt plays, in milliseconds, read from the file's own frames: MPEG audio (an MP3,
// after any ID3v2 tag) or a RIFF WAVE file. Nothing when the bytes are neither, so that a file
// the exchange could not play shows no invented length.
std::optional<qint64> audioDurationMs(const QByteArray& bytes);
std::optional<qint64> audioFileDurationMs(const QString& path);

// "0.4 s", "6.5 s" under a minute; "12:30" (minutes and seconds, rounded) from a minute on.
QString durationText(qint64 milliseconds);

} // namespace ivr
