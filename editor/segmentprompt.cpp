/*
 * Finds prompts in the ogm source folder and copies picked files into it. The preview turns the
 * box text into a file name and hands it to findOgmPrompt, which tries the exact name before it
 * compares names without regard to case.
 */
#include "editor/segmentprompt.h"

#include "editor/promptfiles.h"
#include "files/plainfilename.h"
#include "settings/error.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace ivr {

namespace {

bool isSameFile(const QString& first, const QString& second)
{
    // canonicalFilePath is empty for a file that does not exist. Without the check for empty, two
    // missing files would count as the same one.
    const QString canonical = QFileInfo(first).canonicalFilePath();
    return !canonical.isEmpty() && canonical == QFileInfo(second).canonicalFilePath();
}

} // namespace

QString findOgmPrompt(const QString& folder, const QString& name)
{
    if (!isPlainFileName(name))
        return QString();
    const QString exact = folder + u'/' + name;
    if (QFileInfo(exact).isFile())
        return exact;
    // Hidden and system files are listed too, so they can match or make the name ambiguous.
    const QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    QString found;
    for (const QString& file : files) {
        if (file.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        if (!found.isEmpty())
            return QString(); // two candidates: picking one would be a guess
        found = folder + u'/' + file;
    }
    return found;
}

QString segmentPreviewPath(const Installation& installation, const QString& boxText)
{
    QString name = boxText.trimmed();
    if (name.isEmpty())
        return QString();
    // The test is for containing, not ending: "a.mp3.bak" stays as it is, while "a" becomes
    // "a.mp3".
    if (!name.contains(u".mp3"_s, Qt::CaseInsensitive))
        name += u".mp3"_s;
    return findOgmPrompt(installation.ogmSourceFolder(), name);
}

QString copyPromptIntoOgmSource(const Installation& installation, const QString& pickedPath,
                                const QString& targetName)
{
    const QString folder = installation.ogmSourceFolder();
    const QString name = targetName.isEmpty() ? QFileInfo(pickedPath).fileName() : targetName;
    const QString target = folder + u'/' + name;
    // A prompt picked from its own place must return here, before the copy would replace the file
    // it reads from.
    if (pickedPath == target || isSameFile(pickedPath, target))
        return name;
    if (!QDir().mkpath(folder))
        throw Error(u"The prompt folder \"%1\" could not be created."_s.arg(folder));
    copyIntoSourceFolder(pickedPath, folder, name);
    return name;
}

} // namespace ivr
