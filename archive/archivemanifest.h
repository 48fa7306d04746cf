#pragma once

#include "settings/codepage.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace ivr {

// What a library archive says about the library inside: manifest.json, UTF-8 JSON.
struct ArchiveManifest
{
    // 2: the archive may list what Make of its library wrote, which version 1 refuses as no
    // part of a library.
    static constexpr int formatVersion = 2;

    QString libraryName;
    int libraryType = 0;
    int modelIndex = 0;
    QString modelName;
    CodePage codePage = CodePage::Western;
    QString programVersion;
    QDateTime exported; // UTC

    QByteArray toJson() const;
    // Throws Error saying what is missing or wrong.
    static ArchiveManifest fromJson(const QByteArray& json);
};

} // namespace ivr
