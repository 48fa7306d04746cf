#pragma once

#include "audio/mp3encoding.h"
#include "settings/languagetext.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace ivr {

// The file filter of the prompt pickers: audio files that can be converted first, under the
// caption audioCaption (the interface language's word for them), MP3 only second.
QString promptFileFilter(const QString& audioCaption);

// Whether a picked prompt has to be converted before the exchange can play it: its name does not
// end in ".mp3" (letter case ignored).
bool needsConversion(const QString& path);

// The MP3 a recording becomes in folder: its base name with ".mp3" ("hello.wav" -> "hello.mp3").
QString convertedPath(const QString& inputPath, const QString& folder);
// The same when no file has that name yet, else the first free one of "hello-2.mp3" to
// "hello-99.mp3"; "" when all are taken. A conversion never replaces a file.
QString unusedConvertedPath(const QString& inputPath, const QString& folder);

// The files of folder a folder conversion takes: audio files by their extension that are not MP3
// and whose MP3 does not exist yet, sorted by name.
QStringList filesToConvert(const QString& folder);

struct FolderConversion
{
    int converted = 0;
    QList<LanguageText> failures; // why, for each file that was not converted
    bool cancelled = false;
};

// Converts each of files (as filesToConvert gives them) into folder. progress is called before
// each file with its place (from 0), the count and the file name; returning false cancels before
// that file. A file that fails is described and skipped; the others go on.
FolderConversion convertFiles(const QStringList& files, const QString& folder, Mp3Encoding encoding,
                              const std::function<bool(int, int, const QString&)>& progress);

} // namespace ivr
