// The settings file of a library imported from a voice file set: its bytes, and how often the
// import replaces it.

#include "support/clirun.h"
#include "support/generatedmenus.h"
#include "support/programfolder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using ivr::test::ProgramData;
using ivr::test::runCliAt;
using ivr::test::TemporaryProgramFolder;
using ivr::test::withGeneratedDayMenu;

namespace {

QByteArray expectedSettings(const QString& name)
{
    QFile file(QStringLiteral(IVR_TEST_DATA_DIR) + u"/importedsettings/"_s + name);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

} // namespace

class TestImportSettingsWrite : public QObject
{
    Q_OBJECT

private slots:
    void importedSettingsAreWrittenOnceWithTheSameBytes_data();
    void importedSettingsAreWrittenOnceWithTheSameBytes();
};

void TestImportSettingsWrite::importedSettingsAreWrittenOnceWithTheSameBytes_data()
{
    QTest::addColumn<QString>("library");
    QTest::addColumn<QString>("set");
    QTest::addColumn<bool>("generated");
    QTest::addColumn<QString>("expected");

    // The expected files are what the import made when it wrote each value on its own.
    QTest::newRow("menu tree") << u"Default"_s << u"Default/RAZUDUZU"_s << false
                               << u"default.ini"_s;
    QTest::newRow("multi-segment")
        << u"MultiSegment"_s << u"ogm/RAZUDUZU"_s << false << u"multisegment.ini"_s;
    QTest::newRow("330 menus") << u"Default"_s << u"Default/RAZUDUZU"_s << true
                               << u"generated330.ini"_s;
}

void TestImportSettingsWrite::importedSettingsAreWrittenOnceWithTheSameBytes()
{
    QFETCH(QString, library);
    QFETCH(QString, set);
    QFETCH(bool, generated);
    QFETCH(QString, expected);

    const TemporaryProgramFolder program(ProgramData::Installed);
    if (generated) {
        const QString settings = library + u"/config.ini"_s;
        program.writeFile(settings, withGeneratedDayMenu(program.readFile(settings)));
    }
    QCOMPARE(runCliAt(program.path(), {u"make"_s, u"--library"_s, library}).exitCode, 0);
    const QString folder = program.filePath(u"from-exchange"_s);
    QVERIFY(QDir().mkpath(folder));
    for (const QFileInfo& entry : QDir(program.filePath(set)).entryInfoList(QDir::Files))
        QVERIFY(QFile::copy(entry.filePath(), folder + u'/' + entry.fileName()));

    const QTemporaryDir logFolder;
    QVERIFY(logFolder.isValid());
    const QString log = logFolder.filePath(u"renames"_s);
    QProcessEnvironment environment = ivr::test::cliEnvironment();
    environment.insert(u"LD_PRELOAD"_s, QStringLiteral(IVR_RENAME_LOG_LIBRARY));
    environment.insert(u"IVR_RENAME_LOG"_s, log);
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(IVR_CLI_EXECUTABLE),
                  {u"--home"_s, program.path(), u"import"_s, folder, u"--library"_s, u"Copy"_s});
    QVERIFY(process.waitForFinished(120000));
    QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());

    const QByteArray want = expectedSettings(expected);
    QVERIFY(!want.isEmpty());
    QCOMPARE(program.readFile(u"Copy/config.ini"_s), want);

    // The new library's settings file is replaced twice, whatever the number of its values: once
    // when the copied template is given its code page, once with every value of the set. The
    // library folder itself is renamed into place once.
    const QStringList renamed =
        QString::fromUtf8(ivr::test::fileContents(log)).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(renamed.filter(u"/config.ini"_s).size(), 2);
    QCOMPARE(renamed.filter(QRegularExpression(u"/Copy$"_s)).size(), 1);
}

QTEST_GUILESS_MAIN(TestImportSettingsWrite)
#include "tst_importsettingswrite.moc"
