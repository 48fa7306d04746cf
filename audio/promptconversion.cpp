/*
 * Finds the audio files that can become MP3 prompts, chooses their output names and converts them
 * one after another. An output name comes from the input's base name alone, so inputs that differ
 * only in extension compete for it. The batch therefore looks at the name again just before each
 * conversion, and collects failures instead of stopping at them.
 */
#include "audio/promptconversion.h"

#include "audio/conversiontexts.h"
#include "audio/mp3encoder.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace ivr {

namespace {

const QStringList audioPatterns{u"*.wav"_s,  u"*.flac"_s, u"*.ogg"_s, u"*.oga"_s,
                                u"*.opus"_s, u"*.m4a"_s,  u"*.aac"_s, u"*.aif"_s,
                                u"*.aiff"_s, u"*.amr"_s,  u"*.wma"_s, u"*.mp2"_s};

} // namespace

QString promptFileFilter(const QString& audioCaption)
{
    return audioCaption + u" (*.mp3 "_s + audioPatterns.join(u' ') + u");;mp3(*.mp3)"_s;
}

bool needsConversion(const QString& path)
{
    return !path.endsWith(u".mp3"_s, Qt::CaseInsensitive);
}

QString convertedPath(const QString& inputPath, const QString& folder)
{
    // Only the last extension goes: "call.old.wav" becomes "call.old.mp3".
    return QDir(folder).filePath(QFileInfo(inputPath).completeBaseName() + u".mp3"_s);
}

QString unusedConvertedPath(const QString& inputPath, const QString& folder)
{
    const QString path = convertedPath(inputPath, folder);
    // exists() follows links and is false for a dangling one, so the link itself is tested too.
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
        return path;
    const QString base = QFileInfo(inputPath).completeBaseName();
    // With a.mp3 taken, a-2.mp3 is tried next, up to a-99.mp3; after that the result is empty,
    // which callers must check for.
    for (int n = 2; n <= 99; ++n) {
        const QString numbered = QDir(folder).filePath(u"%1-%2.mp3"_s.arg(base).arg(n));
        if (!QFileInfo::exists(numbered) && !QFileInfo(numbered).isSymLink())
            return numbered;
    }
    return QString();
}

QStringList filesToConvert(const QString& folder)
{
    QStringList files;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(audioPatterns, QDir::Files | QDir::Readable,
                                             QDir::Name | QDir::IgnoreCase)) {
        const QString path = dir.filePath(name);
        if (!QFileInfo::exists(convertedPath(path, folder)))
            files << path;
    }
    return files;
}

FolderConversion convertFiles(const QStringList& files, const QString& folder, Mp3Encoding encoding,
                              const std::function<bool(int, int, const QString&)>& progress)
{
    FolderConversion result;
    for (int i = 0; i < files.size(); ++i) {
        // Called before each file with its index from 0; returning false leaves that file
        // untouched and keeps the results so far.
        if (progress && !progress(i, int(files.size()), QFileInfo(files[i]).fileName())) {
            result.cancelled = true;
            break;
        }
        const QString output = convertedPath(files[i], folder);
        // "a.wav" and "a.flac" both become a.mp3: the second one never replaces the first.
        if (QFileInfo::exists(output)) {
            result.failures << conversiontext::convertedExists(files[i], output);
            continue;
        }
        try {
            // Existing files are kept by default, so an output that appears after the check above
            // ends up as a failure, not overwritten.
            convertToMp3(files[i], output, encoding);
            ++result.converted;
        } catch (const Error& error) {
            result.failures << languageTextOf(error);
        }
    }
    return result;
}

} // namespace ivr
