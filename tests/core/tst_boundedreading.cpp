// Every reader of prompts refuses a file that is no regular file without opening it, and reads
// no more of a long one than its headers: a FIFO, a link to /dev/zero and a 4 GiB sparse prompt,
// for plan, check, call, prompt info, import, diff and the preview's core. Each run is a child
// process under a watchdog that kills it when it hangs.
#include "settings/settings.h"
#include "support/programfolder.h"
#include "support/watchedrun.h"
#include "voiceset/librarypreview.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;
using namespace ivr;
using namespace ivr::test;

namespace {

// Far more than any of these readers takes on a regular prompt of this library.
constexpr int watchdogMs = 60000;
// The readers map a prompt and look at its headers: a reader that reads the file (or the
// device) into memory grows by gigabytes.
constexpr qint64 mostKiB = 100 * 1024;

const QString setPrompt = u"1%%%%G%%.mp3"_s;

// Puts a file of the kind asked for at path, in place of whatever is there.
void plant(const QString& path, const QString& kind)
{
    const QByteArray name = QFile::encodeName(path);
    const QByteArray prompt = fileContents(path);
    QFile::remove(path);
    if (kind == u"FIFO"_s) {
        QCOMPARE(::mkfifo(name.constData(), 0644), 0);
    } else if (kind == u"link to /dev/zero"_s) {
        QCOMPARE(::symlink("/dev/zero", name.constData()), 0);
    } else {
        // The prompt it was, then a hole: 4 GiB that take no room on the disk.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(prompt), prompt.size());
        QVERIFY(file.resize(qint64(4) << 30));
    }
}

} // namespace

class TestBoundedReading : public QObject
{
    Q_OBJECT

private slots:
    void everyReader_data();
    void everyReader();
};

void TestBoundedReading::everyReader_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reader");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("says"); // a part of what it prints; "" when nothing in particular

    const QString fifo = u"FIFO"_s;
    const QString zero = u"link to /dev/zero"_s;
    const QString sparse = u"4 GiB sparse"_s;
    for (const QString& kind : {fifo, zero, sparse}) {
        const bool regular = kind == sparse;
        const auto row = [&](const QString& reader, int exitCode, const QString& says) {
            QTest::addRow("%s, %s", qPrintable(kind), qPrintable(reader))
                << kind << reader << exitCode << says;
        };
        row(u"prompt info"_s, regular ? 0 : 1,
            regular ? u"MPEG\tMPEG-"_s : u"is no regular file"_s);
        // Make refuses each: a prompt that is no regular file, or a set of more than 2 GiB.
        row(u"plan"_s, 1, QString());
        row(u"check"_s, 1, QString());
        // The call goes on with a prompt Make refuses (check says why), but not past a set
        // Make cannot count.
        row(u"call"_s, regular ? 1 : 0, regular ? QString() : u"welcome.mp3"_s);
        // A set holds only files: what is none is no file of it.
        row(u"call a set"_s, 0, regular ? setPrompt : u"Day menu\tnothing"_s);
        row(u"import"_s, regular ? 0 : 1, QString());
        row(u"diff"_s, 1, QString());
        row(u"preview"_s, 0, QString());
    }
}

void TestBoundedReading::everyReader()
{
    QFETCH(QString, kind);
    QFETCH(QString, reader);
    QFETCH(int, exitCode);
    QFETCH(QString, says);

    const TemporaryProgramFolder program(ProgramData::Installed);
    const QString set = program.filePath(u"from-exchange"_s);
    const QString prompt = program.filePath(u"Default/src/welcome.mp3"_s);
    const bool readsSet = reader == u"call a set"_s || reader == u"import"_s || reader == u"diff"_s;
    if (readsSet) {
        // Made whole first; the set as it came back from an exchange holds the odd file.
        QCOMPARE(
            runCliWatched(program.path(), {u"make"_s, u"--library"_s, u"Default"_s}, watchdogMs)
                .exitCode,
            0);
        QVERIFY(QDir().rename(program.filePath(u"Default/RAZUDUZU"_s), set));
        plant(set + u'/' + setPrompt, kind);
    } else {
        plant(prompt, kind);
    }

    WatchedRun run;
    if (reader == u"preview"_s) {
        const Installation installation = program.installation(u"Default"_s);
        run = runWatched(
            [&] {
                const Settings settings(installation);
                return previewOpenedLibrary(settings, 0).report.rows.isEmpty() ? 1 : 0;
            },
            watchdogMs);
    } else {
        QStringList arguments;
        if (reader == u"prompt info"_s)
            arguments = {u"prompt"_s, u"info"_s, prompt};
        else if (reader == u"plan"_s || reader == u"check"_s)
            arguments = {reader, u"--library"_s, u"Default"_s};
        else if (reader == u"call"_s)
            arguments = {u"call"_s, u"--library"_s, u"Default"_s, u"2"_s};
        else if (reader == u"call a set"_s)
            arguments = {u"call"_s, u"--set"_s, set, u"2"_s};
        else if (reader == u"import"_s)
            arguments = {u"import"_s, set, u"--library"_s, u"Copy"_s};
        else
            arguments = {u"diff"_s, set, u"--library"_s, u"Default"_s};
        run = runCliWatched(program.path(), arguments, watchdogMs);
    }
    QVERIFY2(run.ended, "the watchdog killed it");
    QVERIFY2(run.peakKiB < mostKiB, qPrintable(u"%1 KiB"_s.arg(run.peakKiB)));
    QVERIFY2(run.exitCode == exitCode,
             qPrintable(u"exit %1\n%2\n%3"_s.arg(run.exitCode).arg(run.out, run.err)));
    QVERIFY2(run.out.contains(says), qPrintable(run.out));
}

QTEST_GUILESS_MAIN(TestBoundedReading)
#include "tst_boundedreading.moc"
