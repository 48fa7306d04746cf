#pragma once

#include "settings/installation.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace ivr::bench {

// A program folder of its own with an English language file and one menu-tree library "lib"
// whose class-0 roots are filled breadth first with ten keys per node until it holds the asked
// number of nodes (keys of up to five characters for 5,000 nodes, as deep templates have).
class GeneratedLibrary
{
public:
    GeneratedLibrary(int rootCount, int nodeCount);

    const Installation& installation() const { return m_installation; }
    QString settingsPath() const { return m_installation.librarySettingsPath(); }
    const QByteArray& settingsBytes() const { return m_settings; }

    // Writes the settings file afresh: it is then a file changed just now.
    void rewrite() const;
    // Dates the settings file back, as a library that has been sitting a while.
    void age() const;

private:
    QTemporaryDir m_dir;
    Installation m_installation;
    QByteArray m_settings;
};

} // namespace ivr::bench
