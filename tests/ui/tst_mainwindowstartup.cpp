/*
 * Starts a copy of the real program as a process of its own and checks how it ends when the
 * catalogue's current library, D, is not among the listed ones, A and B. The run must finish by
 * itself with exit code 0, and the catalogue must then name A as current.
 */
#include "support/programfolder.h"
#include "tests/core/tst_cataloguefixture.h"

#include <QFile>
#include <QProcess>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace ivr::test {

// Runs the real ivrdesk from a program folder of the test's own: the program folder is the
// folder that holds the executable, wherever it is started from.
class MainWindowStartupTest : public QObject
{
    Q_OBJECT

private slots:
    void aCurrentLibraryOutsideTheListEndsAtOnceAfterStoringTheDefault()
    {
        TemporaryProgramFolder folder;
        const QString executable = folder.filePath(u"ivrdesk"_s);
        QVERIFY(QFile::copy(QStringLiteral(IVR_PROGRAM_FOLDER "/ivrdesk"), executable));
        folder.makeFolder(u"config"_s);
        writeCatalogue(folder.filePath(u"config/kvt.mdb"_s), {{u"A"_s, 1}, {u"B"_s, 0}}, u"D"_s);

        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets the program run without a display.
        environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        program.setProcessEnvironment(environment);
        // The working directory is deliberately not the program folder, so the catalogue has to be
        // found through the executable's place.
        program.setWorkingDirectory(QStringLiteral(IVR_SOURCE_DIR));
        program.start(executable, {});
        QVERIFY2(program.waitForFinished(60000), "the program did not end by itself");
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QCOMPARE(queryCatalogue(folder.filePath(u"config/kvt.mdb"_s),
                                u"select cName from CurrentRecordBase"_s),
                 u"A"_s);
    }
};

} // namespace ivr::test

QTEST_GUILESS_MAIN(ivr::test::MainWindowStartupTest)
#include "tst_mainwindowstartup.moc"
