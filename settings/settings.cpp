/*
 * Maps each settings operation to entries of an INI file in the shared ProfileStore. Reads go
 * straight to the store, while every library write becomes a list of section, key and value that
 * passes through writeLibraryValues. Lists are comma-joined strings, read, altered and written
 * back whole. The Installation is held by reference and asked at each call, so it must outlive
 * this object; only the library path is cached, in mutable members that const methods refresh.
 */
#include "settings/settings.h"

#include "settings/librarycodepage.h"
#include "settings/libraryhistory.h"
#include "settings/profilestore.h"

using namespace Qt::Literals::StringLiterals;

namespace ivr {

namespace {

const QString listSection = u"ListView"_s;

FileCodePage libraryFile(const Installation& installation)
{
    return FileCodePage::libraryFile(installation.codePage());
}

} // namespace

QString Settings::ReadGlobalPbxValue(const QString& key, const QString& defaultValue) const
{
    // The plain code page converts to a fixed FileCodePage, so a code page record in the global
    // file is not followed.
    return ProfileStore::shared().read(m_installation.globalSettingsPath(), u"PbxType", key,
                                       defaultValue, m_installation.codePage());
}

QString Settings::ReadLibraryValue(const QString& section, const QString& key,
                                   const QString& defaultValue) const
{
    // A library name that is no plain folder name reads like a library without a file.
    return ProfileStore::shared().read(librarySettingsPath(), section, key, defaultValue,
                                       libraryFile(m_installation));
}

CodePage Settings::libraryCodePage() const
{
    // Without a plain folder name there is no file whose record could be asked, so the
    // installation's code page stands.
    return m_installation.hasLibraryFolderName()
               ? libraryFileCodePage(librarySettingsPath(), m_installation.codePage())
               : m_installation.codePage();
}

// The reference is to the cached member, so its text changes when a later call finds another
// program folder or library.
const QString& Settings::librarySettingsPath() const
{
    if (m_pathProgramFolder != m_installation.programFolder ||
        m_pathLibrary != m_installation.currentLibrary) {
        m_pathProgramFolder = m_installation.programFolder;
        m_pathLibrary = m_installation.currentLibrary;
        m_librarySettingsPath = m_installation.hasLibraryFolderName()
                                    ? m_installation.librarySettingsPath()
                                    : QString();
    }
    return m_librarySettingsPath;
}

bool Settings::AddListValue(const QString& key, const QString& item) const
{
    const QString old = ReadLibraryValue(listSection, key, QString());
    // Duplicates are not looked for: adding "b" to "a,b" stores "a,b,b". An empty list takes the
    // item without a leading comma.
    return WriteListValue(key, old.isEmpty() ? item : old + u',' + item);
}

bool Settings::RemoveListValue(const QString& key, const QString& item) const
{
    const std::optional<QString> rest = ListValueWithout(key, item);
    // An empty list counts as success without a write. A list that merely lacks the item is still
    // written back.
    return !rest || WriteListValue(key, *rest);
}

std::optional<QString> Settings::ListValueWithout(const QString& key, const QString& item) const
{
    const QString old = ReadLibraryValue(listSection, key, QString());
    if (old.isEmpty())
        return std::nullopt;
    QString result;
    for (const QString& part : old.split(u',')) {
        if (part == item)
            continue;
        // Every match is dropped: "a,b,c,b" without "b" gives "a,c". Removing the sole item gives
        // an empty string, not nullopt, so RemoveListValue still stores it. Empty parts at the
        // front vanish, as result is still empty then.
        result = result.isEmpty() ? part : result + u',' + part;
    }
    return result;
}

bool Settings::WriteListValue(const QString& key, const QString& value) const
{
    return writeLibraryValues({ListValue(key, value)});
}

bool Settings::WriteListValues(const QList<std::pair<QString, QString>>& values) const
{
    QList<ProfileStore::Value> entries;
    entries.reserve(values.size());
    for (const auto& [key, value] : values)
        entries.append(ListValue(key, value));
    return writeLibraryValues(entries);
}

bool Settings::WriteFilePath(int which, const QString& path) const
{
    return writeLibraryValue(u"FilePath"_s, which == 0 ? u"src"_s : u"des"_s, path);
}

bool Settings::WriteFileNameValue(const QString& key, const QString& value) const
{
    return writeLibraryValues({FileNameValue(key, value)});
}

bool Settings::WriteNoDialValue(const QString& key, const QString& value) const
{
    return writeLibraryValues({NoDialValue(key, value)});
}

bool Settings::WriteSysValue(const QString& key, const QString& value) const
{
    return writeLibraryValues({SysValue(key, value)});
}

bool Settings::WritePbxModel(const QString& modelIndex) const
{
    return writeLibraryValues({PbxModelValue(modelIndex)});
}

ProfileStore::Value Settings::ListValue(const QString& key, const QString& value)
{
    return {listSection, key, value};
}

ProfileStore::Value Settings::FileNameValue(const QString& key, const QString& value)
{
    return {u"FileName"_s, key, value};
}

ProfileStore::Value Settings::NoDialValue(const QString& key, const QString& value)
{
    return {u"NoDial"_s, key, value};
}

ProfileStore::Value Settings::SysValue(const QString& key, const QString& value)
{
    return {u"SYS"_s, key, value};
}

ProfileStore::Value Settings::PbxModelValue(const QString& modelIndex)
{
    // ReadGlobalPbxValue reads a section of the same name, but from the global file; this entry
    // goes to the library's.
    return {u"PbxType"_s, u"jx"_s, modelIndex};
}

bool Settings::WriteValues(const QList<ProfileStore::Value>& values) const
{
    return writeLibraryValues(values);
}

bool Settings::writeLibraryValue(const QString& section, const QString& key,
                                 const QString& value) const
{
    return writeLibraryValues({{section, key, value}});
}

bool Settings::writeLibraryValues(const QList<ProfileStore::Value>& values) const
{
    // A write that cannot land in the library's own folder is not made.
    if (!m_installation.hasLibraryFolderName())
        return false;
    const QString& path = librarySettingsPath();
    // Has to come before the write, while the file still holds its old contents.
    keepBeforeFirstChange(path);
    return ProfileStore::shared().write(path, values, libraryFile(m_installation));
}

} // namespace ivr
