#include "audio/mp3encoding.h"

#include "settings/profilestore.h"

using namespace Qt::Literals::StringLiterals;

namespace ivr {

QList<int> mp3SampleRates()
{
    return {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000};
}

QList<int> mp3BitRates(int sampleRate)
{
    if (sampleRate >= 32000)
        return {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    // The encoder writes MPEG-2.5 (below 16 kHz) only up to 64 kbit/s.
    if (sampleRate < 16000)
        return {8, 16, 24, 32, 40, 48, 56, 64};
    return {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
}

QString Mp3Encoding::problem() const
{
    if (!mp3SampleRates().contains(sampleRate))
        return u"An MP3 file cannot have the sample rate %1 Hz."_s.arg(sampleRate);
    if (!mp3BitRates(sampleRate).contains(bitRate))
        return u"An MP3 file of %1 Hz cannot have the bit rate %2 kbit/s."_s.arg(sampleRate)
            .arg(bitRate);
    return QString();
}

Mp3Encoding promptEncoding(const Installation& installation)
{
    const auto read = [&](const char16_t* key, int defaultValue) {
        bool isNumber = false;
        const int value = ProfileStore::shared()
                              .read(installation.globalSettingsPath(), u"Prompt", key,
                                    QString::number(defaultValue), installation.codePage())
                              .trimmed()
                              .toInt(&isNumber);
        return isNumber ? value : defaultValue;
    };
    const Mp3Encoding chosen{read(u"SampleRate", 8000), read(u"BitRate", 32)};
    return chosen.problem().isEmpty() ? chosen : Mp3Encoding{};
}

} // namespace ivr
