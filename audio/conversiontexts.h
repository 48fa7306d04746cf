#pragma once

#include "audio/expectedsound.h"
#include "settings/languagetext.h"

// Why a prompt was not converted, encoded or spoken, as the windows show it in the interface
// language and the command line in English: the keys of [frmConvert] and [frmSpeak], their
// English wording (the same as english.ini's) and their values. Both sides of the audio tools
// module's edge tell their failures with these.
namespace ivr::conversiontext {

inline LanguageText convertText(const char16_t* key, const char16_t* english,
                                QStringList arguments = {})
{
    return {QStringLiteral("frmConvert"), QString::fromUtf16(key), QString::fromUtf16(english),
            std::move(arguments)};
}

inline LanguageText speakText(const char16_t* key, const char16_t* english)
{
    return {QStringLiteral("frmSpeak"), QString::fromUtf16(key), QString::fromUtf16(english)};
}

inline LanguageText notAFile(const QString& path)
{
    return convertText(u"2008", u"\"%1\" is not a file.", {path});
}

inline LanguageText unreadable(const QString& path)
{
    return convertText(u"2009", u"\"%1\" cannot be read.", {path});
}

// present and stated are counts of samples at rate; the figures are milliseconds to the
// thousandth, so that even one sample missing shows.
inline LanguageText damaged(const QString& path, qint64 present, qint64 stated, int rate)
{
    return convertText(u"2010",
                       u"\"%1\" is damaged: it states %3 ms of sound but holds %2 ms, %4 ms less; "
                       u"nothing was written.",
                       {path, millisecondsText(present, rate), millisecondsText(stated, rate),
                        millisecondsText(stated - present, rate)});
}

// For a file that states no length of its own: an Ogg stream without its last page.
inline LanguageText cutShort(const QString& path, qint64 present, int rate)
{
    return convertText(
        u"2011",
        u"\"%1\" is damaged: it is cut short, and only %2 ms of it could be read; nothing was "
        u"written.",
        {path, millisecondsText(present, rate)});
}

inline LanguageText notConverted(const QString& path, const QString& reason)
{
    return convertText(u"2012", u"\"%1\" could not be converted: %2", {path, reason});
}

inline LanguageText notEncoded(const QString& path, const QString& reason)
{
    return convertText(u"2013", u"\"%1\" could not be encoded: %2", {path, reason});
}

inline LanguageText noDecodedAudio(const QString& path)
{
    return convertText(u"2014", u"\"%1\" holds no audio that could be decoded.", {path});
}

inline LanguageText encodedOtherwise(const QString& path, int madeRate, int madeBitRate,
                                     int askedRate, int askedBitRate)
{
    return convertText(u"2015",
                       u"\"%1\" was not written: the encoder made %2 Hz at %3 kbit/s, not mono %4 "
                       u"Hz at %5 kbit/s.",
                       {path, QString::number(madeRate), QString::number(madeBitRate),
                        QString::number(askedRate), QString::number(askedBitRate)});
}

inline LanguageText noSound(const QString& path)
{
    return convertText(u"2016", u"\"%1\" was not written: there was no sound to encode.", {path});
}

inline LanguageText outputExists(const QString& path)
{
    return convertText(u"2017", u"\"%1\" already exists; it was left as it is.", {path});
}

inline LanguageText notWritten(const QString& path, const QString& reason)
{
    return convertText(u"2018", u"\"%1\" could not be written: %2", {path, reason});
}

// format is what the file is ("AIFF", "AAC/M4A"); package the Debian package that decodes it.
inline LanguageText decoderMissing(const QString& path, const QString& format,
                                   const QString& package)
{
    return convertText(u"2024",
                       u"\"%1\" is %2, and no decoder for %2 is installed: install the package %3.",
                       {path, format, package});
}

inline LanguageText elementMissing(const QString& element)
{
    return convertText(
        u"2019", u"The GStreamer element \"%1\" is not installed; run scripts/setup.", {element});
}

inline LanguageText gstreamerNotStarted(const QString& reason)
{
    return convertText(u"2020", u"GStreamer could not be started: %1", {reason});
}

inline LanguageText elementsNotLinked()
{
    return convertText(u"2021", u"The GStreamer elements of the conversion could not be linked.");
}

inline LanguageText convertedExists(const QString& path, const QString& output)
{
    return convertText(u"2022", u"\"%1\" is not converted: \"%2\" exists already.", {path, output});
}

inline LanguageText encodingRefused(int sampleRate, int bitRate, const QString& choices)
{
    return convertText(u"2023",
                       u"An MP3 prompt cannot be encoded at %1 Hz and %2 kbit/s; it can at %3.",
                       {QString::number(sampleRate), QString::number(bitRate), choices});
}

inline LanguageText settingRefused(const QString& sampleRate, const QString& bitRate,
                                   const QString& settingsPath, const QString& choices)
{
    return convertText(u"2007",
                       u"The prompt encoding in %3 ([Prompt] SampleRate=%1, BitRate=%2) cannot be "
                       u"written as MP3. These sample rates and bit rates work: %4.",
                       {sampleRate, bitRate, settingsPath, choices});
}

inline LanguageText nothingToSpeak()
{
    return speakText(u"2003", u"There is no text to speak.");
}

inline LanguageText speechNotStarted()
{
    return speakText(u"2004", u"The speech engine espeak-ng could not start; run scripts/setup.");
}

inline LanguageText voiceMissing(const QString& voice)
{
    LanguageText text =
        speakText(u"2005", u"The espeak-ng voice \"%1\" is not installed; run scripts/setup.");
    text.arguments = {voice};
    return text;
}

inline LanguageText notSpoken()
{
    return speakText(u"2006", u"espeak-ng could not speak the text.");
}

inline LanguageText noSpeech()
{
    return speakText(u"2007", u"espeak-ng made no sound of the text.");
}

} // namespace ivr::conversiontext
