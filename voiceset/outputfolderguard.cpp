#include "voiceset/outputfolderguard.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace ivr {

namespace {

// The absolute path with symbolic links of its existing part resolved, so that two spellings of
// one folder compare equal.
QString resolvedPath(const QString& path)
{
    QString existing = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QString rest;
    while (!QFileInfo::exists(existing) && !QDir(existing).isRoot()) {
        rest = u'/' + QFileInfo(existing).fileName() + rest;
        existing = QFileInfo(existing).path();
    }
    const QString canonical = QFileInfo(existing).canonicalFilePath();
    return QDir::cleanPath((canonical.isEmpty() ? existing : canonical) + rest);
}

bool isSameOrContains(const QString& folder, const QString& other)
{
    if (other.trimmed().isEmpty())
        return false;
    const QString outer = resolvedPath(folder);
    const QString inner = resolvedPath(other);
    return inner == outer || inner.startsWith(outer.endsWith(u'/') ? outer : outer + u'/');
}

bool holdsSubfolders(const QString& folder)
{
    return !QDir(folder)
                .entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)
                .isEmpty();
}

} // namespace

QString outputFolderRefusal(const QString& outputFolder, const ProtectedFolders& protectedFolders)
{
    const QString folder = outputFolder.trimmed();
    if (folder.isEmpty())
        return u"No output folder is given."_s;
    const auto refused = [&folder](const QString& why) {
        return u"The output folder \"%1\" is not used, because Make deletes it with everything in "
               u"it and %2."_s.arg(folder, why);
    };
    if (QDir::isRelativePath(folder))
        return refused(u"it is not a full path"_s);
    if (QDir(resolvedPath(folder)).isRoot())
        return refused(u"it is the root of a filesystem"_s);
    if (isSameOrContains(folder, QDir::homePath()))
        return refused(u"it is or contains your home folder"_s);
    if (isSameOrContains(folder, protectedFolders.programFolder))
        return refused(u"it is or contains the program folder"_s);
    if (isSameOrContains(folder, protectedFolders.sourceFolder))
        return refused(u"it is or contains the source folder of the prompts"_s);
    if (isSameOrContains(folder, protectedFolders.toneFolder))
        return refused(u"it is or contains the tone folder"_s);
    // Emptying a link would empty the folder it points to, wherever that is; the trailing
    // separator is dropped first because it makes the link look like its target.
    if (QFileInfo(QDir::cleanPath(folder)).isSymLink())
        return refused(u"it is a link to another place; Make only empties a real folder"_s);
    const QFileInfo info(folder);
    if (info.exists() && !info.isDir())
        return refused(u"it is a file, not a folder"_s);
    if (info.isDir() && holdsSubfolders(folder))
        return refused(u"it holds subfolders, which a voice file set never has"_s);
    // Make creates only the output folder itself; saying so now keeps a preview from passing a
    // folder that Make cannot create.
    const QString parent = QFileInfo(QDir::cleanPath(folder)).path();
    if (!info.exists() && !QFileInfo(parent).isDir())
        return u"The output folder \"%1\" could not be created: the folder \"%2\" that would "
               u"hold it does not exist."_s.arg(folder, parent);
    return QString();
}

} // namespace ivr
