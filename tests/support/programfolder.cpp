/*
 * Gives a test a throwaway program folder and resolves relative paths against it. The constructor
 * ends the process when the folder cannot be set up, while writeFile and makeFolder fail just the
 * running test. Their QVERIFY macros return from the helper alone, so the calling test function
 * carries on after such a failure.
 */
#include "support/programfolder.h"

#include "support/installedprogram.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace ivr::test {

TemporaryProgramFolder::TemporaryProgramFolder(ProgramData data)
{
    if (!m_dir.isValid())
        qFatal("cannot create a temporary program folder");
    if (data == ProgramData::None)
        return;
    const QDir installed(QStringLiteral(IVR_PROGRAM_FOLDER));
    // Without QDir::Hidden a hidden folder at the top level is left out, although copyTree takes
    // hidden entries further down.
    for (const QString& folder : installed.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (!copyTree(installed.filePath(folder), filePath(folder)))
            qFatal("cannot copy the installed program folder");
    }
}

QString TemporaryProgramFolder::filePath(const QString& relativePath) const
{
    return m_dir.path() + u'/' + relativePath;
}

Installation TemporaryProgramFolder::installation(const QString& currentLibrary,
                                                  int languageIndex) const
{
    Installation installation;
    installation.programFolder = m_dir.path();
    installation.languageIndex = languageIndex;
    installation.currentLibrary = currentLibrary;
    return installation;
}

void TemporaryProgramFolder::writeFile(const QString& relativePath, const QByteArray& bytes) const
{
    const QString path = filePath(relativePath);
    // Opening a file does not create its folders, so "Lib/config.ini" needs Lib made first.
    QVERIFY2(QDir().mkpath(QFileInfo(path).path()), qPrintable(path));
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray TemporaryProgramFolder::readFile(const QString& relativePath) const
{
    return fileContents(filePath(relativePath));
}

QStringList TemporaryProgramFolder::stagingLeftovers() const
{
    // The names start with a dot, so entryList would omit them without QDir::Hidden.
    return QDir(path()).entryList({QStringLiteral(".import*")}, QDir::AllEntries | QDir::Hidden);
}

void TemporaryProgramFolder::makeFolder(const QString& relativePath) const
{
    QVERIFY2(QDir().mkpath(filePath(relativePath)), qPrintable(relativePath));
}

QByteArray fileContents(const QString& path)
{
    QFile file(path);
    // A missing file and an empty one look the same to the caller; a test that must tell them
    // apart has to check existence itself.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace ivr::test
