/*
 * Finds the code page of a library settings file and writes the record of it into a new one. Both
 * functions hand the shared ProfileStore the same FileCodePage, built from the interface's code
 * page, so the file is looked up and changed under one rule.
 */
#include "settings/librarycodepage.h"

#include "settings/profilestore.h"

using namespace Qt::Literals::StringLiterals;

namespace ivr {

CodePage libraryFileCodePage(const QString& settingsFilePath, CodePage interfaceCodePage)
{
    return ProfileStore::shared().codePageOf(settingsFilePath,
                                             FileCodePage::libraryFile(interfaceCodePage));
}

// error must point to a string, since it is written on success too.
bool recordLibraryCodePage(const QString& settingsFilePath, CodePage interfaceCodePage,
                           QString* error)
{
    ProfileStore& store = ProfileStore::shared();
    const FileCodePage codePage = FileCodePage::libraryFile(interfaceCodePage);
    const QString section = codePageRecordSection.toString();
    const QString key = codePageRecordKey.toString();
    const ProfileStore::RawEntry recorded{section, key,
                                          QByteArray::number(static_cast<int>(interfaceCodePage)),
                                          true};
    // Decided and written under the file's lock: the record goes in only while there is none,
    // with or without its section, so that a record another process made meanwhile stays.
    for (const bool sectionPresent : {false, true}) {
        const ProfileStore::RawEntry none{section, key, std::nullopt, sectionPresent};
        if (store.replaceEntries(settingsFilePath, {none}, {recorded}, codePage)) {
            error->clear();
            return true;
        }
    }
    // Neither attempt replaced anything, so reading the entry back tells a record that already
    // exists, which counts as success, from a file that could not be changed.
    const QString found =
        store.read(settingsFilePath, codePageRecordSection, codePageRecordKey, QString(),
                   codePage, error);
    if (!error->isEmpty())
        return false;
    if (!found.isEmpty())
        return true;
    *error = u"The code page of %1 could not be recorded: another program holds the file."_s.arg(
        settingsFilePath);
    return false;
}

} // namespace ivr
