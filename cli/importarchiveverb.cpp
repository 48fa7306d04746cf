/*
 * Adds an exported library to this installation and then reports how its voice files would differ
 * from those made where it came from. The name is settled first, from --name or the archive's
 * manifest, then the import runs, and the comparison comes last because it needs the new library
 * in place. From then on nothing found changes the exit status.
 */
#include "cli/importarchiveverb.h"

#include "archive/exportedsetcomparison.h"
#include "archive/libraryimport.h"
#include "catalogue/catalogue.h"
#include "catalogue/librarystaging.h"
#include "cli/differenceline.h"
#include "settings/error.h"

using namespace Qt::Literals::StringLiterals;

namespace ivr::cli {

namespace {

// Another computer's tone file, template or code page changes what Make writes: say so before
// the set reaches the exchange.
void printComparison(const Context& context, const QString& name, const ImportedArchive& imported)
{
    ExportedSetComparison comparison;
    // The library has already been added at this point, so a failed comparison is printed as part
    // of the report instead of ending the verb with an error.
    try {
        comparison = compareWithExportedSet(context.installation, name, imported);
    } catch (const Error& error) {
        context.out << "Make of the new library could not be compared with the set it made where "
                       "it was exported: "
                    << error.description() << '\n';
        return;
    }
    // This case must be tested first: without a list there are no differences either, and the next
    // branch would claim an exact match.
    if (!comparison.listed) {
        context.out << "The archive does not list the files its library made, so there is "
                       "nothing to compare with.\n";
    } else if (comparison.differences.isEmpty()) {
        context.out << "Make of the new library writes exactly the " << comparison.fileCount
                    << " files the library made where it was exported.\n";
    } else {
        context.out << "Make of the new library would write other files than the library made "
                       "where it was exported:\n";
        for (const VoiceSetDifference& difference : comparison.differences)
            context.out << "  " << differenceLine(difference) << '\n';
    }
}

int runImport(Context& context, const Arguments& arguments)
{
    if (arguments.operands.isEmpty())
        throw UsageError(u"import-archive needs the archive file"_s);
    if (arguments.operands.size() > 1)
        throw UsageError(u"unexpected argument \"%1\""_s.arg(arguments.operands[1]));
    const QString archivePath = arguments.operands.first();
    QString name = arguments.value(u"--name"_s);
    const Installation& installation = context.installation;
    // The same catalogue object serves the name check and the import.
    Catalogue catalogue(installation.cataloguePath());
    // Only a name from the manifest is checked here, so the message can suggest --name; a name
    // given by the user goes to importLibraryArchive as it is.
    if (name.isEmpty()) {
        name = readArchiveManifest(archivePath).libraryName;
        // A library a killed import left without its catalogue row does not hold its name.
        removeKilledImports(installation, catalogue);
        // Must follow the clean-up above, or the remains of a killed import would make the name
        // look taken.
        if (libraryNameUse(installation.programFolder, catalogue, name) != LibraryNameUse::Free) {
            throw Error(u"The archive's library name \"%1\" is taken or not valid here; give "
                        u"another with --name."_s.arg(name));
        }
    }
    const ImportedArchive imported =
        importLibraryArchive(installation, catalogue, archivePath, name);
    // The name is printed before the comparison, so a script finds it on the first line whatever
    // the comparison says.
    context.out << name << '\n';
    // Differences are information only: the verb returns 0 even when some are listed.
    printComparison(context, name, imported);
    return 0;
}

} // namespace

Verb importArchiveVerb()
{
    return {u"import-archive"_s,
            u"import-archive FILE.zip [--name NAME]"_s,
            u"Adds the library of an archive written by export as a new library, under the name\n"
            u"in its manifest or NAME. Refuses an archive that is damaged, too large, holds\n"
            u"anything outside a library, or is for a PBX model or code page this installation\n"
            u"does not have; nothing is left behind then. Prints the new library's name, then\n"
            u"what Make of it here would write differently from the set it made where it was\n"
            u"exported (another tone file, template or code page shows there)."_s,
            {{u"--name"_s, u"NAME"_s, ValueKind::Text, u"the new library's name"_s}},
            {},
            ValueKind::File,
            &runImport};
}

} // namespace ivr::cli
