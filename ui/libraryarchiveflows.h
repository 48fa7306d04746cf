#pragma once

#include "catalogue/catalogue.h"
#include "settings/installation.h"

#include <QString>

class QWidget;

namespace ivr {

// "Export library...": asks where to save the current library's archive (cdgExportLibrary,
// through the dialog seam) and writes it. Messages are titled title.
void exportCurrentLibrary(QWidget* window, const Installation& installation,
                          const Catalogue& catalogue, const QString& title);

// "Import library...": asks for an archive, takes the library name from its manifest or, when
// that is taken or not valid here, asks for another until one is free or the box is cancelled,
// and imports it. Returns the new library's name, or "" when nothing was imported.
QString importLibrary(QWidget* window, const Installation& installation, Catalogue& catalogue,
                      const QString& title);

} // namespace ivr
