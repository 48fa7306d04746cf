/*
 * Derives the code page and the file and folder paths of an installation from its folder, language
 * index and library name. The paths are plain text joined by pathBelow; nothing here looks at the
 * disk.
 */
#include "settings/installation.h"

#include "settings/language.h"

using namespace Qt::Literals::StringLiterals;

namespace ivr {

CodePage Installation::codePage() const
{
    return codePageForLanguage(languageIndex);
}

QString Installation::pathBelow(const QString& relativePath) const
{
    // Nothing is checked or normalised: "/opt/ivr" and "tone" give "/opt/ivr/tone", and a ".." in
    // relativePath stays in the result.
    return programFolder + u'/' + relativePath;
}

QString Installation::globalSettingsPath() const
{
    return pathBelow(u"config/config.ini"_s);
}

QString Installation::templatePath(int modelIndex) const
{
    return pathBelow(u"config/%1/config.ini"_s.arg(modelIndex));
}

QString Installation::languageFilePath() const
{
    return pathBelow(u"config/"_s + languageFileName(languageIndex));
}

QString Installation::cataloguePath() const
{
    return pathBelow(u"config/kvt.mdb"_s);
}

QString Installation::toneFolder() const
{
    return pathBelow(u"tone"_s);
}

QString Installation::ogmSourceFolder() const
{
    return pathBelow(u"ogm/src"_s);
}

QString Installation::ogmOutputFolder() const
{
    return pathBelow(u"ogm/RAZUDUZU"_s);
}

QString Installation::libraryFolder(const QString& name) const
{
    return pathBelow(name);
}

bool Installation::hasLibraryFolderName() const
{
    // Both separators are refused on every platform. librarySettingsPath does not ask this itself,
    // so the test belongs before its result is used.
    return !currentLibrary.isEmpty() && currentLibrary != u"."_s && currentLibrary != u".."_s &&
           !currentLibrary.contains(u'/') && !currentLibrary.contains(u'\\');
}

QString Installation::librarySettingsPath() const
{
    return libraryFolder(currentLibrary) + u"/config.ini"_s;
}

} // namespace ivr
