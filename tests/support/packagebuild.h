#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace ivr::test {

// What one run of a program gave: its exit code (-1 when it crashed, could not start or did not
// end in time) and its output, decoded as UTF-8.
struct ProcessResult
{
    int exitCode = -1;
    QString out;
    QString err;
};

ProcessResult
runProcess(const QString& program, const QStringList& arguments,
           const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(),
           const QString& workingFolder = QString(), int timeoutMs = 600000);

// Makes the build's package of that CPack generator ("DEB", "TGZ") in outFolder, as
// `cpack -G generator` in the build folder does, and returns its path; "" (and the test fails
// through QVERIFY in the caller's check of the path) when cpack failed, with its output logged.
QString buildPackage(const QString& generator, const QString& outFolder);

} // namespace ivr::test
