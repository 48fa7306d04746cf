#pragma once

#include "catalogue/catalogue.h"
#include "settings/installation.h"

#include <QString>

namespace ivr {

// New library, the one flow the window's New button and ivrdesk-cli new share.

// Why name cannot be the name of a new library, in the words of the New library dialog, or ""
// when it can: empty, not a valid library name, or taken by anything in the program folder.
QString newLibraryNameRefusal(const Installation& installation, const QString& name);

// Makes the library name from the settings template of PBX model modelIndex and lists it in
// the catalogue, whole or not at all: it is built in a staging folder and put in place with its
// catalogue row in one step (catalogue/librarystaging.h), so a kill at any moment leaves no
// library or the whole one. Throws Error with the refusal above, for a model the installation
// does not offer, or when the folder or the row cannot be made.
void createLibrary(const Installation& installation, Catalogue& catalogue, const QString& name,
                   int modelIndex);

} // namespace ivr
