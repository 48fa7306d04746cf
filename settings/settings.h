#pragma once

#include "settings/installation.h"
#include "settings/profilestore.h"

#include <QList>
#include <QString>
#include <optional>
#include <utility>

namespace ivr {

// The access operations through which everything reads and writes the global settings file
// and the current library's settings file. Which library file is used is decided at each call
// by installation.currentLibrary. A write returns whether the file holds the value now: false
// when the store refused it (a character the code page lacks) or could not write the file.
class Settings
{
public:
    explicit Settings(const Installation& installation) : m_installation(installation) {}

    QString ReadGlobalPbxValue(const QString& key, const QString& defaultValue) const;
    QString ReadLibraryValue(const QString& section, const QString& key,
                             const QString& defaultValue) const;

    bool AddListValue(const QString& key, const QString& item) const;
    bool RemoveListValue(const QString& key, const QString& item) const;
    // Plain write of a [ListView] value.
    bool WriteListValue(const QString& key, const QString& value) const;
    // Several [ListView] values (key, value) in one write of the file: all of them or none.
    bool WriteListValues(const QList<std::pair<QString, QString>>& values) const;
    // The stored list without item, or nothing when the list is empty (there is nothing to
    // remove it from).
    std::optional<QString> ListValueWithout(const QString& key, const QString& item) const;

    bool WriteFilePath(int which, const QString& path) const; // 0: src, otherwise des
    bool WriteFileNameValue(const QString& key, const QString& value) const;
    bool WriteNoDialValue(const QString& key, const QString& value) const;
    bool WriteSysValue(const QString& key, const QString& value) const;
    bool WritePbxModel(const QString& modelIndex) const;

    // The values the writes above store, gathered to be written together by WriteValues.
    static ProfileStore::Value ListValue(const QString& key, const QString& value);
    static ProfileStore::Value FileNameValue(const QString& key, const QString& value);
    static ProfileStore::Value NoDialValue(const QString& key, const QString& value);
    static ProfileStore::Value SysValue(const QString& key, const QString& value);
    static ProfileStore::Value PbxModelValue(const QString& modelIndex);
    // Several values in one write of the library file, in order, the same bytes as writing them
    // one after the other: all of them or none.
    bool WriteValues(const QList<ProfileStore::Value>& values) const;

    // The code page the library settings file is read and written in.
    CodePage libraryCodePage() const;

    const Installation& installation() const { return m_installation; }

private:
    bool writeLibraryValue(const QString& section, const QString& key, const QString& value) const;
    bool writeLibraryValues(const QList<ProfileStore::Value>& values) const;
    // The current library's settings file, "" for a library name that is no plain folder name;
    // built again only when the program folder or the library has changed since the last call.
    const QString& librarySettingsPath() const;

    const Installation& m_installation;
    mutable QString m_pathProgramFolder;
    mutable QString m_pathLibrary;
    mutable QString m_librarySettingsPath;
};

} // namespace ivr
