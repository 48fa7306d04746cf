#include "voiceset/segmentmake.h"

#include "settings/error.h"
#include "settings/language.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace ivr {

namespace {

void recreateFolder(const QString& folder)
{
    QDir dir(folder);
    if (dir.exists() && !dir.removeRecursively())
        throw Error(u"The output folder \"%1\" could not be deleted completely."_s.arg(folder));
    if (QFileInfo::exists(folder) || !QDir().mkpath(folder))
        throw Error(u"The output folder \"%1\" could not be created."_s.arg(folder));
}

qint64 copyInto(const VoiceSetEntry& entry, const QString& target)
{
    if (QFileInfo::exists(target) && !QFile::remove(target))
        throw Error(u"The file \"%1\" could not be replaced."_s.arg(target));
    QFile source(entry.sourcePath);
    if (!source.copy(target)) {
        throw Error(u"The file \"%1\" could not be copied to \"%2\": %3"_s.arg(
            entry.sourcePath, target, source.errorString()));
    }
    return QFileInfo(entry.sourcePath).size();
}

void createEmpty(const QString& target)
{
    QFile file(target);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Error(
            u"The empty file \"%1\" could not be created: %2"_s.arg(target, file.errorString()));
}

} // namespace

qint64 SegmentMake(const VoiceSetPlan& plan)
{
    if (!plan.outputFolderProblem.isEmpty())
        throw Error(plan.outputFolderProblem);
    recreateFolder(plan.outputFolder);
    qint64 total = 0;
    for (const VoiceSetEntry& entry : plan.entries) {
        if (!entry.problem.isEmpty())
            throw Error(entry.problem);
        const QString target = plan.outputFolder + u'/' + entry.fileName;
        if (entry.isCopy())
            total += copyInto(entry, target);
        else
            createEmpty(target);
    }
    return total;
}

QString megabytesText(qint64 bytes)
{
    return QString::number(static_cast<double>(bytes) / 1024.0 / 1024.0, 'f', 2);
}

QString segmentMakeSummary(const Installation& installation, qint64 bytes)
{
    return LoadText(installation, u"frmMainMode1", u"1050") + u"\r\n"_s +
           LoadText(installation, u"frmMainMode1", u"1051") + megabytesText(bytes) + u"MB"_s;
}

} // namespace ivr
