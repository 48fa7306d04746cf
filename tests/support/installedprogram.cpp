/*
 * Lays out a temporary tree shaped like an installed package by copying from the build. The
 * constructor places the executable first and the data second. The path methods all derive from
 * the one temporary folder, so deliver() later replaces exactly the folder the constructor filled.
 * Failures end the process through qFatal, except in copyTree, which reports them to its caller.
 */
#include "support/installedprogram.h"

#include "support/clirun.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace ivr::test {

bool copyTree(const QString& from, const QString& to)
{
    if (!QDir().mkpath(to))
        return false;
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        // With from "/a" and to "/b", the entry "/a/x/y.ini" goes to "/b/x/y.ini".
        const QString target = to + u'/' + QDir(from).relativeFilePath(info.filePath());
        // QFile::copy refuses to overwrite, so a file already present at the target makes the
        // whole copy return false.
        const bool copied =
            info.isDir() ? QDir().mkpath(target) : QFile::copy(info.filePath(), target);
        if (!copied)
            return false;
    }
    return true;
}

void copyDeliveredData(const QString& to)
{
    const QDir built(QStringLiteral(IVR_PROGRAM_FOLDER));
    for (const QString& folder :
         {u"config"_s, u"tone"_s, u"Default"_s, u"MultiSegment"_s, u"ogm"_s}) {
        if (!copyTree(built.filePath(folder), to + u'/' + folder))
            qFatal("cannot copy the delivered data");
    }
}

InstalledProgram::InstalledProgram()
{
    if (!m_dir.isValid() || !QDir().mkpath(QFileInfo(cli()).path()) ||
        !QFile::copy(QStringLiteral(IVR_CLI_EXECUTABLE), cli()) ||
        !QDir().mkpath(m_dir.filePath(u"home"_s)))
        qFatal("cannot lay out an installed program");
    copyDeliveredData(deliveredFolder());
}

QString InstalledProgram::cli() const
{
    return m_dir.filePath(u"usr/lib/ivrdesk/ivrdesk-cli"_s);
}

QString InstalledProgram::deliveredFolder() const
{
    return m_dir.filePath(u"usr/share/ivrdesk"_s);
}

QString InstalledProgram::dataHome() const
{
    return m_dir.filePath(u"data"_s);
}

QString InstalledProgram::userFolder() const
{
    return dataHome() + u"/ivrdesk"_s;
}

QProcessEnvironment InstalledProgram::environment() const
{
    QProcessEnvironment environment = cliEnvironment();
    environment.insert(u"HOME"_s, m_dir.filePath(u"home"_s));
    environment.insert(u"XDG_DATA_HOME"_s, dataHome());
    return environment;
}

void InstalledProgram::deliver(const QString& folder) const
{
    // The old tree goes first: copyTree cannot overwrite, and files the new data lacks would stay
    // behind. So folder must not lie inside deliveredFolder().
    if (!QDir(deliveredFolder()).removeRecursively() || !copyTree(folder, deliveredFolder()))
        qFatal("cannot deliver new data");
}

} // namespace ivr::test
