#pragma once

#include "audio/mpegaudioformat.h"

#include <QByteArrayView>
#include <QString>
#include <optional>

namespace ivr {

// What the exchange will find in a prompt file, read from the file itself, not from its name.
struct PromptAudio
{
    enum class Problem
    {
        None,          // MPEG audio layer III
        Unreadable,    // the file cannot be opened or read
        NotRegular,    // a folder, a FIFO, a device (or a link to one): never opened
        NoAudio,       // empty, or a tag without any whole audio frame
        NotMpeg,       // something else; otherFormat names it when it is a known audio format
        NotLayerThree, // MPEG audio of layer I or II
        FreeFormat,    // layer III of free format, which players need not read
        MpegInWave     // MPEG audio inside a WAV file (otherFormat "WAV"), not an MP3 file
    };

    Problem problem = Problem::None;
    std::optional<MpegAudioFormat> format;
    QString otherFormat; // "WAV", "FLAC", "Ogg", "AIFF" or "", after any ID3v2 tag
};

PromptAudio checkPromptAudio(QByteArrayView bytes);
PromptAudio checkPromptFile(const QString& path);

} // namespace ivr
