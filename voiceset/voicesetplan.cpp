#include "voiceset/voicesetplan.h"

#include "files/plainfilename.h"
#include "voiceset/problemtext.h"

#include <algorithm>
#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace ivr {

QString VoiceSetPlan::firstProblem() const
{
    if (!outputFolderProblem.isEmpty())
        return outputFolderProblem;
    for (const VoiceSetEntry& entry : entries) {
        if (!entry.problem.isEmpty())
            return entry.problem;
    }
    return QString();
}

qsizetype VoiceSetPlan::copyCount() const
{
    return std::count_if(entries.cbegin(), entries.cend(),
                         [](const VoiceSetEntry& entry) { return entry.isCopy(); });
}

VoiceSetEntry toneEntry(const Installation& installation)
{
    return copyEntry(installation, VoiceSetEntry::Kind::Tone, u"SFTONE.wav"_s,
                     installation.toneFolder() + u"/SFTONE.wav"_s);
}

namespace {

// A copy entry whose source is in the state given, which is checked only for a safe file name.
VoiceSetEntry copyEntry(const Installation& installation, VoiceSetEntry::Kind kind,
                        const QString& fileName, const QString& sourcePath,
                        const std::function<FolderListing::FileState()>& sourceState)
{
    VoiceSetEntry entry = refusedCopyEntry(kind, fileName, fileNameProblem(installation, fileName));
    entry.sourcePath = sourcePath;
    if (!entry.problem.isEmpty())
        return entry;
    switch (sourceState()) {
    case FolderListing::FileState::Missing:
        entry.problem = problemText(installation, u"3100",
                                    u"The file \"%1\" to be copied as %2 does not exist."_s)
                            .arg(sourcePath, fileName);
        break;
    case FolderListing::FileState::Unreadable:
        entry.problem = problemText(installation, u"3101",
                                    u"The file \"%1\" to be copied as %2 cannot be read."_s)
                            .arg(sourcePath, fileName);
        break;
    case FolderListing::FileState::Readable:
        break;
    }
    return entry;
}

} // namespace

VoiceSetEntry copyEntry(const Installation& installation, VoiceSetEntry::Kind kind,
                        const QString& fileName, const QString& sourcePath)
{
    return copyEntry(installation, kind, fileName, sourcePath,
                     [&] { return FolderListing::fileStateOfPath(sourcePath); });
}

VoiceSetEntry copyEntry(const Installation& installation, VoiceSetEntry::Kind kind,
                        const QString& fileName, const FolderListing& folder, const QString& name)
{
    return copyEntry(installation, kind, fileName, folder.filePath(name),
                     [&] { return folder.fileState(name); });
}

VoiceSetEntry emptyEntry(const Installation& installation, VoiceSetEntry::Kind kind,
                         const QString& fileName)
{
    VoiceSetEntry entry;
    entry.kind = kind;
    entry.fileName = fileName;
    entry.problem = fileNameProblem(installation, fileName);
    return entry;
}

VoiceSetEntry refusedCopyEntry(VoiceSetEntry::Kind kind, const QString& fileName,
                               const QString& problem)
{
    VoiceSetEntry entry;
    entry.kind = kind;
    entry.fileName = fileName;
    entry.content = VoiceSetEntry::Content::Copy;
    entry.problem = problem;
    return entry;
}

QString fileNameProblem(const Installation& installation, const QString& fileName)
{
    if (!isPlainFileName(fileName)) {
        return problemText(installation, u"3102",
                           u"The file name \"%1\" would not lie directly in the output folder."_s)
            .arg(fileName);
    }
    return QString();
}

} // namespace ivr
