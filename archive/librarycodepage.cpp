#include "archive/librarycodepage.h"

#include "settings/error.h"
#include "settings/settings.h"

#include <QDir>
#include <QFileInfo>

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
    // Until a library file can say which code page it is in, it is read in the one the
    // installation reads every library file in.
    const CodePage own = libraryCodePage(installation, QFileInfo(settingsPath).dir().dirName());
    if (codePage != own) {
        throw Error(u"The library in the archive is written in code page %1, but this "
                    u"installation reads library settings in code page %2. Import it where the "
                    u"program runs in the language of code page %1."_s.arg(int(codePage))
                        .arg(int(own)));
    }
}

} // namespace ivr
