// How many system calls an import of a voice file set makes for each file of the set: a copy
// needs about five, and an import that looks a name up again and again is slow on a fast disk
// however little it reads.

#include "support/clirun.h"
#include "support/programfolder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using ivr::test::ProgramData;
using ivr::test::runCliAt;
using ivr::test::TemporaryProgramFolder;

namespace {

struct Counted
{
    qint64 calls = -1;
    qint64 files = 0;
};

// A library of nodes menus under root 1 (a root of model 0's template, so that its set imports
// whole), ten keys a menu breadth first, each menu with a prompt of its own.
void writeLibraryOfPrompts(const TemporaryProgramFolder& program, const QString& library, int nodes)
{
    QStringList pending = {u"1"_s};
    QByteArray tree;
    int count = 1;
    for (qsizetype head = 0; count < nodes; ++head) {
        QStringList children;
        for (int digit = 0; digit < 10 && count < nodes; ++digit, ++count) {
            pending << pending[head] + QString::number(digit);
            children << QString::number(digit);
        }
        tree += (pending[head] + u'=' + children.join(u',') + u"\r\n"_s).toUtf8();
    }
    QByteArray names;
    for (const QString& key : std::as_const(pending)) {
        names += (key + u'=' + key + u".mp3\r\n"_s + key + u"_c0=B\r\n"_s).toUtf8();
        // Prompts of different lengths, none empty: every file of the set is a copy.
        program.writeFile(library + u"/src/"_s + key + u".mp3"_s,
                          QByteArray(1000 + int(qHash(key) % 5000), char('a' + key.size())));
    }
    program.writeFile(library + u"/config.ini"_s,
                      "[FilePath]\r\nsrc=" + program.filePath(library + u"/src"_s).toUtf8() +
                          "\r\ndes=" + program.filePath(library + u"/RAZUDUZU"_s).toUtf8() +
                          "\r\n[ListView]\r\nroot=1\r\nclass1=0\r\nlayer1=4\r\n" + tree +
                          "[FileName]\r\n" + names);
}

// The set Make writes of library, copied to a folder the import reads.
QString madeSet(const TemporaryProgramFolder& program, const QString& library,
                const QString& folderName)
{
    if (runCliAt(program.path(), {u"make"_s, u"--library"_s, library}).exitCode != 0)
        return QString();
    const QString folder = program.filePath(folderName);
    QDir().mkpath(folder);
    const QString made = program.filePath(library + u"/RAZUDUZU"_s);
    for (const QFileInfo& entry : QDir(made).entryInfoList(QDir::Files))
        QFile::copy(entry.filePath(), folder + u'/' + entry.fileName());
    return folder;
}

// Every system call of one import of folder, by all its threads, as strace counts them.
Counted importCounted(const TemporaryProgramFolder& program, const QString& folder,
                      const QString& name)
{
    Counted counted;
    counted.files = QDir(folder).entryList(QDir::Files).size();
    const QTemporaryDir logFolder;
    const QString log = logFolder.filePath(u"calls"_s);
    QProcess process;
    process.setProcessEnvironment(ivr::test::cliEnvironment());
    process.start(u"strace"_s,
                  {u"-f"_s, u"-c"_s, u"-o"_s, log, QStringLiteral(IVR_CLI_EXECUTABLE), u"--home"_s,
                   program.path(), u"import"_s, folder, u"--library"_s, name});
    if (!process.waitForFinished(120000) || process.exitCode() != 0) {
        qWarning("%s", process.readAllStandardError().constData());
        return counted;
    }
    // The last line: "100.00 seconds usecs/call calls errors total".
    const QStringList lines =
        QString::fromUtf8(ivr::test::fileContents(log)).split(u'\n', Qt::SkipEmptyParts);
    const QRegularExpression total(
        u"^\\s*[\\d.]+\\s+[\\d.]+\\s+\\d+\\s+(\\d+)\\s+(\\d+\\s+)?total$"_s);
    for (const QString& line : lines) {
        if (const auto match = total.match(line); match.hasMatch())
            counted.calls = match.captured(1).toLongLong();
    }
    return counted;
}

} // namespace

class TestImportSystemCalls : public QObject
{
    Q_OBJECT

private slots:
    void anImportMakesAHandfulOfCallsPerFile();
};

void TestImportSystemCalls::anImportMakesAHandfulOfCallsPerFile()
{
    QVERIFY2(!QStandardPaths::findExecutable(u"strace"_s).isEmpty(),
             "strace is missing: scripts/setup installs it");
    const TemporaryProgramFolder program(ProgramData::Installed);
    // Two sets of one shape, the second two hundred prompts larger: what the program does once
    // (start, catalogue, templates) is the same for both, so the difference is what the files
    // cost.
    writeLibraryOfPrompts(program, u"Default"_s, 20);
    const QString small = madeSet(program, u"Default"_s, u"small"_s);
    QVERIFY(!small.isEmpty());
    writeLibraryOfPrompts(program, u"Default"_s, 240);
    const QString large = madeSet(program, u"Default"_s, u"large"_s);
    QVERIFY(!large.isEmpty());

    const Counted few = importCounted(program, small, u"Few"_s);
    const Counted many = importCounted(program, large, u"Many"_s);
    QVERIFY(few.calls > 0 && many.calls > 0);
    QVERIFY2(many.files - few.files >= 200, qPrintable(u"%1 files"_s.arg(many.files)));
    const double perFile = double(many.calls - few.calls) / double(many.files - few.files);
    qInfo("%lld calls for %lld files, %lld calls for %lld files: %.1f a file", few.calls, few.files,
          many.calls, many.files, perFile);
    QVERIFY2(perFile <= 15.0, qPrintable(u"%1 system calls a file"_s.arg(perFile, 0, 'f', 1)));
}

QTEST_GUILESS_MAIN(TestImportSystemCalls)
#include "tst_importsystemcalls.moc"
