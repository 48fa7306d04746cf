/*
 * Decides at which pairs of sample rate and bit rate a prompt may be encoded. The two list
 * functions hold the rules; both the check of a pair and the text that offers the choices are
 * built from them, so the two cannot disagree. A pair read from the settings passes the same check
 * before it is handed out.
 */
#include "audio/mp3encoding.h"

#include "audio/conversiontexts.h"
#include "settings/profilestore.h"

#include <QDir>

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
    // The encoder writes MPEG-2.5 (below 16 kHz) only up to 64 kbit/s, and MPEG-2 not at the
    // 144 kbit/s that the format has: it makes 160 of it.
    if (sampleRate < 16000)
        return {8, 16, 24, 32, 40, 48, 56, 64};
    return {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160};
}

QString mp3EncodingChoices()
{
    QStringList groups;
    QList<int> rates;
    const QList<int> all = mp3SampleRates();
    // Rates collect until the next one has another bit rate list: 8000, 11025 and 12000 close as
    // one group because 16000 differs. Only neighbours are compared, so rates that share a list
    // must stay adjacent.
    for (int i = 0; i < all.size(); ++i) {
        rates << all[i];
        if (i + 1 < all.size() && mp3BitRates(all[i + 1]) == mp3BitRates(all[i]))
            continue;
        QStringList rateTexts;
        for (int rate : rates)
            rateTexts << QString::number(rate);
        QStringList bitRateTexts;
        for (int bitRate : mp3BitRates(all[i]))
            bitRateTexts << QString::number(bitRate);
        groups << rateTexts.join(u", "_s) + u" Hz: "_s + bitRateTexts.join(u", "_s) + u" kbit/s"_s;
        rates.clear();
    }
    return groups.join(u"; "_s);
}

std::optional<LanguageText> Mp3Encoding::problem() const
{
    // The sample rate is tested first because mp3BitRates answers for any number: 9000 would get
    // the list for rates below 16000.
    if (!mp3SampleRates().contains(sampleRate) || !mp3BitRates(sampleRate).contains(bitRate))
        return conversiontext::encodingRefused(sampleRate, bitRate, mp3EncodingChoices());
    return std::nullopt;
}

Mp3Encoding promptEncoding(const Installation& installation)
{
    const QString path = installation.globalSettingsPath();
    const auto read = [&](const char16_t* key, int defaultValue) {
        return ProfileStore::shared()
            .read(path, u"Prompt", key, QString::number(defaultValue), installation.codePage())
            .trimmed();
    };
    // Kept as text so that a refusal can quote what was read, even when it is no number.
    const QString sampleRate = read(u"SampleRate", 8000);
    const QString bitRate = read(u"BitRate", 32);
    bool rateIsNumber = false;
    bool bitRateIsNumber = false;
    const Mp3Encoding chosen{sampleRate.toInt(&rateIsNumber), bitRate.toInt(&bitRateIsNumber)};
    if (rateIsNumber && bitRateIsNumber && !chosen.problem())
        return chosen;
    throw LanguageError(conversiontext::settingRefused(
        sampleRate, bitRate, QDir::toNativeSeparators(path), mp3EncodingChoices()));
}

} // namespace ivr
