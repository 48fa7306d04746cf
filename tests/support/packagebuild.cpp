/*
 * Runs child programs to their end and uses that to let CPack build a package. runProcess folds a
 * crash, a timeout and a failed start into exit code -1, so buildPackage needs one comparison with
 * 0 to catch these and cpack's own errors.
 */
#include "support/packagebuild.h"

#include <QDir>
#include <QProcess>
#include <QtDebug>

using namespace Qt::Literals::StringLiterals;

namespace ivr::test {

ProcessResult runProcess(const QString& program, const QStringList& arguments,
                         const QProcessEnvironment& environment, const QString& workingFolder,
                         int timeoutMs)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(workingFolder);
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return {-1, QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError()) + process.errorString()};
    }
    // exitCode() means something after a normal exit only, so a crash is reported as -1.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

QString buildPackage(const QString& generator, const QString& outFolder)
{
    const ProcessResult result =
        runProcess(QStringLiteral(IVR_CPACK_COMMAND),
                   {u"-G"_s, generator, u"-B"_s, outFolder, u"--config"_s,
                    QStringLiteral(IVR_BUILD_FOLDER) + u"/CPackConfig.cmake"_s},
                   QProcessEnvironment::systemEnvironment(), QStringLiteral(IVR_BUILD_FOLDER));
    if (result.exitCode != 0) {
        qWarning().noquote() << "cpack failed:" << result.out << result.err;
        return QString();
    }
    // Every generator other than "DEB" is expected to give a .tar.gz; a new package format needs
    // its own pattern here.
    const QString pattern = generator == u"DEB"_s ? u"*.deb"_s : u"*.tar.gz"_s;
    const QStringList packages = QDir(outFolder).entryList({pattern}, QDir::Files);
    // outFolder should hold no earlier package of this kind: an old .deb of another name makes the
    // count 2 and the result empty.
    if (packages.size() != 1) {
        qWarning().noquote() << "cpack made" << packages << "in" << outFolder;
        return QString();
    }
    return outFolder + u'/' + packages.first();
}

} // namespace ivr::test
