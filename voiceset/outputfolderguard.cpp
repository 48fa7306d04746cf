#include "voiceset/outputfolderguard.h"

#include "files/stagedfolder.h"
#include "settings/language.h"
#include "settings/settings.h"
#include "voiceset/problemtext.h"
#include "voiceset/voicesetfilename.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <filesystem>
#include <system_error>

using namespace Qt::Literals::StringLiterals;

namespace ivr {

namespace {

// How many foreign files a message names before it only counts the rest.
constexpr qsizetype namedForeignFiles = 5;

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

bool isInside(const QString& inner, const QString& outer)
{
    return inner.startsWith(outer.endsWith(u'/') ? outer : outer + u'/');
}

// Both paths resolved already.
bool isSameOrContains(const QString& folder, const QString& other)
{
    return other == folder || isInside(other, folder);
}

QStringList firstFew(const QStringList& files)
{
    return files.first(qMin(files.size(), namedForeignFiles));
}

bool holdsSubfolders(const QString& folder)
{
    return !QDir(folder)
                .entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)
                .isEmpty();
}

// A folder that must not be replaced, nor any folder that contains it; with withInside, nor any
// folder inside it.
struct KeptFolder
{
    QString path; // resolved
    QString why;  // what the refusal says it is
    bool withInside = false;
};

// Every folder directly below the program folder that holds a settings file is a library's,
// listed or not: the folder and its source folder, stored or default, are kept.
void addLibraryFolders(const Installation& installation, QList<KeptFolder>& kept)
{
    const QDir program(installation.programFolder);
    const QString current = resolvedPath(installation.libraryFolder(installation.currentLibrary));
    for (const QString& name :
         program.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        if (!QFileInfo(program.filePath(name + u"/config.ini"_s)).isFile())
            continue;
        Installation library = installation;
        library.currentLibrary = name;
        const QString folder = resolvedPath(library.libraryFolder(name));
        const bool isCurrent = !installation.currentLibrary.isEmpty() && folder == current;
        const QString why =
            problemText(installation, u"3138", u"the folder of the voice library \"%1\""_s)
                .arg(name);
        kept.append({folder, why, !isCurrent});
        const QString sourceWhy =
            problemText(installation, u"3139", u"the source folder of the voice library \"%1\""_s)
                .arg(name);
        kept.append({resolvedPath(folder + u"/src"_s), sourceWhy});
        const Settings settings(library);
        const QString stored =
            settings.ReadLibraryValue(u"FilePath"_s, u"src"_s, QString()).trimmed();
        if (!stored.isEmpty() && QDir::isAbsolutePath(stored))
            kept.append({resolvedPath(stored), sourceWhy});
        // Another library's set is its own: a Make of this one must not replace it.
        const QString output =
            settings.ReadLibraryValue(u"FilePath"_s, u"des"_s, QString()).trimmed();
        if (!isCurrent && !output.isEmpty() && QDir::isAbsolutePath(output)) {
            kept.append({resolvedPath(output),
                         problemText(installation, u"3143",
                                     u"the output folder of the voice library \"%1\""_s)
                             .arg(name)});
        }
    }
}

QList<KeptFolder> keptFolders(const Installation& installation, const QString& sourceFolder,
                              MakingLibrary making)
{
    QList<KeptFolder> kept;
    const auto keep = [&kept](const QString& path, const QString& why, bool withInside = false) {
        if (!path.trimmed().isEmpty())
            kept.append({resolvedPath(path), why, withInside});
    };
    const auto text = [&installation](QStringView key, const QString& english) {
        return problemText(installation, key, english);
    };
    keep(QDir::homePath(), text(u"3132", u"your home folder"_s));
    keep(installation.programFolder, text(u"3133", u"the program folder"_s));
    keep(sourceFolder, text(u"3134", u"the source folder of the prompts"_s));
    keep(installation.ogmSourceFolder(),
         text(u"3135", u"the prompt folder of the multi-segment mode"_s));
    keep(installation.toneFolder(), text(u"3136", u"the tone folder"_s));
    if (making != MakingLibrary::MultiSegment) {
        keep(installation.ogmOutputFolder(),
             text(u"3144", u"the output folder of the multi-segment libraries"_s));
    }
    keep(installation.pathBelow(u"config"_s),
         text(u"3137", u"the config folder with the templates"_s), true);
    addLibraryFolders(installation, kept);
    return kept;
}

} // namespace

QString outputFolderRefusal(const QString& outputFolder, const Installation& installation,
                            const QString& sourceFolder, MakingLibrary making)
{
    const auto text = [&installation](QStringView key, const QString& english) {
        return problemText(installation, key, english);
    };
    const QString folder = outputFolder.trimmed();
    if (folder.isEmpty())
        return text(u"3120", u"No output folder is given."_s);
    const auto refused = [&folder, &text](const QString& why) {
        return text(u"3121",
                    u"The output folder \"%1\" is not used, because Make replaces it whole and "
                    u"%2."_s)
            .arg(folder, why);
    };
    if (QDir::isRelativePath(folder))
        return refused(text(u"3122", u"it is not a full path"_s));
    const QString resolved = resolvedPath(folder);
    if (QDir(resolved).isRoot())
        return refused(text(u"3123", u"it is the root of a filesystem"_s));
    const QString name = QFileInfo(QDir::cleanPath(folder)).fileName();
    if (isStagedFolderName(name))
        return refused(text(u"3124", u"it is a folder that an interrupted Make left behind"_s));
    if (!fitsStagedFolderName(name)) {
        return refused(text(u"3147", u"its name takes %1 bytes, and Make can replace a folder "
                                     u"whose name takes at most %2"_s)
                           .arg(QFile::encodeName(name).size())
                           .arg(longestStagedFolderName()));
    }
    for (const KeptFolder& kept : keptFolders(installation, sourceFolder, making)) {
        if (isSameOrContains(resolved, kept.path))
            return refused(text(u"3125", u"it is or contains %1"_s).arg(kept.why));
        if (kept.withInside && isInside(resolved, kept.path))
            return refused(text(u"3126", u"it lies in %1"_s).arg(kept.why));
    }
    // A folder written below the program folder that a link leads elsewhere: a library folder
    // that is a link, say, would have Make replace a folder the program does not own.
    const QString program =
        QDir::cleanPath(QFileInfo(installation.programFolder).absoluteFilePath());
    if (isInside(QDir::cleanPath(QFileInfo(folder).absoluteFilePath()), program) &&
        !isInside(resolved, resolvedPath(program)))
        return refused(text(u"3127", u"a link leads it out of the program folder"_s));
    // Replacing a link would replace the folder it points to, wherever that is; the trailing
    // separator is dropped first because it makes the link look like its target.
    if (QFileInfo(QDir::cleanPath(folder)).isSymLink())
        return refused(
            text(u"3128", u"it is a link to another place; Make only replaces a real folder"_s));
    const QFileInfo info(folder);
    if (info.exists() && !info.isDir())
        return refused(text(u"3129", u"it is a file, not a folder"_s));
    if (info.isDir() && holdsSubfolders(folder))
        return refused(text(u"3130", u"it holds subfolders, which a voice file set never has"_s));
    // Make creates only the output folder itself; saying so now keeps a preview from passing a
    // folder that Make cannot create.
    const QString parent = QFileInfo(QDir::cleanPath(folder)).path();
    if (!info.exists() && !QFileInfo(parent).isDir())
        return text(u"3131", u"The output folder \"%1\" could not be created: the folder \"%2\" "
                             u"that would hold it does not exist."_s)
            .arg(folder, parent);
    return QString();
}

QStringList foreignFiles(const QString& outputFolder)
{
    QStringList foreign;
    std::error_code error;
    // The listing's own file types: no file is opened or looked at one by one.
    for (const auto& entry : std::filesystem::directory_iterator(
             std::filesystem::path(QFile::encodeName(outputFolder.trimmed()).toStdString()),
             error)) {
        const QString name = QFile::decodeName(QByteArray(entry.path().filename().c_str()));
        std::error_code typeError;
        const bool plainFile = !entry.is_symlink(typeError) && entry.is_regular_file(typeError);
        if (!plainFile || !isVoiceSetFileName(name))
            foreign << name;
    }
    foreign.sort();
    return foreign;
}

QString foreignFilesProblem(const QString& outputFolder, const QStringList& files)
{
    QStringList named = firstFew(files);
    if (files.size() > named.size())
        named << u"and %1 more"_s.arg(files.size() - named.size());
    return u"The output folder \"%1\" holds files that are not part of a voice file set and would "
           u"be deleted (%2): %3."_s.arg(outputFolder.trimmed())
               .arg(files.size())
               .arg(named.join(u", "_s));
}

QString foreignFilesQuestion(const Installation& installation, const QString& outputFolder,
                             const QStringList& files)
{
    const auto text = [&installation](const char16_t* key) {
        return LoadText(installation, u"public", QStringView(key));
    };
    QStringList lines{text(u"2001"), outputFolder.trimmed()};
    for (const QString& name : firstFew(files))
        lines << u"    "_s + name;
    if (files.size() > namedForeignFiles)
        lines << u"    \u2026"_s;
    lines << text(u"2002") + u' ' + QString::number(files.size()) << QString() << text(u"2003");
    return lines.join(u'\n');
}

} // namespace ivr
