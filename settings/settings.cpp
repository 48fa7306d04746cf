#include "settings/settings.h"

#include "settings/profilestore.h"

using namespace Qt::Literals::StringLiterals;

namespace ivr {

namespace {

const QString listSection = u"ListView"_s;

} // namespace

QString Settings::ReadGlobalPbxValue(const QString& key, const QString& defaultValue) const
{
    return ProfileStore::shared().read(m_installation.globalSettingsPath(), u"PbxType", key,
                                       defaultValue, m_installation.codePage());
}

QString Settings::ReadLibraryValue(const QString& section, const QString& key,
                                   const QString& defaultValue) const
{
    // A library name that is no plain folder name reads like a library without a file.
    const QString path =
        m_installation.hasLibraryFolderName() ? m_installation.librarySettingsPath() : QString();
    return ProfileStore::shared().read(path, section, key, defaultValue, m_installation.codePage());
}

void Settings::AddListValue(const QString& key, const QString& item) const
{
    const QString old = ReadLibraryValue(listSection, key, QString());
    WriteListValue(key, old.isEmpty() ? item : old + u',' + item);
}

void Settings::RemoveListValue(const QString& key, const QString& item) const
{
    const QString old = ReadLibraryValue(listSection, key, QString());
    if (old.isEmpty())
        return;
    QString result;
    for (const QString& part : old.split(u',')) {
        if (part == item)
            continue;
        result = result.isEmpty() ? part : result + u',' + part;
    }
    WriteListValue(key, result);
}

void Settings::WriteListValue(const QString& key, const QString& value) const
{
    writeLibraryValue(listSection, key, value);
}

void Settings::WriteFilePath(int which, const QString& path) const
{
    writeLibraryValue(u"FilePath"_s, which == 0 ? u"src"_s : u"des"_s, path);
}

void Settings::WriteFileNameValue(const QString& key, const QString& value) const
{
    writeLibraryValue(u"FileName"_s, key, value);
}

void Settings::WriteNoDialValue(const QString& key, const QString& value) const
{
    writeLibraryValue(u"NoDial"_s, key, value);
}

void Settings::WriteSysValue(const QString& key, const QString& value) const
{
    writeLibraryValue(u"SYS"_s, key, value);
}

void Settings::WritePbxModel(const QString& modelIndex) const
{
    writeLibraryValue(u"PbxType"_s, u"jx"_s, modelIndex);
}

void Settings::writeLibraryValue(const QString& section, const QString& key,
                                 const QString& value) const
{
    // Writes report nothing; one that cannot land in the library's own folder is dropped.
    if (!m_installation.hasLibraryFolderName())
        return;
    ProfileStore::shared().write(m_installation.librarySettingsPath(), section, key, value,
                                 m_installation.codePage());
}

} // namespace ivr
