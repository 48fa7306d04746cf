/*
 * Runs the command line program as a child process and either collects its result or kills it
 * midway. The runCli functions end in run, which waits for the exit and reads both outputs; the
 * killCli ones end in killCliCopy, which reports just whether the kill took place.
 */
#include "support/clirun.h"

#include <QProcess>

using namespace Qt::Literals::StringLiterals;

namespace ivr::test {

QProcessEnvironment cliEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"LC_ALL"_s, u"C.UTF-8"_s);
    return environment;
}

namespace {

CliResult run(const QString& executable, const QStringList& arguments,
              const QProcessEnvironment& environment, const QString& workingFolder)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(workingFolder);
    process.start(executable, arguments);
    // A program that cannot be started also ends up here, giving exit code -1 and no output. After
    // a timeout, the QProcess destructor kills the child.
    if (!process.waitForFinished(60000))
        return {};
    // After a crash the exit code is -1, but what the program had printed is still returned.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

} // namespace

CliResult runCli(const QStringList& arguments, const QProcessEnvironment& environment,
                 const QString& workingFolder)
{
    return run(QStringLiteral(IVR_CLI_EXECUTABLE), arguments, environment, workingFolder);
}

CliResult runCliCopy(const QString& executable, const QStringList& arguments,
                     const QProcessEnvironment& environment)
{
    return run(executable, arguments, environment, QString());
}

bool killCliAt(const QString& home, const QStringList& arguments, int killAfterMs)
{
    return killCliCopy(QStringLiteral(IVR_CLI_EXECUTABLE),
                       QStringList{u"--home"_s, home} + arguments, cliEnvironment(), killAfterMs);
}

bool killCliCopy(const QString& executable, const QStringList& arguments,
                 const QProcessEnvironment& environment, int killAfterMs)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(executable, arguments);
    // Waiting for the start first makes killAfterMs count from a running process. False therefore
    // means either that it did not start or that it ended in time.
    if (!process.waitForStarted(60000))
        return false;
    if (process.waitForFinished(killAfterMs))
        return false;
    process.kill();
    // Waits for the killed process to be gone, so that it no longer changes files when the caller
    // looks at them.
    process.waitForFinished(60000);
    return true;
}

CliResult runCliAt(const QString& home, const QStringList& arguments)
{
    return runCli(QStringList{u"--home"_s, home} + arguments);
}

} // namespace ivr::test
