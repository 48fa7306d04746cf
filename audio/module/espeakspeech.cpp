/*
 * Speaks a text with espeak-ng and returns the samples in memory. espeakSynthesize starts the
 * engine on first use, selects the voice, then hands over the text together with a pointer to its
 * own byte array, which collectSamples fills as the sound is made. Each failing step throws a
 * LanguageError, so a returned SpeechAudio holds sound.
 */
#include "audio/module/espeakspeech.h"

#include "audio/conversiontexts.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <espeak-ng/speak_lib.h>

using namespace Qt::Literals::StringLiterals;

namespace ivr {

namespace {

const char* voiceName(SpeechVoice voice)
{
    switch (voice) {
    case SpeechVoice::Mandarin:
        return "cmn";
    case SpeechVoice::Cantonese:
        return "yue";
    case SpeechVoice::English:
        break;
    }
    return "en";
}

int collectSamples(short* samples, int count, espeak_EVENT* events)
{
    // The engine's closing call brings null samples and adds nothing. A count is in 16-bit
    // samples, so 100 of them append 200 bytes.
    if (samples && count > 0 && events)
        static_cast<QByteArray*>(events->user_data)
            ->append(reinterpret_cast<const char*>(samples), qsizetype(count) * 2);
    return 0; // go on
}

// The engine is started once per process; its sample rate, or 0 when it could not start.
int startEngine()
{
    // A failed start is kept too: later calls get 0 again without another try.
    static const int sampleRate = [] {
        // The portable package carries espeak-ng's data beside the executables; elsewhere the
        // system's installed data is used.
        const QString programFolder =
            QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
        // espeak-ng looks for espeak-ng-data inside the path it is given, so the program's folder
        // is passed, not the data folder itself.
        const QByteArray bundled =
            !programFolder.isEmpty() &&
                    QFileInfo(programFolder + u"/espeak-ng-data/phontab"_s).isFile()
                ? QFile::encodeName(programFolder)
                : QByteArray();
        // Synchronous output sends the samples to the callback instead of a sound device; without
        // DONT_EXIT, missing data would end the whole process.
        const int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0,
                                           bundled.isEmpty() ? nullptr : bundled.constData(),
                                           espeakINITIALIZE_DONT_EXIT);
        if (rate <= 0)
            return 0;
        espeak_SetSynthCallback(&collectSamples);
        return rate;
    }();
    return sampleRate;
}

} // namespace

SpeechAudio espeakSynthesize(const QString& text, SpeechVoice voice)
{
    const int sampleRate = startEngine();
    if (sampleRate <= 0)
        throw LanguageError(conversiontext::speechNotStarted());
    if (espeak_SetVoiceByName(voiceName(voice)) != EE_OK) {
        throw LanguageError(conversiontext::voiceMissing(QString::fromLatin1(voiceName(voice))));
    }
    SpeechAudio audio;
    audio.sampleRate = sampleRate;
    const QByteArray utf8 = text.toUtf8();
    // The size counts the terminating zero. The last argument reaches collectSamples as user_data,
    // so audio.pcm must outlive the synthesis.
    const espeak_ERROR result =
        espeak_Synth(utf8.constData(), size_t(utf8.size()) + 1, 0, POS_CHARACTER, 0,
                     espeakCHARS_UTF8, nullptr, &audio.pcm);
    if (result != EE_OK || espeak_Synchronize() != EE_OK)
        throw LanguageError(conversiontext::notSpoken());
    if (audio.pcm.isEmpty())
        throw LanguageError(conversiontext::noSpeech());
    return audio;
}

} // namespace ivr
