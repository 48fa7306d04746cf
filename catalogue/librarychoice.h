#pragma once

#include "catalogue/catalogue.h"
#include "settings/installation.h"

#include <functional>
#include <optional>

namespace ivr {

// The default library: the last listed library of type Default; "" when there is none.
QString defaultLibraryOf(const QList<LibraryEntry>& libraries);

// SelectStartLibrary for listed libraries already read from the catalogue: sets DefaultLibrary
// and CurrentLibrary and gives the type of the editor to open. Nothing when the catalogue names
// no listed library as current; the default library has then been stored as current for the next
// start, and the program ends. The library opened is marked for its editing session, so that its
// first change keeps the state it was opened in (LibraryHistory).
std::optional<int> SelectStartLibrary(Catalogue& catalogue, const QList<LibraryEntry>& libraries,
                                      Installation& installation);

enum class SwitchOutcome
{
    AlreadyCurrent,
    Switched,
    NotInCatalogue
};

// SwitchLibrary: makes a listed library current and opens its editor. The open editor is closed
// first, while CurrentLibrary still names the library being left, so that what it stores on
// closing lands there. A name the catalogue does not list changes nothing. When the catalogue
// cannot store the new current library, the editor stays closed, CurrentLibrary is unchanged and
// the Error is passed on. The library opened is marked for its editing session.
SwitchOutcome SwitchLibrary(Catalogue& catalogue, Installation& installation, const QString& name,
                            const std::function<void()>& closeEditor,
                            const std::function<void(int libraryType)>& openEditor);

} // namespace ivr
