#pragma once

#include "settings/codepage.h"

#include <QString>
#include <QStringView>

namespace ivr {

// The process-wide values that every window and operation works with: where the program
// folder is, the user-interface language, and the current and default voice libraries.
// Paths are built below programFolder with the platform's separator.
struct Installation
{
    QString programFolder; // without a trailing separator
    int languageIndex = 0; // 0 English, 1 Simplified Chinese, 2 Traditional Chinese
    QString currentLibrary;
    QString defaultLibrary;

    CodePage codePage() const;
    QString pathBelow(const QString& relativePath) const;

    QString globalSettingsPath() const;         // config/config.ini
    QString templatePath(int modelIndex) const; // config/<n>/config.ini
    QString languageFilePath() const;           // config/english.lng, chinese.lng, big5.lng
    QString cataloguePath() const;              // config/kvt.mdb
    QString toneFolder() const;                 // tone
    QString ogmSourceFolder() const;            // ogm/src
    QString ogmOutputFolder() const;            // ogm/RAZUDUZU
    QString libraryFolder(const QString& name) const;
    // Whether currentLibrary names one folder directly below the program folder (not empty,
    // not "." or "..", no separator), so that its settings file cannot lie anywhere else.
    bool hasLibraryFolderName() const;
    QString librarySettingsPath() const; // <currentLibrary>/config.ini
};

} // namespace ivr
