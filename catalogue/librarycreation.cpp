/*
 * Checks the name and the model first, then builds the library in a LibraryStaging folder and
 * commits it under its final name. When filling or committing throws, the destructor of the
 * staging object clears away what was built.
 */
#include "catalogue/librarycreation.h"

#include "catalogue/libraryfolders.h"
#include "catalogue/libraryname.h"
#include "catalogue/librarystaging.h"
#include "catalogue/pbxmodels.h"
#include "settings/error.h"
#include "settings/language.h"
#include "settings/settings.h"

using namespace Qt::Literals::StringLiterals;

namespace ivr {

QString newLibraryNameRefusal(const Installation& installation, const QString& name)
{
    const QString section = u"frmDialog"_s;
    if (name.isEmpty())
        return LoadText(installation, section, u"1006");
    if (!isValidLibraryName(name))
        return LoadText(installation, section, u"1007");
    // Comes after the validity check, so that only a plain folder name is joined to the program
    // folder's path.
    if (existsInProgramFolder(installation.programFolder, name))
        return LoadText(installation, section, u"1005");
    return QString();
}

void createLibrary(const Installation& installation, Catalogue& catalogue, const QString& name,
                   int modelIndex)
{
    // Asked again here, so callers need not have asked before. A name taken after this point is
    // still caught by commit, whose move does not replace an existing entry.
    if (const QString refusal = newLibraryNameRefusal(installation, name); !refusal.isEmpty())
        throw Error(refusal);
    const qsizetype models = pbxModelNames(Settings(installation)).size();
    if (modelIndex < 0 || modelIndex >= models)
        throw Error(
            u"There is no PBX model %1: the models are 0 to %2."_s.arg(modelIndex).arg(models - 1));
    LibraryStaging staging(installation, catalogue);
    fillNewLibraryFolder(installation, staging.path(), modelIndex);
    staging.commit(name, Ordinary);
}

} // namespace ivr
