// The settings file of a library imported from a voice file set: its bytes, and how often the
// import replaces it.

#include "support/clirun.h"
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

namespace {

// Day menu of the Default library grown to 1 + 10 + 100 menus with prompts and 200 transfers
// below them: the set of a busy exchange.
QByteArray withGeneratedDayMenu(const QByteArray& settings)
{
    const QByteArray newline = settings.contains("\r\n") ? "\r\n" : "\n";
    const QByteArray digits = "1234567890";
    QList<QByteArray> lists{"1=1,2,3,4,5,6,7,8,9,0"};
    QList<QByteArray> values{"1=welcome.mp3", "1_c0=G", "1_NoDial=1"};
    for (const char a : digits) {
        const QByteArray menu = "1" + QByteArray(1, a);
        lists << menu + "=1,2,3,4,5,6,7,8,9,0";
        values << menu + "=sales.mp3" << menu + "_c0=G";
        for (const char b : digits) {
            const QByteArray below = menu + b;
            lists << below + "=1,2";
            values << below + "=support.mp3" << below + "_c0=G";
            for (const char c : QByteArray("12"))
                values << below + c + "_c0=E" << below + c + "_c1=0" << below + c + "_c2=0";
        }
    }
    QList<QByteArray> lines;
    QByteArray section;
    for (const QByteArray& line : settings.split('\n')) {
        const QByteArray text = line.endsWith('\r') ? line.chopped(1) : line;
        if (text.startsWith('['))
            section = text;
        if (section == "[ListView]" && text.startsWith("1=")) {
            lines << lists;
            continue;
        }
        const bool replaced = (section == "[ListView]" && text.startsWith("12=")) ||
                              (section == "[FileName]" && text.startsWith('1')) ||
                              (section == "[NoDial]" && text.startsWith("12_"));
        if (replaced)
            continue;
        lines << text;
        if (text == "[FileName]")
            lines << values;
    }
    return lines.join(newline);
}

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
