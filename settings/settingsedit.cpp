#include "settings/settingsedit.h"

namespace ivr {

SettingsEdit SettingsEdit::record(const Settings& settings, const std::function<void()>& edit)
{
    const Installation& installation = settings.installation();
    SettingsEdit recorded;
    recorded.m_codePage = FileCodePage::libraryFile(installation.codePage());
    if (installation.hasLibraryFolderName())
        recorded.m_filePath = installation.librarySettingsPath();
    ProfileStore& store = ProfileStore::shared();
    const auto before = recorded.m_filePath.isEmpty()
                            ? std::nullopt
                            : store.bytes(recorded.m_filePath, recorded.m_codePage);
    edit();
    // A file that cannot be read is one the edit could not have written either.
    if (!before)
        return recorded;
    if (const auto after = store.bytes(recorded.m_filePath, recorded.m_codePage)) {
        // A record the edit added only ever joins ASCII bytes, so the code page the file has
        // now reads the bytes before just the same.
        const CodePage page = store.codePageOf(recorded.m_filePath, recorded.m_codePage);
        ProfileStore::changedEntries(*before, *after, page, &recorded.m_before, &recorded.m_after);
    }
    return recorded;
}

bool SettingsEdit::undo() const
{
    return !changedFile() ||
           ProfileStore::shared().replaceEntries(m_filePath, m_after, m_before, m_codePage);
}

bool SettingsEdit::redo() const
{
    return !changedFile() ||
           ProfileStore::shared().replaceEntries(m_filePath, m_before, m_after, m_codePage);
}

} // namespace ivr
