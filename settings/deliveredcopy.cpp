/*
 * Compares the delivered data with a user's program folder and writes what differs. The delivered
 * folder is listed first, its program data is read and hashed into a record, and a look without
 * the lock ends the work when that record and the files in place already agree. Otherwise the lock
 * is taken and the folder is either built whole from the list or updated file by file. The update
 * decides from three things: the file in place, the hash in the last record, and the package's
 * bytes. The record is written last, so an interrupted update is taken up again by the next start.
 */
#include "settings/deliveredcopy.h"

#include "files/newfile.h"
#include "files/stagedfolder.h"
#include "settings/error.h"
#include "settings/writelock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <chrono>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace ivr {

namespace {

// A first start copies a few hundred kilobytes; another start waits for it rather than fail.
constexpr auto lockTimeout = std::chrono::seconds(30);

const QString recordPath = u"config/delivered.sha256"_s;
const QString removedPath = u"config/delivered.removed"_s;
const QString cataloguePath = u"config/kvt.mdb"_s;

// Wraps a reason in the message naming the user's folder. Problems with the delivered files throw
// their own Error instead, since the remedy there is to reinstall.
[[noreturn]] void fail(const QString& programFolder, const QString& reason)
{
    throw Error(u"Your data folder \"%1\" could not be set up: %2"_s.arg(
        QDir::toNativeSeparators(programFolder), reason));
}

struct DeliveredEntry
{
    QString path; // relative, '/' separated
    bool isFolder = false;
};

// The folders of a delivered folder that are data: the settings, templates, language files and
// catalogue, the tones, the multi-segment prompts, and each library (a folder with a settings
// file). A portable copy delivers from its own folder, which holds the program too: the
// executables, its libraries with their links, Qt's plugins; none of that is a user's data.
bool isDataFolder(const QString& deliveredFolder, const QString& name)
{
    if (name == u"config"_s || name == u"tone"_s || name == u"ogm"_s)
        return true;
    // A broken link named config.ini counts as well, so that the folder is listed and the link
    // then refused rather than the library being left out silently.
    const QFileInfo settings(deliveredFolder + u'/' + name + u"/config.ini"_s);
    return settings.exists() || settings.isSymLink();
}

// What the delivered folder holds of the data, each folder before what it holds.
QList<DeliveredEntry> deliveredEntries(const QString& deliveredFolder)
{
    const QDir root(deliveredFolder);
    QList<DeliveredEntry> entries;
    // Links, devices and the like stop the whole delivery before anything is written, because the
    // list is complete before the first write.
    const auto add = [&](const QFileInfo& info) {
        if (info.isSymLink() || !(info.isDir() || info.isFile())) {
            throw Error(u"The program's data \"%1\" is no plain file or folder. Reinstall the "
                        u"program."_s.arg(QDir::toNativeSeparators(info.filePath())));
        }
        entries.append({root.relativeFilePath(info.filePath()), info.isDir()});
    };
    // Hidden and System make the listing show hidden files and broken links too; without them such
    // entries would be skipped instead of copied or refused.
    const QDir::Filters all = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;
    for (const QFileInfo& top : root.entryInfoList(all)) {
        if (!isDataFolder(deliveredFolder, top.fileName()))
            continue;
        add(top);
        QDirIterator it(top.filePath(), all, QDirIterator::Subdirectories);
        while (it.hasNext())
            add(QFileInfo(it.next()));
    }
    // The directory iterator promises no order. A folder's path is a prefix of the paths below it
    // and so sorts first ("tone" before "tone/a.wav"), which writeNewFolder needs because it opens
    // files without making their parents.
    std::sort(entries.begin(), entries.end(),
              [](const DeliveredEntry& a, const DeliveredEntry& b) { return a.path < b.path; });
    return entries;
}

QByteArray readDelivered(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw Error(u"The program's data \"%1\" cannot be read: %2. Reinstall the program."_s.arg(
            QDir::toNativeSeparators(path), file.errorString()));
    }
    return file.readAll();
}

// The program's data as delivered, by path.
QMap<QString, QByteArray> programData(const QString& deliveredFolder,
                                      const QList<DeliveredEntry>& entries)
{
    QMap<QString, QByteArray> files;
    for (const DeliveredEntry& entry : entries) {
        if (!entry.isFolder && isDeliveredProgramData(entry.path))
            files.insert(entry.path, readDelivered(deliveredFolder + u'/' + entry.path));
    }
    return files;
}

QByteArray sha256(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// In sha256sum's format, so that `sha256sum -c` tells which files the user changed since.
QByteArray recordOf(const QMap<QString, QByteArray>& programFiles)
{
    QByteArray record;
    for (auto it = programFiles.cbegin(); it != programFiles.cend(); ++it)
        record += sha256(it.value()) + "  " + it.key().toUtf8() + '\n';
    return record;
}

QHash<QString, QByteArray> parseRecord(const QByteArray& record)
{
    QHash<QString, QByteArray> hashes;
    for (const QByteArray& line : record.split('\n')) {
        // The first double space is the separator, as a hash holds no blanks; a path with two
        // spaces in it is still read whole. The empty piece after the last newline has no gap and
        // is skipped.
        const qsizetype gap = line.indexOf("  ");
        if (gap > 0)
            hashes.insert(QString::fromUtf8(line.sliced(gap + 2)), line.first(gap));
    }
    return hashes;
}

// A file that is missing or cannot be opened reads as empty. For the record this means that
// nothing counts as delivered before, and for the removed list that nothing was noted.
QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Anything at the name, a broken link too.
bool isTaken(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

bool isPlainFileWith(const QString& path, const QByteArray& bytes)
{
    // Comparing sizes first spares reading most changed files, and keeps a non-empty file that
    // cannot be opened from passing as equal to an empty delivery.
    const QFileInfo info(path);
    return info.isFile() && !info.isSymLink() && info.size() == bytes.size() &&
           contentsOf(path) == bytes;
}

QSet<QString> removedPaths(const QString& programFolder)
{
    QSet<QString> paths;
    for (const QByteArray& line : contentsOf(programFolder + u'/' + removedPath).split('\n')) {
        if (!line.isEmpty())
            paths.insert(QString::fromUtf8(line));
    }
    return paths;
}

// Checks presence, not contents: a file the user edited does not make the folder out of date. A
// program file that is gone and not yet in the removed list does, so that bringUpToDate can note
// it and tell the user.
bool isUpToDate(const QString& programFolder, const QByteArray& record,
                const QMap<QString, QByteArray>& programFiles)
{
    if (!QFileInfo(programFolder).isDir() || !isTaken(programFolder + u'/' + cataloguePath) ||
        contentsOf(programFolder + u'/' + recordPath) != record)
        return false;
    const QSet<QString> removed = removedPaths(programFolder);
    return std::all_of(programFiles.keyBegin(), programFiles.keyEnd(), [&](const QString& path) {
        return isTaken(programFolder + u'/' + path) || removed.contains(path);
    });
}

// The folders of the XDG base directory rules are the user's alone.
void makeParentFolders(const QString& programFolder)
{
    const QString parent = QFileInfo(programFolder).path();
    QString path;
    for (const QString& part : parent.split(u'/')) {
        path += part.isEmpty() ? u"/"_s : part + u'/';
        if (QFileInfo(path).isDir())
            continue;
        // Another program starting at the same moment may have made it meanwhile.
        if (!QDir().mkdir(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner) &&
            !QFileInfo(path).isDir())
            fail(programFolder, u"the folder \"%1\" could not be created."_s.arg(path));
    }
}

void makeFolder(const QString& programFolder, const QString& path)
{
    if (!QDir().mkpath(path))
        fail(programFolder, u"the folder \"%1\" could not be created."_s.arg(path));
}

void writeFile(const QString& programFolder, const QString& path, const QByteArray& bytes,
               ExistingFile existing)
{
    makeFolder(programFolder, QFileInfo(path).path());
    QString error;
    bool nameWasTaken = false;
    // A name that turned out to be taken is let pass without an error; other failures end the
    // delivery.
    if (!writeNewFile(path, bytes, existing, &error, &nameWasTaken) && !nameWasTaken)
        fail(programFolder, error);
}

void writeNewFolder(const QString& deliveredFolder, const QString& programFolder,
                    const QList<DeliveredEntry>& entries, const QByteArray& record)
{
    // Fills a staging folder whose content appears under the real name at the commit. A failure
    // before that throws, and the user's folder does not exist yet.
    StagedFolder staged(programFolder);
    if (!staged.open())
        fail(programFolder, staged.errorString());
    // Nothing here is seen before the commit, which flushes it all at once.
    for (const DeliveredEntry& entry : entries) {
        const QString path = staged.path() + u'/' + entry.path;
        if (entry.isFolder) {
            makeFolder(programFolder, path);
            continue;
        }
        QFile file(path);
        const QByteArray bytes = readDelivered(deliveredFolder + u'/' + entry.path);
        // NewOnly makes a name that is already there an error, since a fresh staging folder should
        // hold nothing.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
            file.write(bytes) != bytes.size())
            fail(programFolder, file.errorString());
    }
    // The record goes into "config", which the entries have to have created by now; a delivered
    // folder without it ends here with an error.
    QFile recordFile(staged.path() + u'/' + recordPath);
    if (!recordFile.open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
        recordFile.write(record) != record.size())
        fail(programFolder, recordFile.errorString());
    // Closing writes out what the file object still buffers; the commit has to find the complete
    // record.
    recordFile.close();
    if (!staged.commit())
        fail(programFolder, staged.errorString());
}

// Expects the lock to be held and the folder to exist. Each step writes only where something
// differs, so running it again after an interruption, or after another start did the work, repeats
// nothing that is already in place.
DeliveryNotes bringUpToDate(const QString& deliveredFolder, const QString& programFolder,
                            const QList<DeliveredEntry>& entries,
                            const QMap<QString, QByteArray>& programFiles, const QByteArray& record)
{
    // Read before anything is written: these hashes say what the last delivery put here and are
    // the means of telling a user's edit from an untouched old file.
    const QHash<QString, QByteArray> lastDelivered =
        parseRecord(contentsOf(programFolder + u'/' + recordPath));
    // A start killed while it put a file in place left that file's hidden name.
    QSet<QString> folders{QFileInfo(programFolder + u'/' + recordPath).path()};
    for (auto it = programFiles.cbegin(); it != programFiles.cend(); ++it)
        folders.insert(QFileInfo(programFolder + u'/' + it.key()).path());
    for (const QString& folder : std::as_const(folders))
        removeKilledNewFiles(folder);
    QSet<QString> removed = removedPaths(programFolder);
    // Paths are only added to the set, so a different size at the end means that there is
    // something new to save.
    const qsizetype removedBefore = removed.size();
    DeliveryNotes notes;
    for (auto it = programFiles.cbegin(); it != programFiles.cend(); ++it) {
        const QString path = programFolder + u'/' + it.key();
        // Empty optional means never delivered. It equals no hash in the comparisons below, so a
        // file the user happened to have under a new delivery's name is not taken for an old
        // delivery.
        const std::optional<QByteArray> last = lastDelivered.contains(it.key())
                                                   ? std::optional(lastDelivered.value(it.key()))
                                                   : std::nullopt;
        if (!isTaken(path)) {
            // Delivered before and gone since: the user removed it, and it stays removed.
            if (last) {
                // Told once: a path already in the list is passed over silently. The new record
                // still lists the removed file's hash, so later starts keep finding it as
                // delivered before and do not bring it back.
                if (!removed.contains(it.key())) {
                    removed.insert(it.key());
                    notes.removed << it.key();
                }
                continue;
            }
            // New in this package, with nothing at the name.
            writeFile(programFolder, path, it.value(), ExistingFile::Keep);
            continue;
        }
        // Either the new bytes are already there, perhaps from an interrupted start, or the
        // package has not changed this file since the last delivery and whatever the user made of
        // it stays.
        if (isPlainFileWith(path, it.value()) || last == sha256(it.value()))
            continue;
        // Replaced only where it is the last delivery's file as it was delivered.
        if (last && QFileInfo(path).isFile() && !QFileInfo(path).isSymLink() &&
            sha256(contentsOf(path)) == *last) {
            writeFile(programFolder, path, it.value(), ExistingFile::Replace);
            continue;
        }
        // Both sides changed. Say the last delivery had hash A, the package now has B and the
        // user's file has C: C differs from A, so B goes beside it. The record then holds B, so
        // the next start with the same package stops at the check above and the user is not told
        // again.
        const QString beside = programFolder + u'/' + deliveredBeside(it.key());
        // An equal copy may be left from an interrupted start; an older package's copy is
        // replaced.
        if (!isPlainFileWith(beside, it.value()))
            writeFile(programFolder, beside, it.value(), ExistingFile::Replace);
        notes.kept << it.key();
    }
    if (removed.size() != removedBefore) {
        // A set has no fixed order, so the lines are sorted to keep the file's text stable.
        QStringList lines(removed.cbegin(), removed.cend());
        lines.sort();
        writeFile(programFolder, programFolder + u'/' + removedPath,
                  lines.join(u'\n').toUtf8() + '\n', ExistingFile::Replace);
    }
    // The missing catalogue alone triggers this; a library the user deleted while keeping the
    // catalogue is not brought back.
    if (!isTaken(programFolder + u'/' + cataloguePath)) {
        notes.catalogueRestored = true;
        for (const DeliveredEntry& entry : entries) {
            const QString path = programFolder + u'/' + entry.path;
            // Program data is passed over because the loop above has dealt with it, and restoring
            // it here would bring back files the user removed. The catalogue is left for the end:
            // once it exists, a later start would not fill in the files still missing.
            if (entry.isFolder)
                makeFolder(programFolder, path);
            else if (!isDeliveredProgramData(entry.path) && entry.path != cataloguePath &&
                     !isTaken(path))
                writeFile(programFolder, path, readDelivered(deliveredFolder + u'/' + entry.path),
                          ExistingFile::Keep);
        }
        writeFile(programFolder, programFolder + u'/' + cataloguePath,
                  readDelivered(deliveredFolder + u'/' + cataloguePath), ExistingFile::Keep);
    }
    // From here on isUpToDate accepts the folder. Written any earlier, the record would hide files
    // not yet updated, as their new hashes would already count as delivered.
    if (contentsOf(programFolder + u'/' + recordPath) != record)
        writeFile(programFolder, programFolder + u'/' + recordPath, record, ExistingFile::Replace);
    return notes;
}

} // namespace

DeliveryNotes bringDeliveredData(const QString& deliveredFolder, const QString& programFolder)
{
    // These three steps read only the delivered folder, so they need no lock, and their results
    // stay usable after waiting for it.
    const QList<DeliveredEntry> entries = deliveredEntries(deliveredFolder);
    const QMap<QString, QByteArray> programFiles = programData(deliveredFolder, entries);
    const QByteArray record = recordOf(programFiles);
    // A lock file beside the folder is another start at work, or one killed at work whose
    // lock file is taken away with the next lock.
    if (isUpToDate(programFolder, record, programFiles) && !isTaken(programFolder + u".lock"_s))
        return {};

    // The lock file lies beside the program folder, so the parent has to exist before the lock can
    // be taken.
    makeParentFolders(programFolder);
    // Lives until the function returns, so it covers both building a new folder and updating an
    // old one.
    const WriteLock lock(programFolder, lockTimeout);
    if (!lock.isHeld())
        fail(programFolder, lock.errorString());
    // Looked at afresh, because another start may have made the folder while this one waited for
    // the lock.
    const QFileInfo folder(programFolder);
    // A broken link does not "exist", yet its name is taken; it falls through to the error below
    // rather than being treated as a new folder.
    if (!folder.exists() && !folder.isSymLink()) {
        writeNewFolder(deliveredFolder, programFolder, entries, record);
        return {};
    }
    if (!folder.isDir())
        fail(programFolder, u"it is not a folder."_s);
    return bringUpToDate(deliveredFolder, programFolder, entries, programFiles, record);
}

// Used both for writing the copy and for naming it to the user, so the two agree: "tone/a.wav"
// becomes "tone/a.wav.delivered".
QString deliveredBeside(const QString& relativePath)
{
    return relativePath + u".delivered"_s;
}

// Paths come in the order of the placeholders, %1 before %2. Empty notes give an empty list.
QList<LanguageText> deliveryNoteTexts(const DeliveryNotes& notes, const QString& programFolder)
{
    const auto shown = [&programFolder](const QString& relativePath) {
        return QDir::toNativeSeparators(programFolder + u'/' + relativePath);
    };
    QList<LanguageText> texts;
    for (const QString& path : notes.kept) {
        texts.append({u"public"_s,
                      u"3162"_s,
                      u"The new version of the program kept your changed file %1; the package's "
                      u"own is beside it as %2."_s,
                      {shown(path), shown(deliveredBeside(path))}});
    }
    for (const QString& path : notes.removed) {
        texts.append({u"public"_s,
                      u"3163"_s,
                      u"The program's file %1 that you removed stays removed; the program does "
                      u"without it."_s,
                      {shown(path)}});
    }
    if (notes.catalogueRestored) {
        texts.append({u"public"_s,
                      u"3164"_s,
                      u"The library catalogue %1 was missing; the delivered one was put back. It "
                      u"lists the delivered libraries only."_s,
                      {shown(cataloguePath)}});
    }
    return texts;
}

bool isDeliveredProgramData(const QString& relativePath)
{
    // Compiled once, on first use. The pattern is anchored at both ends and allows no deeper
    // folders: "config/0/config.ini" and "tone/a.wav" match, while "tone/x/a.wav",
    // "config/kvt.mdb" and a library's own config.ini do not and so count as the user's.
    static const QRegularExpression programData(
        uR"(^(config/config\.ini|config/[0-9]+/config\.ini|config/[^/]+\.lng|tone/[^/]+)$)"_s);
    return programData.match(relativePath).hasMatch();
}

} // namespace ivr
