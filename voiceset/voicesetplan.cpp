/*
 * Builds the single entries of a voice set plan and words the reasons why a set cannot be made. A
 * problem travels as text, in an entry or as a return value, and empty text means there is none;
 * nothing here throws or writes a file. Both public ways to make a copy entry lead into one
 * private function, which checks the target name, then the source, and differ only in how the
 * source's state is looked up. The settings file check stands apart from the entries and covers
 * what the whole set is made from.
 */
#include "voiceset/voicesetplan.h"

#include "files/plainfilename.h"
#include "settings/profilestore.h"
#include "voiceset/problemtext.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace ivr {

// Goes from the widest cause to the narrowest: with a refused output folder and a bad third entry,
// the folder's text is returned. Among entries the earliest in writing order wins. foreignFiles is
// not consulted.
QString VoiceSetPlan::firstProblem() const
{
    if (!setProblems.isEmpty())
        return setProblems.first();
    if (!outputFolderProblem.isEmpty())
        return outputFolderProblem;
    for (const VoiceSetEntry& entry : entries) {
        if (!entry.problem.isEmpty())
            return entry.problem;
    }
    return QString();
}

// Counts by content alone, so a copy entry that carries a problem is counted too.
qsizetype VoiceSetPlan::copyCount() const
{
    return std::count_if(entries.cbegin(), entries.cend(),
                         [](const VoiceSetEntry& entry) { return entry.isCopy(); });
}

VoiceSetEntry toneEntry(const Installation& installation)
{
    return copyEntry(installation, VoiceSetEntry::Kind::Tone, u"SFTONE.wav"_s,
                     installation.toneFolder() + u"/SFTONE.wav"_s);
}

namespace {

// A copy entry whose source is in the state given, which is checked only for a safe file name.
VoiceSetEntry copyEntry(const Installation& installation, VoiceSetEntry::Kind kind,
                        const QString& fileName, const QString& sourcePath,
                        const std::function<FolderListing::FileState()>& sourceState)
{
    // With an empty problem this is simply a fresh copy entry. A bad target name ends the work
    // below before sourceState is called, which is why the state comes as a function and not as a
    // value.
    VoiceSetEntry entry = refusedCopyEntry(kind, fileName, fileNameProblem(installation, fileName));
    // Set before the early return, so an entry refused for its name still tells its source.
    entry.sourcePath = sourcePath;
    if (!entry.problem.isEmpty())
        return entry;
    switch (sourceState()) {
    case FolderListing::FileState::Missing:
        // Both texts go into one arg call, which fills the places in a single pass: a source path
        // that itself contains %2 is shown unchanged.
        entry.problem = problemText(installation, u"3100",
                                    u"The file \"%1\" to be copied as %2 does not exist."_s)
                            .arg(sourcePath, fileName);
        break;
    case FolderListing::FileState::Link:
        entry.problem = problemText(installation, u"3145",
                                    u"The file \"%1\" to be copied as %2 is a link; Make copies "
                                    u"only real files, never what a link leads to."_s)
                            .arg(sourcePath, fileName);
        break;
    case FolderListing::FileState::NotRegular:
        entry.problem = problemText(installation, u"3146",
                                    u"\"%1\" to be copied as %2 is not a regular file (a folder "
                                    u"or a special file)."_s)
                            .arg(sourcePath, fileName);
        break;
    case FolderListing::FileState::Unreadable:
        entry.problem = problemText(installation, u"3101",
                                    u"The file \"%1\" to be copied as %2 cannot be read."_s)
                            .arg(sourcePath, fileName);
        break;
    // The problem stays empty, which is what marks the entry as one that can be made.
    case FolderListing::FileState::Readable:
        break;
    }
    return entry;
}

} // namespace

VoiceSetEntry copyEntry(const Installation& installation, VoiceSetEntry::Kind kind,
                        const QString& fileName, const QString& sourcePath)
{
    return copyEntry(installation, kind, fileName, sourcePath,
                     [&] { return FolderListing::fileStateOfPath(sourcePath); });
}

VoiceSetEntry copyEntry(const Installation& installation, VoiceSetEntry::Kind kind,
                        const QString& fileName, const FolderListing& folder, const QString& name)
{
    // The full path serves the copy and the messages; the state is asked by the bare name.
    return copyEntry(installation, kind, fileName, folder.filePath(name),
                     [&] { return folder.fileState(name); });
}

VoiceSetEntry emptyEntry(const Installation& installation, VoiceSetEntry::Kind kind,
                         const QString& fileName)
{
    VoiceSetEntry entry;
    entry.kind = kind;
    entry.fileName = fileName;
    // With no source to check, the name is the only thing that can be wrong; content keeps its
    // default, Empty.
    entry.problem = fileNameProblem(installation, fileName);
    return entry;
}

VoiceSetEntry refusedCopyEntry(VoiceSetEntry::Kind kind, const QString& fileName,
                               const QString& problem)
{
    VoiceSetEntry entry;
    entry.kind = kind;
    entry.fileName = fileName;
    entry.content = VoiceSetEntry::Content::Copy;
    entry.problem = problem;
    return entry;
}

QString fileNameProblem(const Installation& installation, const QString& fileName)
{
    if (!isPlainFileName(fileName)) {
        return problemText(installation, u"3102",
                           u"The file name \"%1\" would not lie directly in the output folder."_s)
            .arg(fileName);
    }
    return QString();
}

QString settingsFileProblem(const Installation& installation)
{
    if (!installation.hasLibraryFolderName())
        return QString();
    const QString path = installation.librarySettingsPath();
    const QFileInfo file(path);
    const QString shown = QDir::toNativeSeparators(path);
    // Read through a link, a settings file could be anybody's; the store would read a folder,
    // a FIFO or a missing file as empty and the set would be made of defaults.
    if (!file.exists() && !file.isSymLink()) {
        // A link whose target is gone also fails exists(), so the link test above keeps it out of
        // here and leaves it to the next message.
        return problemText(installation, u"3140",
                           u"The library's settings file \"%1\" is missing, so its set cannot "
                           u"be made."_s)
            .arg(shown);
    }
    // isFile() follows links and would accept one leading to a regular file, so the link has to be
    // asked about separately.
    if (file.isSymLink() || !file.isFile()) {
        return problemText(installation, u"3141",
                           u"The library's settings file \"%1\" is not a regular file (a link, "
                           u"a folder or a special file), so its set cannot be made."_s)
            .arg(shown);
    }
    if (!file.isReadable()) {
        return problemText(installation, u"3142",
                           u"The library's settings file \"%1\" cannot be read, so its set "
                           u"cannot be made."_s)
            .arg(shown);
    }
    // Such a value reads cut, and a cut folder or prompt name names another one.
    for (const auto& [filePath, codePage] :
         {std::pair{path, FileCodePage::libraryFile(installation.codePage())},
          std::pair{installation.globalSettingsPath(), FileCodePage(installation.codePage())}}) {
        // The library's file is checked before the global one, each in its own code page. Only the
        // first overlong entry found is told; with two of them, the second shows once the first is
        // shortened.
        const auto overlong = ProfileStore::shared().overlongEntries(filePath, codePage);
        if (!overlong.isEmpty()) {
            return problemText(installation, u"3161",
                               u"In the settings file \"%1\", [%2] %3 holds a value longer than "
                               u"the %4 bytes a value can be read back whole, so the set cannot "
                               u"be made; shorten it."_s)
                .arg(QDir::toNativeSeparators(filePath), overlong.first().first,
                     overlong.first().second, QString::number(maxStoredValueBytes));
        }
    }
    return QString();
}

} // namespace ivr
