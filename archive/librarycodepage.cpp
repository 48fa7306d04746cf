#include "archive/librarycodepage.h"

#include "settings/error.h"
#include "settings/librarycodepage.h"
#include "settings/settings.h"


using namespace Qt::Literals::StringLiterals;

namespace ivr {

CodePage libraryCodePage(const Installation& installation, const QString& name)
{
    Installation library = installation;
    library.currentLibrary = name;
    return Settings(library).libraryCodePage();
}

void adoptLibraryCodePage(const Installation& installation, const QString& settingsPath,
                          CodePage codePage)
{
    // The file carries the record of its code page from then on, so it reads the same whatever
    // the language this installation runs in.
    const CodePage recorded = libraryFileCodePage(settingsPath, codePage);
    if (recorded != codePage) {
        throw Error(u"The manifest says the library is written in code page %1, but its settings "
                    u"file records code page %2."_s.arg(int(codePage)).arg(int(recorded)));
    }
    // A file without the record is read in the interface's code page: when that is the archive's
    // own, the file is kept byte for byte as it was exported.
    if (codePage == installation.codePage())
        return;
    QString error;
    if (!recordLibraryCodePage(settingsPath, codePage, &error))
        throw Error(error);
}

} // namespace ivr
