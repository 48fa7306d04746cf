/*
 * Reads a library archive and installs it as a new library under a given name. The Unpacker walks
 * the entries once, checking each name and type before touching its data and counting the bytes as
 * they arrive. The import unpacks into a staging folder, checks the manifest and settings file
 * there, points the stored folders at the final place and commits last. Only the prompts of a
 * multi-segment library leave the staging folder earlier, for the shared ogm folder, and the
 * staging is told of each. Failures are thrown as Error, most of them through refuse, which names
 * the archive.
 */
#include "archive/libraryimport.h"

#include "archive/archivetools.h"
#include "archive/librarycodepage.h"
#include "archive/libraryexport.h"
#include "archive/zipreader.h"
#include "catalogue/libraryfolders.h"
#include "catalogue/libraryname.h"
#include "catalogue/librarystaging.h"
#include "catalogue/pbxmodels.h"
#include "files/movewithoutreplacing.h"
#include "settings/error.h"
#include "settings/profilestore.h"
#include "settings/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

using namespace Qt::Literals::StringLiterals;

namespace ivr {

namespace {

[[noreturn]] void refuse(const QString& archivePath, const QString& reason)
{
    throw Error(u"The archive %1 was not imported: %2"_s.arg(QDir::toNativeSeparators(archivePath),
                                                             reason));
}

// A name inside the archive that stays inside the folder it is unpacked into.
bool staysInside(const QString& name)
{
    // A leading slash makes a path absolute, and on Windows a backslash separates folders and a
    // colon follows a drive letter, so none of these may appear.
    if (name.isEmpty() || name.startsWith(u'/') || name.contains(u'\\') || name.contains(u':'))
        return false;
    // Whole parts are compared: "prompts/../x" has the part ".." and is refused, while
    // "prompts/a..b" passes.
    for (const QString& part : name.split(u'/')) {
        if (part == u".."_s)
            return false;
    }
    return true;
}

// Gets what follows "prompts/". Refusing a slash keeps prompts in one flat folder, and the empty
// name catches a file entry called just "prompts/".
bool isPlainPromptName(const QString& name)
{
    if (name.isEmpty() || name == u"."_s || name == u".."_s || name.contains(u'/'))
        return false;
    for (QChar c : name) {
        if (c.unicode() < 0x20)
            return false;
    }
    return true;
}

// What one pass found. An empty optional means the entry was not there, which the callers tell
// apart from an entry without bytes.
struct Unpacked
{
    std::optional<QByteArray> manifest;
    std::optional<QByteArray> settings;
    std::optional<QByteArray> madeListing;
    QStringList prompts; // file names written into the prompt folder
};

// Serves one run: m_total adds up over the entries and is not reset, so each caller makes a new
// Unpacker.
class Unpacker
{
public:
    Unpacker(const QString& archivePath, const ArchiveLimits& limits)
        : m_path(archivePath), m_limits(limits)
    {
    }

    // Reads every entry; prompts are written into promptFolder, or skipped when it is "".
    // With manifestOnly, stops as soon as the manifest is read.
    Unpacked run(const QString& promptFolder, bool manifestOnly)
    {
        const QFileInfo file(m_path);
        if (!file.isFile())
            refuse(m_path, u"it is not a file."_s);
        if (file.size() > m_limits.archiveBytes) {
            refuse(m_path, u"it is larger than %1 bytes, the most an archive may have."_s.arg(
                               m_limits.archiveBytes));
        }
        ZipReader reader(m_path);
        Unpacked unpacked;
        QSet<QString> seen;
        int count = 0;
        while (const auto entry = reader.next()) {
            // Folders count too. With a limit of 100, the 101st entry is refused before its name
            // is looked at.
            if (++count > m_limits.entries)
                refuse(m_path, u"it holds more than %1 entries."_s.arg(m_limits.entries));
            checkEntry(*entry, seen);
            const QString& name = entry->name;
            const QString promptPrefix = QString::fromUtf16(archivePromptFolder) + u'/';
            if (entry->type == ZipReader::Entry::Type::Folder)
                continue;
            if (name == QString::fromUtf16(archiveManifestName)) {
                unpacked.manifest = readAll(reader, *entry, m_limits.manifestBytes);
                // Entries ahead of the manifest have still been checked, and any settings file or
                // listing among them read; those after it are not looked at.
                if (manifestOnly)
                    return unpacked;
            } else if (name == QString::fromUtf16(archiveSettingsName)) {
                unpacked.settings = readAll(reader, *entry, m_limits.settingsBytes);
            } else if (name == QString::fromUtf16(archiveMadeListName)) {
                // The listing has no limit of its own and shares that of the settings file.
                unpacked.madeListing = readAll(reader, *entry, m_limits.settingsBytes);
            } else if (!promptFolder.isEmpty()) {
                // checkEntry let only prompts get this far, so the name surely starts with the
                // prefix: "prompts/a.wav" gives "a.wav".
                const QString fileName = name.sliced(promptPrefix.size());
                writePrompt(reader, *entry, promptFolder + u'/' + fileName);
                unpacked.prompts.append(fileName);
            }
        }
        return unpacked;
    }

private:
    void checkEntry(const ZipReader::Entry& entry, QSet<QString>& seen) const
    {
        const QString& name = entry.name;
        if (!staysInside(name))
            refuse(m_path, u"the entry \"%1\" would land outside the library folder."_s.arg(name));
        if (entry.type == ZipReader::Entry::Type::Link)
            refuse(m_path, u"the entry \"%1\" is a link."_s.arg(name));
        if (entry.type == ZipReader::Entry::Type::Other)
            refuse(m_path, u"the entry \"%1\" is no plain file."_s.arg(name));
        const QString promptPrefix = QString::fromUtf16(archivePromptFolder) + u'/';
        // A closed list: the prompt folder, with or without its slash, the three named files and
        // plain prompts. Anything else refuses the whole archive instead of being skipped, and run
        // relies on this when it takes the remaining names for prompts.
        const bool known =
            entry.type == ZipReader::Entry::Type::Folder
                ? (name == promptPrefix || name == QString::fromUtf16(archivePromptFolder))
                : (name == QString::fromUtf16(archiveManifestName) ||
                   name == QString::fromUtf16(archiveSettingsName) ||
                   name == QString::fromUtf16(archiveMadeListName) ||
                   (name.startsWith(promptPrefix) &&
                    isPlainPromptName(name.sliced(promptPrefix.size()))));
        if (!known)
            refuse(m_path, u"the entry \"%1\" is no part of a voice library."_s.arg(name));
        // The comparison is exact. Names that differ only in case pass here; where the file system
        // ignores case, the second fails in writePrompt, which opens new files only.
        if (seen.contains(name))
            refuse(m_path, u"the entry \"%1\" is there twice."_s.arg(name));
        seen.insert(name);
        // An early refusal that saves unpacking. An entry without a declared size, or with a false
        // one, is caught by count.
        if (entry.declaredSize && *entry.declaredSize > m_limits.entryBytes)
            refuseSize(name);
    }

    [[noreturn]] void refuseSize(const QString& name) const
    {
        refuse(m_path, u"the entry \"%1\" unpacks to more than %2 bytes, or the archive to more "
                       u"than %3 bytes."_s.arg(name)
                           .arg(m_limits.entryBytes)
                           .arg(m_limits.totalBytes));
    }

    // Counts what an entry really unpacks to: a size in the header may lie.
    void count(const QString& name, qint64 entryBytes, qint64 limit)
    {
        // entryBytes is what the current entry has given so far, and m_total holds finished
        // entries only. With a total limit of 100 and 60 already unpacked, an entry is refused
        // once it reaches 41.
        if (entryBytes > limit || entryBytes > m_limits.entryBytes ||
            m_total + entryBytes > m_limits.totalBytes)
            refuseSize(name);
    }

    QByteArray readAll(ZipReader& reader, const ZipReader::Entry& entry, qint64 limit)
    {
        QByteArray bytes;
        // An empty piece marks the end of the entry. Counting after each piece stops an oversized
        // entry at most one piece past its limit, not after all of it is in memory.
        for (QByteArray piece = reader.readPiece(); !piece.isEmpty(); piece = reader.readPiece()) {
            bytes += piece;
            count(entry.name, bytes.size(), limit);
        }
        // Added once the entry is complete; adding it per piece would make count take the same
        // bytes twice.
        m_total += bytes.size();
        return bytes;
    }

    void writePrompt(ZipReader& reader, const ZipReader::Entry& entry, const QString& path)
    {
        QFile file(path);
        // NewOnly makes the open fail when the file exists, so no prompt overwrites another. The
        // folder must already be there, as QFile does not create it.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            throw Error(u"The prompt %1 could not be unpacked: %2"_s.arg(
                QDir::toNativeSeparators(path), file.errorString()));
        }
        qint64 written = 0;
        for (QByteArray piece = reader.readPiece(); !piece.isEmpty(); piece = reader.readPiece()) {
            written += piece.size();
            // Counted before the write, so the piece that breaks a limit does not reach the disk.
            count(entry.name, written, m_limits.entryBytes);
            if (file.write(piece) != piece.size()) {
                throw Error(u"The prompt %1 could not be unpacked: %2"_s.arg(
                    QDir::toNativeSeparators(path), file.errorString()));
            }
        }
        m_total += written;
        // QFile buffers writes, so a full disk may show only at the flush.
        if (!file.flush()) {
            throw Error(u"The prompt %1 could not be unpacked: %2"_s.arg(
                QDir::toNativeSeparators(path), file.errorString()));
        }
    }

    QString m_path;
    ArchiveLimits m_limits;
    qint64 m_total = 0;
};

// Files that cannot be opened count as different, which makes the caller refuse instead of reusing
// them. Sizes are compared first, so both are then read in step: 150 KiB takes pieces of 64, 64
// and 22.
bool sameContents(const QString& first, const QString& second)
{
    QFile a(first);
    QFile b(second);
    if (!a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly) || a.size() != b.size())
        return false;
    while (!a.atEnd()) {
        if (a.read(64 * 1024) != b.read(64 * 1024))
            return false;
    }
    return true;
}

// The prompts of a multi-segment library live in the ogm source folder that all such libraries
// share. One already there with the same content is used as it is; one with other content is
// never replaced. The staging records what it adds and what it uses, and takes back on failure
// what it added and nobody uses.
void placeOgmPrompts(const Installation& installation, LibraryStaging& staging,
                     const QString& archivePath, const QString& stagedFolder,
                     const QStringList& prompts)
{
    const QString ogm = installation.ogmSourceFolder();
    QStringList toMove;
    // All names are settled before anything is moved, so a conflict on the last prompt is found
    // while the shared folder has gained nothing.
    for (const QString& prompt : prompts) {
        const QString target = ogm + u'/' + prompt;
        const QFileInfo existing(target);
        // exists() follows links and is false for one whose target is gone; isSymLink keeps such a
        // name from passing as free.
        if (!existing.exists() && !existing.isSymLink()) {
            toMove.append(prompt);
        } else if (!staging.useSharedFile(target, [&] {
                       // Asks the file system again instead of using existing, because
                       // useSharedFile decides when this check runs.
                       const QFileInfo now(target);
                       return now.isFile() && !now.isSymLink() &&
                              sameContents(target, stagedFolder + u'/' + prompt);
                   })) {
            refuse(archivePath,
                   u"the shared prompt folder %1 already holds another \"%2\"; "
                   u"rename that file first."_s.arg(QDir::toNativeSeparators(ogm), prompt));
        }
    }
    if (!toMove.isEmpty() && !QDir().mkpath(ogm)) {
        throw Error(
            u"The prompt folder %1 could not be created."_s.arg(QDir::toNativeSeparators(ogm)));
    }
    for (const QString& prompt : toMove) {
        // Claimed before the move, so the staging already knows of the file if the import fails in
        // between.
        staging.claimSharedFile(ogm + u'/' + prompt);
        if (!moveWithoutReplacing(stagedFolder + u'/' + prompt, ogm + u'/' + prompt)) {
            throw Error(u"The prompt \"%1\" could not be put into %2."_s.arg(
                prompt, QDir::toNativeSeparators(ogm)));
        }
    }
    // Moved prompts are gone by now and their removal does nothing; this clears the staged copies
    // of those found in the shared folder already.
    for (const QString& prompt : prompts)
        QFile::remove(stagedFolder + u'/' + prompt);
}

// The stored folders of the exporting installation mean nothing here, or worse, another
// library's folders; the imported library uses its own.
void pointFoldersAtLibrary(const QString& archivePath, const QString& settingsPath,
                           const QString& libraryFolder, CodePage codePage)
{
    ProfileStore& store = ProfileStore::shared();
    const QStringList keys = store.keys(settingsPath, u"FilePath", codePage);
    // Only keys the file already has are rewritten, so a settings file without them gains none.
    for (const auto& [key, folder] : {std::pair{u"src"_s, u"src"_s}, {u"des"_s, u"RAZUDUZU"_s}}) {
        if (!keys.contains(key, Qt::CaseInsensitive))
            continue;
        if (!store.write(settingsPath, u"FilePath", key, libraryFolder + u'/' + folder, codePage)) {
            refuse(archivePath, u"the library's folders could not be set in its settings file "
                                u"(the program folder's path does not fit its code page)."_s);
        }
    }
}

void checkSettings(const QString& archivePath, const Installation& staged,
                   const ArchiveManifest& manifest)
{
    const Settings settings(staged);
    if (ProfileStore::shared().sections(staged.librarySettingsPath(), manifest.codePage).isEmpty())
        refuse(archivePath, u"its settings file holds no settings."_s);
    const QStringList models = pbxModelNames(settings);
    // The number alone is not enough, as another installation's list may have a different model at
    // that place; the name must match too.
    if (manifest.modelIndex >= models.size() ||
        models.at(manifest.modelIndex) != manifest.modelName) {
        refuse(archivePath, u"it is for the PBX model %1 (number %2), which this installation "
                            u"does not have."_s.arg(manifest.modelName)
                                .arg(manifest.modelIndex));
    }
    // The manifest's index is 0 to 254, so -1 never equals it, and a PbxType that cannot be read
    // ends in the same refusal as a wrong one.
    int stored = -1;
    try {
        stored = libraryModelIndex(settings, manifest.libraryType);
    } catch (const Error&) {
    }
    if (stored != manifest.modelIndex) {
        refuse(archivePath, u"its settings file is not for the PBX model its manifest names."_s);
    }
}

void writeNewFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // The conditions run in order, so nothing is written unless a new file was opened, and the
    // flush brings out errors still held back by the buffer.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
        file.write(bytes) != bytes.size() || !file.flush()) {
        throw Error(u"The file %1 could not be written: %2"_s.arg(QDir::toNativeSeparators(path),
                                                                  file.errorString()));
    }
}

} // namespace

LibraryNameUse libraryNameUse(const QString& programFolder, const Catalogue& catalogue,
                              const QString& name)
{
    if (!isValidLibraryName(name))
        return LibraryNameUse::Invalid;
    // Either one is enough: something of that name in the program folder, or a catalogue row
    // without a folder.
    if (existsInProgramFolder(programFolder, name) || catalogue.GetLibraryType(name))
        return LibraryNameUse::Taken;
    return LibraryNameUse::Free;
}

ArchiveManifest readArchiveManifest(const QString& archivePath, const ArchiveLimits& limits)
{
    // The empty folder makes the run skip prompts, so looking at a manifest writes nothing to
    // disk.
    const Unpacked unpacked = Unpacker(archivePath, limits).run(QString(), true);
    if (!unpacked.manifest)
        refuse(archivePath, u"it holds no manifest.json, so it is no library archive."_s);
    try {
        return ArchiveManifest::fromJson(*unpacked.manifest);
    } catch (const Error& error) {
        // Thrown again through refuse so that the message names the archive.
        refuse(archivePath, error.description());
    }
}

ImportedArchive importLibraryArchive(const Installation& installation, Catalogue& catalogue,
                                     const QString& archivePath, const QString& name,
                                     const ArchiveLimits& limits)
{
    LibraryNameUse use = libraryNameUse(installation.programFolder, catalogue, name);
    if (use == LibraryNameUse::Taken) {
        // A library a killed import left without its catalogue row does not hold its name. The
        // module first: an installation without it changes nothing in the program folder.
        archiveTools();
        removeKilledImports(installation, catalogue);
        use = libraryNameUse(installation.programFolder, catalogue, name);
    }
    switch (use) {
    case LibraryNameUse::Invalid:
        // refuse does not return, so neither this case nor the next falls through.
        refuse(archivePath, u"\"%1\" is not a valid voice library name."_s.arg(name));
    case LibraryNameUse::Taken:
        refuse(archivePath, u"a voice library or file called \"%1\" is already there."_s.arg(name));
    case LibraryNameUse::Free:
        break;
    }

    // Before the staging, which tidies the program folder: an installation without the archive
    // module changes nothing there.
    archiveTools();
    LibraryStaging staging(installation, catalogue);
    const QString stagedFolder = staging.path();
    makeLibrarySubfolders(stagedFolder);
    // Prompts of every library type are unpacked into the staged src folder first; those of a
    // multi-segment library move on only after the checks below.
    const Unpacked unpacked = Unpacker(archivePath, limits).run(stagedFolder + u"/src"_s, false);
    if (!unpacked.manifest)
        refuse(archivePath, u"it holds no manifest.json, so it is no library archive."_s);
    ArchiveManifest manifest;
    try {
        manifest = ArchiveManifest::fromJson(*unpacked.manifest);
    } catch (const Error& error) {
        refuse(archivePath, error.description());
    }
    if (!unpacked.settings)
        refuse(archivePath, u"it holds no settings file config.ini."_s);

    const Installation staged = staging.installation();
    const QString settingsPath = staged.librarySettingsPath();
    // The settings file has to be in the staging folder before the code page step, which may add
    // its record to it, and the checks, which read it through Settings.
    writeNewFile(settingsPath, *unpacked.settings);
    try {
        adoptLibraryCodePage(installation, settingsPath, manifest.codePage);
    } catch (const Error& error) {
        refuse(archivePath, error.description());
    }
    checkSettings(archivePath, staged, manifest);
    // The final folder, not the staged one: the paths stored in the settings file must hold after
    // the commit.
    const QString libraryFolder = installation.libraryFolder(name);
    pointFoldersAtLibrary(archivePath, settingsPath, libraryFolder, manifest.codePage);

    // The manifest allows 0 to 2; every value but MultiSegment is entered as an ordinary library.
    const LibraryType type =
        manifest.libraryType == MultiSegment ? LibraryType::MultiSegment : LibraryType::Ordinary;
    if (type == MultiSegment)
        placeOgmPrompts(installation, staging, archivePath, stagedFolder + u"/src"_s,
                        unpacked.prompts);
    // Comes last, so the library gets its name only after every check has passed and its shared
    // prompts are in place.
    staging.commit(name, type);
    return {type, unpacked.madeListing};
}

} // namespace ivr
