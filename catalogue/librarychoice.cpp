/*
 * Settles which library is current, at the start and on a later switch, and keeps the catalogue's
 * stored choice and the Installation in memory in step. The editors are reached only through the
 * returned type and the two callbacks.
 */
#include "catalogue/librarychoice.h"

#include "settings/libraryhistory.h"

namespace ivr {

QString defaultLibraryOf(const QList<LibraryEntry>& libraries)
{
    QString defaultLibrary;
    for (const LibraryEntry& library : libraries) {
        // No early exit: when the first and the third of three libraries are of type Default, the
        // third one's name is returned.
        if (library.type == Default)
            defaultLibrary = library.name;
    }
    return defaultLibrary;
}

std::optional<int> SelectStartLibrary(Catalogue& catalogue, const QList<LibraryEntry>& libraries,
                                      Installation& installation)
{
    installation.defaultLibrary = defaultLibraryOf(libraries);
    const std::optional<QString> current = catalogue.FindCurrentLibrary();
    if (!current) {
        installation.currentLibrary = installation.defaultLibrary;
        catalogue.SetCurrentLibrary(installation.defaultLibrary);
        return std::nullopt;
    }
    installation.currentLibrary = *current;
    if (installation.hasLibraryFolderName())
        markOpenedForEditing(installation.librarySettingsPath());
    return catalogue.GetLibraryType(*current).value_or(Ordinary);
}

SwitchOutcome SwitchLibrary(Catalogue& catalogue, Installation& installation, const QString& name,
                            const std::function<void()>& closeEditor,
                            const std::function<void(int libraryType)>& openEditor)
{
    if (name == installation.currentLibrary)
        return SwitchOutcome::AlreadyCurrent;
    // Looked up before anything is closed, so an unknown name or an Error from the lookup leaves
    // the open editor and the current library as they were.
    const std::optional<int> type = catalogue.GetLibraryType(name);
    if (!type)
        return SwitchOutcome::NotInCatalogue;
    closeEditor();
    catalogue.SetCurrentLibrary(name);
    installation.currentLibrary = name;
    if (installation.hasLibraryFolderName())
        markOpenedForEditing(installation.librarySettingsPath());
    openEditor(*type);
    return SwitchOutcome::Switched;
}

} // namespace ivr
