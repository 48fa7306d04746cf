#pragma once

#include "settings/installation.h"

#include <QString>

namespace ivr {

// The access operations through which everything reads and writes the global settings file
// and the current library's settings file. Which library file is used is decided at each call
// by installation.currentLibrary. Writes report nothing: one whose folder is missing is lost.
class Settings
{
public:
    explicit Settings(const Installation& installation) : m_installation(installation) {}

    QString ReadGlobalPbxValue(const QString& key, const QString& defaultValue) const;
    QString ReadLibraryValue(const QString& section, const QString& key,
                             const QString& defaultValue) const;

    void AddListValue(const QString& key, const QString& item) const;
    void RemoveListValue(const QString& key, const QString& item) const;
    // Plain write of a [ListView] value; clearing a subtree's lists uses it.
    void WriteListValue(const QString& key, const QString& value) const;

    void WriteFilePath(int which, const QString& path) const; // 0: src, otherwise des
    void WriteFileNameValue(const QString& key, const QString& value) const;
    void WriteNoDialValue(const QString& key, const QString& value) const;
    void WriteSysValue(const QString& key, const QString& value) const;
    void WritePbxModel(const QString& modelIndex) const;

    const Installation& installation() const { return m_installation; }

private:
    void writeLibraryValue(const QString& section, const QString& key, const QString& value) const;

    const Installation& m_installation;
};

} // namespace ivr
