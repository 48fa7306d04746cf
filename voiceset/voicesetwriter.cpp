#include "voiceset/voicesetwriter.h"

#include "files/stagedfolder.h"
#include "settings/error.h"
#include "settings/libraryhistory.h"
#include "voiceset/filecopy.h"
#include "voiceset/outputfolderguard.h"

#include <QFileInfo>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace ivr {

namespace {

// What the entry adds to the size total; the tone file counts with its source's size.
qint64 writeEntry(const VoiceSetEntry& entry, const QString& destination)
{
    if (!entry.isCopy()) {
        createEmptyFile(destination);
        return 0;
    }
    // The bytes copied are the copy's size, and for the tone file its source's.
    return copyFileBytes(entry.sourcePath, destination);
}

// The output folder is looked at again once the run holds it: files may have come since the
// plan was made, or since the user was asked about the ones it found.
void requireNoUnansweredFiles(const VoiceSetPlan& plan, ForeignFiles answer)
{
    QStringList unanswered = foreignFiles(plan.outputFolder);
    if (answer == ForeignFiles::Delete) {
        unanswered.removeIf(
            [&plan](const QString& name) { return plan.foreignFiles.contains(name); });
    }
    if (!unanswered.isEmpty())
        throw Error(foreignFilesProblem(plan.outputFolder, unanswered));
}

} // namespace

qint32 writeVoiceSet(const VoiceSetPlan& plan, const WriteProgress& progress,
                     ForeignFiles foreignFileAnswer)
{
    if (const QString problem = plan.firstProblem(); !problem.isEmpty())
        throw Error(problem);
    StagedFolder staging(plan.outputFolder);
    if (!staging.open())
        throw Error(staging.errorString());
    requireNoUnansweredFiles(plan, foreignFileAnswer);
    // Kept before the set is written, so the state a Make came from can be brought back; a Make
    // refused before this point keeps nothing.
    if (!plan.librarySettingsFile.isEmpty())
        LibraryHistory(plan.librarySettingsFile).keep(HistoryReason::Made);

    qint32 sizeTotal = 0;
    const qsizetype count = plan.entries.size();
    for (qsizetype index = 0; index < count; ++index) {
        const VoiceSetEntry& entry = plan.entries.at(index);
        if (progress)
            progress(index, count, entry);
        sizeTotal =
            addToSizeTotal(sizeTotal, writeEntry(entry, staging.path() + u'/' + entry.fileName));
    }
    if (!staging.commit())
        throw Error(staging.errorString());
    return sizeTotal;
}

QString measureSources(VoiceSetPlan& plan)
{
    for (VoiceSetEntry& entry : plan.entries) {
        if (entry.isCopy() && entry.problem.isEmpty())
            entry.sourceSize = QFileInfo(entry.sourcePath).size();
    }
    qint32 sizeTotal = 0;
    try {
        for (const VoiceSetEntry& entry : std::as_const(plan.entries)) {
            if (entry.sourceSize > 0)
                sizeTotal = addToSizeTotal(sizeTotal, entry.sourceSize);
        }
    } catch (const OverflowError& error) {
        return error.description();
    }
    return QString();
}

qint32 addToSizeTotal(qint32 sizeTotal, qint64 fileSize)
{
    const qint64 sum = qint64(sizeTotal) + fileSize;
    if (sum > std::numeric_limits<qint32>::max()) {
        throw OverflowError(
            u"The voice file set would hold %1 bytes; the size total counts at most 2147483647."_s
                .arg(sum));
    }
    return qint32(sum);
}

} // namespace ivr
