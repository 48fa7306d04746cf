#pragma once

#include "settings/installation.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace ivr {

// A prompt file told in the user's language, read from the file itself: what the preview's
// Content column and its warnings show, and what ivrdesk-cli prompt info prints.
struct PromptDescription
{
    QString kind;       // "MPEG" for MPEG audio, else "WAV", "FLAC", "Ogg", "AIFF"; "" when unknown
    QStringList format; // "MPEG-2.5 layer III", "8000 Hz", "mono", "32 kbit/s"; empty without it
    std::optional<qint64> durationMs; // how long it plays; nothing when the file does not say
    QString warning; // what the exchange will make of it; "" when it plays it as meant

    // The format joined with ", ", or the kind when the file holds no MPEG audio.
    QString formatText() const;
};

// How long a prompt plays, as describePromptFile tells it: MPEG audio without the encoder's delay
// and padding, another format by its own header; nothing when the bytes do not say.
std::optional<qint64> promptDurationMs(QByteArrayView bytes);

// fileName is how the warning names the file.
PromptDescription describePromptFile(const Installation& installation, const QString& path,
                                     const QString& fileName);

} // namespace ivr
