#include "audio/mp3encoder.h"

#include "audio/audiotools.h"
#include "audio/conversiontexts.h"
#include "audio/statedlength.h"
#include "files/mappedfile.h"

namespace ivr {

namespace {

void checkEncoding(const Mp3Encoding& encoding)
{
    if (const std::optional<LanguageText> problem = encoding.problem())
        throw LanguageError(*problem);
}

// An input whose own structure says it holds more sound than it does is refused before it is
// decoded: the decoders read what is there and stop without a word.
void checkWholeInput(const QString& inputPath)
{
    // Only the headers (and an Ogg file's page headers) are touched.
    const MappedFile input(inputPath);
    if (input.state() == RegularFile::State::NotRegular ||
        input.state() == RegularFile::State::Missing)
        throw LanguageError(conversiontext::notAFile(inputPath));
    if (!input.isOpen())
        throw LanguageError(conversiontext::unreadable(inputPath));
    if (input.bytes().isEmpty())
        return;
    const std::optional<StatedLength> length = readStatedLength(input.bytes());
    if (!length || !length->cut)
        return;
    // Told to the sample where the file tells its rate, else in its own milliseconds.
    const bool samples = length->sampleRate > 0;
    const int rate = samples ? length->sampleRate : 1000;
    const qint64 present = samples ? length->presentSamples : length->presentMs;
    if (length->statedMs) {
        const qint64 stated = samples ? length->statedSamples.value_or(0) : *length->statedMs;
        throw LanguageError(conversiontext::damaged(inputPath, present, stated, rate));
    }
    throw LanguageError(conversiontext::cutShort(inputPath, present, rate));
}

} // namespace

void convertToMp3(const QString& inputPath, const QString& outputPath, Mp3Encoding encoding,
                  ExistingFile existing)
{
    checkEncoding(encoding);
    checkWholeInput(inputPath);
    throwAudioFailure(audioTools().convertToMp3(inputPath, outputPath, encoding, existing));
}

void encodePcmToMp3(const QByteArray& pcm, int pcmRate, const QString& outputPath,
                    Mp3Encoding encoding, ExistingFile existing)
{
    checkEncoding(encoding);
    throwAudioFailure(audioTools().encodePcmToMp3(pcm, pcmRate, outputPath, encoding, existing));
}

} // namespace ivr
