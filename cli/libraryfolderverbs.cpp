/*
 * Stores one of the two folders of a menu-tree library in its settings. Both verbs run the same
 * storeFolder, told by an index which folder is meant. It picks the library first, since that
 * fills in the current library of the context's installation, from which the settings are then
 * opened. The folder is checked before it is stored and read back afterwards, so the verb succeeds
 * only when the editor would show exactly that folder.
 */
#include "cli/libraryfolderverbs.h"

#include "catalogue/catalogue.h"
#include "cli/planlibrary.h"
#include "editor/systemsettings.h"
#include "settings/error.h"
#include "voiceset/outputfolderguard.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace ivr::cli {

namespace {

// These indexes are handed to storeFolderPath and shownFolder as they are, so they must keep the
// numbering those two use.
constexpr int sourceFolder = 0;
constexpr int outputFolder = 1;

// Stores the folder as the editor's folder page does and makes sure the editor shows it: the
// editor shows the library's own folder in place of one that is not there.
int storeFolder(Context& context, const Arguments& arguments, int which)
{
    // A wrong count is a UsageError, which ends the tool with 2 and a hint at the help; the
    // refusals below are plain Errors and end it with 1.
    if (arguments.operands.size() != 1)
        throw UsageError(u"give one folder"_s);
    const int libraryType = chooseLibrary(context);
    const Installation& installation = context.installation;
    if (libraryType == LibraryType::MultiSegment)
        throw Error(u"The library \"%1\" is a multi-segment library: its prompts are always in "
                    u"%2 and its set is always made in %3."_s.arg(
                        installation.currentLibrary,
                        QDir::toNativeSeparators(installation.ogmSourceFolder()),
                        QDir::toNativeSeparators(installation.ogmOutputFolder())));
    // Relative to where the command runs, as every other path of the command line.
    const QString folder = QDir::cleanPath(QDir(arguments.operands.first()).absolutePath());
    const Settings settings(installation);
    if (which == outputFolder) {
        if (const QString refusal = outputFolderRefusal(
                folder, installation, shownFolder(settings, sourceFolder), MakingLibrary::MenuTree);
            !refusal.isEmpty())
            throw Error(refusal);
        // A missing output folder is made, empty, so that Make writes there; its parent must
        // be there already (the guard above refuses one whose parent is missing).
        if (!QFileInfo::exists(folder) && !QDir().mkdir(folder))
            throw Error(
                u"The folder %1 could not be made."_s.arg(QDir::toNativeSeparators(folder)));
    } else if (!QFileInfo(folder).isDir()) {
        // Unlike the output folder, a source folder is never made here. A file at that path is
        // refused with the same words, as isDir is false for it.
        throw Error(u"The folder %1 does not exist."_s.arg(QDir::toNativeSeparators(folder)));
    }
    if (const auto refusal = storeFolderPath(settings, which, folder)) {
        // The text follows the language index of the installation it is given, so a copy set to
        // English (0) is used and the context keeps its own language.
        Installation english = installation;
        english.languageIndex = 0;
        throw Error(refusalText(english, *refusal));
    }
    // The value is already stored at this point. The comparison is by exact text, which is one
    // reason the folder was made absolute and cleaned above: "../sets" given in /data/lib is
    // stored and compared as /data/sets.
    if (shownFolder(settings, which) != folder)
        throw Error(u"The folder %1 was stored, but the editor would not show it."_s.arg(
            QDir::toNativeSeparators(folder)));
    context.out << QDir::toNativeSeparators(folder) << '\n';
    return 0;
}

int runSetOutput(Context& context, const Arguments& arguments)
{
    return storeFolder(context, arguments, outputFolder);
}

int runSetSource(Context& context, const Arguments& arguments)
{
    return storeFolder(context, arguments, sourceFolder);
}

} // namespace

Verb setOutputVerb()
{
    return {u"set-output"_s,
            u"set-output [--library NAME] DIR"_s,
            u"Stores DIR as the output folder of a menu-tree library, where make writes its "
            u"voice file set ([FilePath] des of its settings file), as the editor's folder page "
            u"stores it. Refuses, as make does, a folder that make must never replace: a root or "
            u"home folder, a link, a folder with subfolders, the program folder, any library's "
            u"folder or source folder, another library's output folder, anything in the config "
            u"folder. A missing DIR is made, empty, when its parent is there. Prints the folder "
            u"stored."_s,
            {libraryOption()},
            {},
            ValueKind::Folder,
            &runSetOutput};
}

Verb setSourceVerb()
{
    return {u"set-source"_s,
            u"set-source [--library NAME] DIR"_s,
            u"Stores DIR, an existing folder, as the source folder of a menu-tree library, where "
            u"its prompts are found ([FilePath] src of its settings file), as the editor's "
            u"folder page stores it. Prints the folder stored."_s,
            {libraryOption()},
            {},
            ValueKind::Folder,
            &runSetSource};
}

} // namespace ivr::cli
