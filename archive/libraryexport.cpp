/*
 * Packs one voice library into a .zip file. The library's settings supply the PBX model, the code
 * page and the folder its prompts come from; these go into a manifest, followed by the raw
 * settings file, the optional list of made files and the prompts. What can be checked or gathered
 * beforehand is done before the archive is created, and the archive gets its name only at the
 * commit, after the zip has been finished.
 */
#include "archive/libraryexport.h"

#include "archive/archivemanifest.h"
#include "archive/librarycodepage.h"
#include "archive/zipwriter.h"
#include "catalogue/catalogue.h"
#include "catalogue/pbxmodels.h"
#include "editor/segmentconfig.h"
#include "editor/segmentprompt.h"
#include "editor/systemsettings.h"
#include "files/newfile.h"
#include "settings/conversions.h"
#include "settings/error.h"
#include "settings/programversion.h"
#include "voiceset/madelisting.h"
#include "voiceset/openedlibraryplan.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace ivr {

namespace {

QByteArray readSettingsFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw Error(u"The settings file %1 could not be read: %2"_s.arg(
            QDir::toNativeSeparators(path), file.errorString()));
    }
    return file.readAll();
}

// A library that cannot make its set, for want of a prompt say, still travels; only the list of
// what it makes is left out, and the import says there is nothing to compare with.
std::optional<QByteArray> madeListingOf(const Settings& settings, int libraryType)
{
    // Problems known from the plan and an Error while the listing is built both end in no list, so
    // neither stops the export.
    const VoiceSetPlan plan = openedLibraryPlan(settings, libraryType);
    if (!plan.setProblems.isEmpty())
        return std::nullopt;
    try {
        return madeListingText(plan, libraryPromptFolder(settings, libraryType));
    } catch (const Error&) {
        return std::nullopt;
    }
}

} // namespace

QString archiveNameTaken(const QString& archivePath)
{
    return u"%1 already exists; the archive was not written. Name a new file."_s.arg(
        QDir::toNativeSeparators(archivePath));
}

int libraryModelIndex(const Settings& settings, int libraryType)
{
    // The default depends on the type: a multi-segment library without a stored PbxType counts as
    // model 2, any other as model 0. The import compares this same value with the manifest.
    const QString fallback = libraryType == LibraryType::MultiSegment ? u"2"_s : u"0"_s;
    return WholeNumber(settings.ReadLibraryValue(u"PbxType"_s, u"jx"_s, fallback));
}

QString libraryPromptFolder(const Settings& settings, int libraryType)
{
    return libraryType == LibraryType::MultiSegment ? settings.installation().ogmSourceFolder()
                                                    : LoadSystemSettings(settings).sourceFolder;
}

QStringList libraryPromptFiles(const Settings& settings, int libraryType)
{
    QStringList files;
    const QString folder = libraryPromptFolder(settings, libraryType);
    if (libraryType == LibraryType::MultiSegment) {
        SegmentConfig config(settings);
        config.load();
        for (int s = 0; s < SegmentCount; ++s) {
            // A segment whose prompt is not found adds nothing, and a file named by several
            // segments is listed once, since the import refuses an entry that is there twice.
            const QString found = findOgmPrompt(folder, config.segment(s).fileName.trimmed());
            if (!found.isEmpty() && !files.contains(found))
                files.append(found);
        }
        return files;
    }
    for (const QFileInfo& entry :
         QDir(folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name)) {
        // Links are left out, hidden files are kept.
        if (!entry.isSymLink())
            files.append(entry.filePath());
    }
    return files;
}

void exportLibrary(const Installation& installation, const QString& name, int libraryType,
                   const QString& archivePath, ExistingFile existing)
{
    // The copy makes the named library the current one, which is what Settings and the helpers
    // above read from.
    Installation library = installation;
    library.currentLibrary = name;
    if (!library.hasLibraryFolderName() || !QFileInfo(library.librarySettingsPath()).isFile()) {
        throw Error(u"The voice library \"%1\" has no settings file %2."_s.arg(
            name, QDir::toNativeSeparators(library.librarySettingsPath())));
    }
    const Settings settings(library);

    ArchiveManifest manifest;
    manifest.libraryName = name;
    manifest.libraryType = libraryType;
    manifest.modelIndex = libraryModelIndex(settings, libraryType);
    const QStringList models = pbxModelNames(settings);
    // With 5 models the valid indexes are 0 to 4. The check has to come before models.at, which
    // must not be called outside the list.
    if (manifest.modelIndex < 0 || manifest.modelIndex >= models.size()) {
        throw Error(u"The voice library \"%1\" is set to PBX model %2, which is not in the model "
                    u"list of this installation."_s.arg(name)
                        .arg(manifest.modelIndex));
    }
    manifest.modelName = models.at(manifest.modelIndex);
    manifest.codePage = libraryCodePage(installation, name);
    manifest.programVersion = programVersion();
    manifest.exported = QDateTime::currentDateTimeUtc();

    // The bytes are taken unconverted, so the file travels in its own code page, the one the
    // manifest names.
    const QByteArray settingsBytes = readSettingsFile(library.librarySettingsPath());
    const QStringList prompts = libraryPromptFiles(settings, libraryType);
    const std::optional<QByteArray> madeListing = madeListingOf(settings, libraryType);

    NewFile file(archivePath, existing);
    if (!file.open()) {
        throw Error(u"The archive %1 could not be created: %2"_s.arg(
            QDir::toNativeSeparators(archivePath), file.errorString()));
    }
    ZipWriter zip(file.device());
    // The manifest goes first so that readArchiveManifest, which stops at it, need not pass over
    // the other entries.
    zip.addBytes(QString::fromUtf16(archiveManifestName), manifest.toJson(), manifest.exported);
    zip.addBytes(QString::fromUtf16(archiveSettingsName), settingsBytes, manifest.exported);
    if (madeListing)
        zip.addBytes(QString::fromUtf16(archiveMadeListName), *madeListing, manifest.exported);
    for (const QString& prompt : prompts) {
        // Only the file name is kept, so a prompt from any folder lands directly under "prompts/",
        // the one level the import accepts.
        zip.addFile(QString::fromUtf16(archivePromptFolder) + u'/' + QFileInfo(prompt).fileName(),
                    prompt);
    }
    // The central directory must be written before the commit, or an incomplete archive would get
    // the name.
    zip.finish();
    if (!file.commit()) {
        // A taken name can show up only here, when something appeared at the path during the
        // export; it gets its own message.
        if (file.nameWasTaken())
            throw Error(archiveNameTaken(archivePath));
        throw Error(u"The archive %1 could not be written: %2"_s.arg(
            QDir::toNativeSeparators(archivePath), file.errorString()));
    }
}

} // namespace ivr
