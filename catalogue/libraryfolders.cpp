/*
 * Creates, fills, counts, renames and deletes library folders, whose paths are joined from the
 * program folder and a library name. Deleting and renaming both pass requireLibraryFolder before
 * they change the disk, while creating checks the name alone, as there is no folder yet. Opening
 * has a looser test of its own, libraryRefusal, which accepts some links that isLibraryFolder
 * turns down.
 */
#include "catalogue/libraryfolders.h"

#include "catalogue/libraryname.h"
#include "settings/error.h"
#include "settings/librarycodepage.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace ivr {

namespace {

// Joins without checking: a name such as ".." would lead out of the program folder, so whoever
// changes something at this path has to check the name first.
QString childPath(const QString& programFolder, const QString& name)
{
    return programFolder + u'/' + name;
}

// mkdir makes one level only and fails when the folder is already there, so a return without an
// Error means that this call made it.
void makeFolder(const QString& path)
{
    if (!QDir().mkdir(path))
        throw Error(u"The folder %1 could not be created."_s.arg(QDir::toNativeSeparators(path)));
}

void requireLibraryFolder(const QString& programFolder, const QString& name)
{
    if (!isLibraryFolder(programFolder, name)) {
        throw Error(
            u"%1 is not a voice library folder of the program folder; it was left as it is."_s.arg(
                QDir::toNativeSeparators(childPath(programFolder, name))));
    }
}

// A write-protected entry stops the deletion, as it would for a user who did not mean to remove
// a protected file; finding it first keeps the library whole instead of half deleted.
std::optional<QString> firstWriteProtectedEntry(const QString& folder)
{
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo entry(it.next());
        // For a link the permissions are those of its target, which the deletion does not touch,
        // so links never count as protected.
        if (!entry.isSymLink() && !(entry.permissions() & QFileDevice::WriteOwner))
            return entry.filePath();
    }
    return std::nullopt;
}

} // namespace

int libraryFileCount(const QString& programFolder, const QString& name)
{
    if (!isLibraryFolder(programFolder, name))
        return 0;
    int count = 0;
    // Links are counted, not followed: deleting the folder removes the link only.
    QDirIterator it(childPath(programFolder, name),
                    QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        ++count;
    }
    return count;
}

bool isLibraryFolder(const QString& programFolder, const QString& name)
{
    if (!isValidLibraryName(name))
        return false;
    const QFileInfo folder(childPath(programFolder, name));
    // isDir() follows links, so a link to a folder would pass without the first test.
    if (folder.isSymLink() || !folder.isDir())
        return false;
    // Both sides are resolved, so a program folder that is itself reached through a link still
    // matches: with /opt/ivr linked to /data/ivr, both become /data/ivr.
    return QFileInfo(folder.absolutePath()).canonicalFilePath() ==
           QFileInfo(programFolder).canonicalFilePath();
}

QString libraryRefusal(const QString& programFolder, const QString& name)
{
    if (!isValidLibraryName(name)) {
        return u"The catalogue lists the voice library \"%1\", which is not a valid library name; "
               u"it is not opened."_s.arg(name);
    }
    const QFileInfo folder(childPath(programFolder, name));
    // With no entry of that name there is nothing that could lead elsewhere. A broken link does
    // not return here: it goes on, and its empty canonical path refuses it below.
    if (!folder.exists() && !folder.isSymLink())
        return QString();
    const QString resolved = folder.canonicalFilePath();
    // With the program folder /data/ivr, a link to /data/ivr/Main passes because its parent is the
    // program folder; links to /data/ivr/ogm/src or /srv/Main are refused.
    if (resolved.isEmpty() ||
        QFileInfo(resolved).path() != QFileInfo(programFolder).canonicalFilePath()) {
        return u"The folder of the voice library \"%1\" leads out of the program folder%2; the "
               u"library is not opened."_s.arg(name, resolved.isEmpty()
                                                         ? u" to a place that does not exist"_s
                                                         : u" to \"%1\""_s.arg(resolved));
    }
    return QString();
}

bool existsInProgramFolder(const QString& programFolder, const QString& name)
{
    const QFileInfo entry(childPath(programFolder, name));
    // exists() is false for a link whose target is missing, yet its name is taken all the same.
    return entry.exists() || entry.isSymLink();
}

void makeLibrarySubfolders(const QString& folder)
{
    makeFolder(folder + u"/src"_s);
    makeFolder(folder + u"/RAZUDUZU"_s);
}

void fillNewLibraryFolder(const Installation& installation, const QString& folder, int modelIndex)
{
    const QString templatePath = installation.templatePath(modelIndex);
    // Tested before the subfolders are made, so a missing template leaves the folder as empty as
    // it came.
    if (!QFileInfo(templatePath).isFile()) {
        throw Error(u"The settings template %1 does not exist."_s.arg(
            QDir::toNativeSeparators(templatePath)));
    }
    makeLibrarySubfolders(folder);
    if (!QFile::copy(templatePath, folder + u"/config.ini"_s)) {
        throw Error(u"The settings template %1 could not be copied to %2."_s.arg(
            QDir::toNativeSeparators(templatePath), QDir::toNativeSeparators(folder)));
    }
    QString error;
    if (!recordLibraryCodePage(folder + u"/config.ini"_s, installation.codePage(), &error))
        throw Error(error);
}

void createLibraryFolder(const Installation& installation, const QString& name, int modelIndex)
{
    if (!isValidLibraryName(name))
        throw Error(u"\"%1\" is not a valid voice library name."_s.arg(name));
    const QString folder = installation.libraryFolder(name);
    // Stays outside the try block: when the folder already exists this throws, and the clean-up
    // below must not remove a folder that this call did not make.
    makeFolder(folder);
    try {
        fillNewLibraryFolder(installation, folder, modelIndex);
    } catch (...) {
        // The folder was made by this call a moment ago; nothing of the user's is inside.
        QDir(folder).removeRecursively();
        throw;
    }
}

void deleteLibraryFolder(const QString& programFolder, const QString& name)
{
    // Has to come before requireLibraryFolder, which would throw for a folder that is already
    // gone.
    if (!existsInProgramFolder(programFolder, name))
        return;
    requireLibraryFolder(programFolder, name);
    const QString folder = childPath(programFolder, name);
    if (const auto protectedEntry = firstWriteProtectedEntry(folder)) {
        throw Error(u"The folder %1 was not deleted: %2 is write-protected."_s.arg(
            QDir::toNativeSeparators(folder), QDir::toNativeSeparators(*protectedEntry)));
    }
    // removeRecursively carries on past an entry it cannot remove and returns false at the end, so
    // part of the library may be gone when this is thrown.
    if (!QDir(folder).removeRecursively()) {
        throw Error(u"The folder %1 could not be deleted completely."_s.arg(
            QDir::toNativeSeparators(folder)));
    }
}

void renameLibraryFolder(const QString& programFolder, const QString& oldName,
                         const QString& newName)
{
    requireLibraryFolder(programFolder, oldName);
    if (!isValidLibraryName(newName))
        throw Error(u"\"%1\" is not a valid voice library name."_s.arg(newName));
    const QString from = childPath(programFolder, oldName);
    const QString to = childPath(programFolder, newName);
    // Renaming a library to the name it already has ends here too, since its own folder counts as
    // the taken target.
    if (existsInProgramFolder(programFolder, newName)) {
        throw Error(u"The folder %1 could not be renamed: %2 already exists."_s.arg(
            QDir::toNativeSeparators(from), QDir::toNativeSeparators(to)));
    }
    if (!QDir().rename(from, to)) {
        throw Error(u"The folder %1 could not be renamed to %2."_s.arg(
            QDir::toNativeSeparators(from), QDir::toNativeSeparators(to)));
    }
}

} // namespace ivr
