/*
 * Holds one folder per picker kind in a map both functions share; a folder that has since
 * disappeared gives way to the home folder.
 */
#include "ui/lastfolders.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>

namespace ivr {

namespace {

QMap<PickerKind, QString>& folders()
{
    static QMap<PickerKind, QString> chosen;
    return chosen;
}

} // namespace

QString lastFolder(PickerKind kind)
{
    const QString folder = folders().value(kind);
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QDir::homePath();
}

void rememberFolderOf(PickerKind kind, const QString& path, bool isFolder)
{
    if (path.isEmpty())
        return;
    // For a chosen file /a/b.zip this stores /a.
    folders().insert(kind, isFolder ? QDir(path).absolutePath() : QFileInfo(path).absolutePath());
}

} // namespace ivr
