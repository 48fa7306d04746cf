#pragma once

#include "settings/installation.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace ivr::test {

// A program folder of its own for one test, removed with the object.
//
//   TemporaryProgramFolder folder;                       // empty
//   TemporaryProgramFolder folder(ProgramData::Installed); // copy of the installed data tree
//   folder.writeFile(u"Lib/config.ini"_s, "[SYS]\r\nHoldTime=10\r\n");
//   Settings settings(folder.installation(u"Lib"_s));
//
// Installed data is copied from the build's program folder (its sub-folders only, not the
// executables), so tests may change it freely.
enum class ProgramData
{
    None,
    Installed
};

class TemporaryProgramFolder
{
public:
    explicit TemporaryProgramFolder(ProgramData data = ProgramData::None);

    QString path() const { return m_dir.path(); }
    QString filePath(const QString& relativePath) const;

    // An Installation on this folder; languageIndex 0 unless given.
    Installation installation(const QString& currentLibrary = QString(),
                              int languageIndex = 0) const;

    // Creates the parent folders as needed; fails the test (QVERIFY) when it cannot.
    void writeFile(const QString& relativePath, const QByteArray& bytes) const;
    QByteArray readFile(const QString& relativePath) const;
    // What imports left of their hidden staging folders in the program folder.
    QStringList stagingLeftovers() const;
    void makeFolder(const QString& relativePath) const;

private:
    QTemporaryDir m_dir;
};

// The whole content of a file, or an empty array when it cannot be read.
QByteArray fileContents(const QString& path);

} // namespace ivr::test
