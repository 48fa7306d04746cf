#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace ivr::test {

// What one run of the built ivrdesk-cli gave: its exit code (-1 when it crashed or did not end
// within a minute) and its output, decoded as UTF-8.
struct CliResult
{
    int exitCode = -1;
    QString out;
    QString err;

    QStringList outLines() const { return out.split(u'\n', Qt::SkipEmptyParts); }
};

// The test's own environment with a UTF-8 locale, so arguments and output travel as UTF-8.
QProcessEnvironment cliEnvironment();

CliResult runCli(const QStringList& arguments,
                 const QProcessEnvironment& environment = cliEnvironment(),
                 const QString& workingFolder = QString());

// The same with another copy of ivrdesk-cli, one placed in a program folder of the test's own.
CliResult runCliCopy(const QString& executable, const QStringList& arguments,
                     const QProcessEnvironment& environment = cliEnvironment());

// The same with "--home home" in front of the arguments.
CliResult runCliAt(const QString& home, const QStringList& arguments);

// Starts ivrdesk-cli with "--home home" and the arguments and kills it (SIGKILL) after
// killAfterMs milliseconds unless it ended before. True when it was killed while running.
bool killCliAt(const QString& home, const QStringList& arguments, int killAfterMs);

// The same with another copy of ivrdesk-cli and the environment given, without --home.
bool killCliCopy(const QString& executable, const QStringList& arguments,
                 const QProcessEnvironment& environment, int killAfterMs);

} // namespace ivr::test
