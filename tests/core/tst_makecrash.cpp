// ivrdesk-cli make killed with SIGKILL at random moments, over and over: the output folder holds
// the old voice file set or the new one, byte for byte, and the next Make cleans up after it.

#include "files/stagedfolder.h"
#include "support/programfolder.h"
#include "support/treedigest.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>
#include <QThread>

using namespace Qt::Literals::StringLiterals;
using namespace ivr;
using ivr::test::ProgramData;
using ivr::test::TemporaryProgramFolder;
using ivr::test::treeDigest;

namespace {

// Enough small files that a good share of every run is spent writing them.
constexpr int menuCount = 100;

// The delivered Default library as two versions that differ in every file: other prompts, other
// operations, other system values. Root A has the children A0 to A9, each of them ten more.
QByteArray settingsOf(char version)
{
    QByteArray ini = "[PbxType]\r\njx=0\r\n[SYS]\r\nHoldTime=";
    ini += version == 'a' ? "10" : "12";
    ini += "\r\n[ListView]\r\nroot=A\r\nclassA=0\r\nA=";
    for (int i = 0; i < 10; ++i)
        ini += QByteArray::number(i) + (i < 9 ? "," : "\r\n");
    for (int i = 0; i < 10; ++i) {
        ini += "A" + QByteArray::number(i) + "=";
        for (int j = 0; j < menuCount / 10; ++j)
            ini += QByteArray::number(j) + (j + 1 < menuCount / 10 ? "," : "\r\n");
    }
    ini += "[FileName]\r\n";
    for (int i = 0; i < 10; ++i) {
        for (int j = 0; j < menuCount / 10; ++j) {
            const QByteArray key = "A" + QByteArray::number(i) + QByteArray::number(j);
            ini += key + "=" + version + key + ".mp3\r\n";
            ini += key + "_c0=" + (version == 'a' ? "E" : "F") + "\r\n";
        }
    }
    return ini;
}

QString outputFolder(const TemporaryProgramFolder& folder)
{
    return folder.filePath(u"Default/RAZUDUZU"_s);
}

QProcess* startMake(const TemporaryProgramFolder& folder, QObject* parent)
{
    auto* process = new QProcess(parent);
    process->start(QStringLiteral(IVR_CLI_EXECUTABLE),
                   {u"--home"_s, folder.path(), u"make"_s, u"--library"_s, u"Default"_s});
    return process;
}

// Everything in the program folder but the output folder, what a Make left beside it, the
// settings file the test switches between the versions, and the history copies Make keeps.
QStringList surroundings(const TemporaryProgramFolder& folder)
{
    return treeDigest(folder.path(), [](const QString& path) {
        return path == u"Default/RAZUDUZU"_s || path.startsWith(u"Default/."_s) ||
               path == u"Default/config.ini"_s || path.startsWith(u"Default/history"_s);
    });
}

QStringList leftovers(const TemporaryProgramFolder& folder)
{
    QStringList found;
    for (const QString& name :
         QDir(folder.filePath(u"Default"_s))
             .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (name != u"RAZUDUZU"_s && name != u"src"_s && name != u"config.ini"_s &&
            name != u"history"_s)
            found << name;
    }
    return found;
}

} // namespace

class TestMakeCrash : public QObject
{
    Q_OBJECT

private slots:
    void killedMakeLeavesTheOldSetOrTheNewOne()
    {
        TemporaryProgramFolder folder(ProgramData::Installed);
        for (const char version : {'a', 'b'}) {
            for (int i = 0; i < 10; ++i) {
                for (int j = 0; j < menuCount / 10; ++j) {
                    const QString key = u"A%1%2"_s.arg(i).arg(j);
                    folder.writeFile(u"Default/src/%1%2.mp3"_s.arg(QLatin1Char(version)).arg(key),
                                     QByteArray(2000 + i * 10 + j, version));
                }
            }
        }
        QVERIFY(QDir(outputFolder(folder)).removeRecursively());

        // Both sets as a finished Make writes them, and how long that takes.
        QHash<char, QStringList> sets;
        qint64 runMs = 0;
        for (const char version : {'a', 'b'}) {
            folder.writeFile(u"Default/config.ini"_s, settingsOf(version));
            QElapsedTimer timer;
            timer.start();
            std::unique_ptr<QProcess> make(startMake(folder, nullptr));
            QVERIFY(make->waitForFinished(60000));
            runMs = qMax(runMs, timer.elapsed());
            QCOMPARE(make->exitCode(), 0);
            sets[version] = treeDigest(outputFolder(folder));
            QVERIFY(sets[version].size() > menuCount);
        }
        QVERIFY(sets['a'] != sets['b']);
        QVERIFY(QDir(outputFolder(folder)).removeRecursively());
        const QStringList none;
        const QStringList around = surroundings(folder);

        QStringList current = none;
        char version = 'a';
        int killedWhileStaging = 0;
        int newSets = 0;
        int runs = 0;
        QElapsedTimer total;
        total.start();
        while (runs < 20 || (total.elapsed() < 4000 && runs < 400)) {
            ++runs;
            folder.writeFile(u"Default/config.ini"_s, settingsOf(version));
            std::unique_ptr<QProcess> make(startMake(folder, nullptr));
            QVERIFY(make->waitForStarted());
            QThread::usleep(QRandomGenerator::global()->bounded(quint64(runMs) * 1000 + 1));
            make->kill();
            QVERIFY(make->waitForFinished(60000));

            const QStringList after = treeDigest(outputFolder(folder));
            QVERIFY2(after == current || after == sets[version],
                     qPrintable(u"run %1: the output folder holds neither set:\n"_s.arg(runs) +
                                after.join(u'\n')));
            // Besides a staging folder, a kill while the history copy is kept leaves the settings
            // file's lock file, unlocked: the next writer takes it and removes it (see the end).
            bool staged = false;
            for (const QString& name : leftovers(folder)) {
                QVERIFY2(isStagedFolderName(name) || name == u"config.ini.lock"_s,
                         qPrintable(name));
                staged = staged || isStagedFolderName(name);
            }
            if (staged)
                ++killedWhileStaging;
            if (after == sets[version])
                ++newSets;
            current = after;
            version = version == 'a' ? 'b' : 'a';
        }
        qInfo("%d runs: %d left the new set, %d a staging folder beside the old or new one", runs,
              newSets, killedWhileStaging);
        // The random moments fell inside Make, not only before or after it.
        QVERIFY(killedWhileStaging > 0);

        folder.writeFile(u"Default/config.ini"_s, settingsOf(version));
        std::unique_ptr<QProcess> make(startMake(folder, nullptr));
        QVERIFY(make->waitForFinished(60000));
        QCOMPARE(make->exitCode(), 0);
        QCOMPARE(treeDigest(outputFolder(folder)), sets[version]);
        QCOMPARE(leftovers(folder), QStringList());
        QCOMPARE(surroundings(folder), around);
    }
};

QTEST_GUILESS_MAIN(TestMakeCrash)
#include "tst_makecrash.moc"
