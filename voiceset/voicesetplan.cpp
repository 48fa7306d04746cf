#include "voiceset/voicesetplan.h"

#include "files/plainfilename.h"
#include "voiceset/problemtext.h"

#include <QFileInfo>
#include <algorithm>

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

VoiceSetEntry copyEntry(const Installation& installation, VoiceSetEntry::Kind kind,
                        const QString& fileName, const QString& sourcePath)
{
    VoiceSetEntry entry = refusedCopyEntry(kind, fileName, fileNameProblem(installation, fileName));
    entry.sourcePath = sourcePath;
    if (!entry.problem.isEmpty())
        return entry;
    const QFileInfo source(sourcePath);
    if (!source.isFile())
        entry.problem = problemText(installation, u"3100",
                                    u"The file \"%1\" to be copied as %2 does not exist."_s)
                            .arg(sourcePath, fileName);
    else if (!source.isReadable())
        entry.problem = problemText(installation, u"3101",
                                    u"The file \"%1\" to be copied as %2 cannot be read."_s)
                            .arg(sourcePath, fileName);
    return entry;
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
