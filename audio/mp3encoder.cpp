#include "audio/mp3encoder.h"

#include "audio/audiotools.h"
#include "files/programmodule.h"
#include "settings/error.h"

#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace ivr {

namespace {

void checkEncoding(const Mp3Encoding& encoding)
{
    if (const QString problem = encoding.problem(); !problem.isEmpty())
        throw Error(problem);
}

} // namespace

void convertToMp3(const QString& inputPath, const QString& outputPath, Mp3Encoding encoding,
                  ExistingFile existing)
{
    checkEncoding(encoding);
    const QFileInfo input(inputPath);
    if (!input.isFile())
        throw Error(u"\"%1\" is not a file."_s.arg(inputPath));
    if (!input.isReadable())
        throw Error(u"\"%1\" cannot be read."_s.arg(inputPath));
    throwModuleFailure(audioTools().convertToMp3(inputPath, outputPath, encoding, existing));
}

void encodePcmToMp3(const QByteArray& pcm, int pcmRate, const QString& outputPath,
                    Mp3Encoding encoding, ExistingFile existing)
{
    checkEncoding(encoding);
    throwModuleFailure(audioTools().encodePcmToMp3(pcm, pcmRate, outputPath, encoding, existing));
}

} // namespace ivr
