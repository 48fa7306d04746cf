#include "settings/librarycodepage.h"

#include "settings/profilestore.h"

namespace ivr {

CodePage libraryFileCodePage(const QString& settingsFilePath, CodePage interfaceCodePage)
{
    return ProfileStore::shared().codePageOf(settingsFilePath,
                                             FileCodePage::libraryFile(interfaceCodePage));
}

bool recordLibraryCodePage(const QString& settingsFilePath, CodePage interfaceCodePage,
                           QString* error)
{
    ProfileStore& store = ProfileStore::shared();
    const FileCodePage codePage = FileCodePage::libraryFile(interfaceCodePage);
    const QString recorded = store.read(settingsFilePath, codePageRecordSection, codePageRecordKey,
                                        QString(), codePage, error);
    if (!error->isEmpty())
        return false;
    if (!recorded.isEmpty())
        return true;
    return store.write(settingsFilePath, codePageRecordSection, codePageRecordKey,
                       QString::number(static_cast<int>(interfaceCodePage)), codePage, error);
}

} // namespace ivr
