#include "editor/promptfiles.h"

#include "settings/error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

using namespace Qt::Literals::StringLiterals;

namespace ivr {

namespace {

const QString mp3Extension = u".mp3"_s;

bool isPlainFileName(const QString& name)
{
    return !name.isEmpty() && !name.contains(u'/') && !name.contains(u'\\') && name != u"."_s &&
           name != u".."_s;
}

QString pathInFolder(const QString& folder, const QString& name)
{
    return QDir(folder).filePath(name);
}

} // namespace

QString PromptFileExists(const QString& sourceFolder, const QString& name)
{
    if (sourceFolder.isEmpty() || !isPlainFileName(name))
        return {};
    const QString wanted = name.toLower().contains(mp3Extension) ? name : name + mp3Extension;
    const QStringList files =
        QDir(sourceFolder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    if (files.contains(wanted))
        return wanted;
    for (const QString& file : files) {
        if (file.compare(wanted, Qt::CaseInsensitive) == 0)
            return file;
    }
    return {};
}

PromptStoreDecision decidePromptStore(const QString& boxText, const QString& lastStored,
                                      const QString& sourceFolder)
{
    using Outcome = PromptStoreDecision::Outcome;
    const QString value = boxText.trimmed();
    if (value == lastStored)
        return {Outcome::Unchanged, {}};
    if (value.isEmpty())
        return {Outcome::Store, {}};
    const QString found = PromptFileExists(sourceFolder, value);
    if (found.isEmpty())
        return {Outcome::NotFound, {}};
    return {Outcome::Store, found};
}

QString fileNameOf(const QString& filePath)
{
    return QFileInfo(filePath).fileName();
}

bool needsCopyIntoSourceFolder(const QString& chosenPath, const QString& sourceFolder)
{
    const QFileInfo chosen(chosenPath);
    const QFileInfo target(pathInFolder(sourceFolder, chosen.fileName()));
    // The same file reached by another spelling of the path must not be copied onto itself.
    if (target.exists() && chosen.exists())
        return chosen.canonicalFilePath() != target.canonicalFilePath();
    return true;
}

void copyIntoSourceFolder(const QString& chosenPath, const QString& sourceFolder)
{
    const QString name = fileNameOf(chosenPath);
    if (!QFileInfo(sourceFolder).isDir())
        throw Error(u"Cannot copy %1: the source folder %2 does not exist."_s.arg(
            QDir::toNativeSeparators(chosenPath), QDir::toNativeSeparators(sourceFolder)));
    const QString target = pathInFolder(sourceFolder, name);
    QFile source(chosenPath);
    if (!source.open(QIODevice::ReadOnly))
        throw Error(u"Cannot read %1: %2."_s.arg(QDir::toNativeSeparators(chosenPath),
                                                 source.errorString()));
    const auto fail = [&](const QString& reason) {
        throw Error(u"Cannot copy %1 to %2: %3."_s.arg(QDir::toNativeSeparators(chosenPath),
                                                       QDir::toNativeSeparators(target), reason));
    };
    if (QFileInfo(target).isDir())
        fail(u"a folder of that name is in the way"_s);
    // Written beside the target and moved over it at the end: a failed copy leaves the old file.
    QSaveFile copy(target);
    if (!copy.open(QIODevice::WriteOnly))
        fail(copy.errorString());
    constexpr qint64 chunkSize = 1 << 16;
    while (!source.atEnd()) {
        const QByteArray chunk = source.read(chunkSize);
        if (chunk.isEmpty())
            fail(source.errorString());
        if (copy.write(chunk) != chunk.size())
            fail(copy.errorString());
    }
    if (!copy.commit())
        fail(copy.errorString());
}

} // namespace ivr
