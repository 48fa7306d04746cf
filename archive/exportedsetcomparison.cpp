/*
 * Checks an imported library against the list of files its archive brought along. Without a list
 * the result keeps listed false, which differs from a list without differences.
 */
#include "archive/exportedsetcomparison.h"

#include "archive/libraryexport.h"
#include "settings/settings.h"
#include "voiceset/madelisting.h"

namespace ivr {

ExportedSetComparison compareWithExportedSet(const Installation& installation,
                                             const QString& library,
                                             const ImportedArchive& imported)
{
    ExportedSetComparison comparison;
    if (!imported.madeListing)
        return comparison;
    const MadeListing listing = parseMadeListing(*imported.madeListing);
    // Settings follow currentLibrary, so a copy is pointed at the imported library and the
    // caller's installation stays unchanged.
    Installation made = installation;
    made.currentLibrary = library;
    comparison.listed = true;
    comparison.fileCount = listing.size();
    const Settings settings(made);
    comparison.differences =
        compareWithMadeListing(settings, imported.libraryType, listing,
                               libraryPromptFolder(settings, imported.libraryType));
    return comparison;
}

} // namespace ivr
