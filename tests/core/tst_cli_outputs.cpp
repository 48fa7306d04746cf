// Outputs of ivrdesk-cli that must not replace anything (export, prompt convert, prompt speak)
// are created as new files: never through a link, never over a file that is there or appears
// meanwhile; with --force a link is replaced as a link. The folder around the output and the file
// a link leads to are compared by their digests.

#include "support/audiofiles.h"
#include "support/clirun.h"
#include "support/programfolder.h"
#include "support/treedigest.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace ivr::test;

namespace {

enum class AtOut
{
    File,
    LinkToVictim,
    DanglingLink
};

// A folder for the output with a victim file outside it that a link may lead to.
struct OutputPlace
{
    OutputPlace()
    {
        victim = outside.filePath(u"victim.txt"_s);
        QFile file(victim);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("the victim's own text") > 0);
        file.close();
        QFile recording(dir.filePath(u"t.wav"_s));
        const QByteArray wave = toneWave(8000, 1, 300);
        QVERIFY(recording.open(QIODevice::WriteOnly) && recording.write(wave) == wave.size());
    }
    void put(const QString& path, AtOut state) const
    {
        switch (state) {
        case AtOut::File: {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write("kept") == 4);
            break;
        }
        case AtOut::LinkToVictim:
            QVERIFY(QFile::link(victim, path));
            break;
        case AtOut::DanglingLink:
            QVERIFY(QFile::link(victim + u".gone"_s, path));
            break;
        }
    }
    QStringList everything() const { return treeDigest(dir.path()) + treeDigest(outside.path()); }

    QTemporaryDir dir;
    QTemporaryDir outside;
    QString victim;
};

const QList<std::pair<const char*, AtOut>> states = {{"file", AtOut::File},
                                                     {"link to a file", AtOut::LinkToVictim},
                                                     {"dangling link", AtOut::DanglingLink}};

QStringList verbArguments(const QString& verb, const OutputPlace& place, const QString& out,
                          bool force)
{
    const QStringList forced = force ? QStringList{u"--force"_s} : QStringList();
    if (verb == u"export"_s)
        return {u"export"_s, u"--library"_s, u"Default"_s, u"--out"_s, out};
    if (verb == u"convert"_s)
        return QStringList{u"prompt"_s, u"convert"_s} + forced +
               QStringList{place.dir.filePath(u"t.wav"_s), out};
    return QStringList{u"prompt"_s, u"speak"_s} + forced +
           QStringList{u"--lang"_s, u"en"_s, u"Press one."_s, out};
}

} // namespace

class TestCliOutputs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_program.path().size() > 0); }

    void keepsWhatHasTheName_data()
    {
        QTest::addColumn<QString>("verb");
        QTest::addColumn<int>("state");
        for (const char* verb : {"export", "convert", "speak"}) {
            for (const auto& [name, state] : states)
                QTest::newRow((QByteArray(verb) + ", " + name).constData())
                    << QString::fromLatin1(verb) << int(state);
        }
    }
    void keepsWhatHasTheName()
    {
        QFETCH(QString, verb);
        QFETCH(int, state);
        OutputPlace place;
        const QString out = place.dir.filePath(verb == u"export"_s ? u"out.zip"_s : u"out.mp3"_s);
        place.put(out, AtOut(state));
        const QStringList before = place.everything();

        const CliResult result = runCliAt(m_program.path(), verbArguments(verb, place, out, false));

        QCOMPARE(result.exitCode, 1);
        QVERIFY2(result.err.contains(u"out."_s) && result.err.contains(u"exists"_s),
                 qPrintable(result.err));
        QCOMPARE(place.everything(), before);
    }

    // --force replaces the file or the link itself; the file a link led to keeps every byte.
    void forceReplacesTheLinkNotItsTarget_data()
    {
        QTest::addColumn<QString>("verb");
        QTest::addColumn<int>("state");
        for (const char* verb : {"convert", "speak"}) {
            for (const auto& [name, state] : states)
                QTest::newRow((QByteArray(verb) + ", " + name).constData())
                    << QString::fromLatin1(verb) << int(state);
        }
    }
    void forceReplacesTheLinkNotItsTarget()
    {
        QFETCH(QString, verb);
        QFETCH(int, state);
        OutputPlace place;
        const QString out = place.dir.filePath(u"out.mp3"_s);
        place.put(out, AtOut(state));
        const QStringList outsideBefore = treeDigest(place.outside.path());

        const CliResult result = runCliAt(m_program.path(), verbArguments(verb, place, out, true));

        QVERIFY2(result.exitCode == 0, qPrintable(result.err));
        QCOMPARE(treeDigest(place.outside.path()), outsideBefore);
        const QFileInfo written(out);
        QVERIFY(written.isFile() && !written.isSymLink());
        QVERIFY(written.size() > 100);
        QCOMPARE(
            QDir(place.dir.path())
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
            (QStringList{u"out.mp3"_s, u"t.wav"_s}));
    }

    // Two exports to one new name at the same moment: one writes it, the other fails.
    void twoExportsToOneName()
    {
        OutputPlace place;
        const QString out = place.dir.filePath(u"both.zip"_s);
        const QStringList arguments = {u"--home"_s,  m_program.path(), u"export"_s, u"--library"_s,
                                       u"Default"_s, u"--out"_s,       out};
        for (int round = 0; round < 5; ++round) {
            QFile::remove(out);
            QProcess first;
            QProcess second;
            for (QProcess* process : {&first, &second}) {
                process->setProcessEnvironment(cliEnvironment());
                process->start(QStringLiteral(IVR_CLI_EXECUTABLE), arguments);
            }
            QVERIFY(first.waitForFinished(60000) && second.waitForFinished(60000));
            QCOMPARE(first.exitCode() + second.exitCode(), 1);
            QVERIFY(QFileInfo(out).isFile());
            QCOMPARE(QDir(place.dir.path())
                         .entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                    QDir::NoDotAndDotDot),
                     (QStringList{u"both.zip"_s, u"t.wav"_s}));
        }
    }

    // Killed at any moment, an export leaves the whole archive or nothing: no partial file, no
    // hidden temporary.
    void killedExportLeavesWholeOrNothing()
    {
        OutputPlace place;
        const QString out = place.dir.filePath(u"killed.zip"_s);
        QElapsedTimer timer;
        timer.start();
        const QByteArray whole = [&] {
            const CliResult done =
                runCliAt(m_program.path(), verbArguments(u"export"_s, place, out, false));
            return done.exitCode == 0 ? fileContents(out) : QByteArray();
        }();
        QVERIFY(!whole.isEmpty());
        // Aimed across the time one whole export takes, the first at once, so that kills land
        // in every part of it however fast the machine is.
        const int wholeTime = std::max(10, int(timer.elapsed()));
        constexpr int runs = 24;
        int killed = 0;
        for (int run = 0; run < runs; ++run) {
            QVERIFY(QFile::remove(out) || !QFileInfo::exists(out));
            const int after = wholeTime * run / runs;
            if (killCliAt(m_program.path(), verbArguments(u"export"_s, place, out, false), after))
                ++killed;
            const QStringList left = QDir(place.dir.path())
                                         .entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                    QDir::NoDotAndDotDot);
            if (left.contains(u"killed.zip"_s)) {
                // Whole: it ends with the archive's end record (the export time in the manifest
                // may differ in length from the first export's).
                const QByteArray written = fileContents(out);
                QVERIFY(written.startsWith("PK\x03\x04"));
                QVERIFY(
                    written.size() > 22 &&
                    written.sliced(written.size() - 22).startsWith(QByteArray("PK\x05\x06", 4)));
                QVERIFY(qAbs(written.size() - whole.size()) < 8);
                QCOMPARE(left, (QStringList{u"killed.zip"_s, u"t.wav"_s}));
            } else {
                QCOMPARE(left, QStringList{u"t.wav"_s});
            }
        }
        QVERIFY2(killed > 0, "no run was killed while exporting");
    }

private:
    TemporaryProgramFolder m_program{ProgramData::Installed};
};

QTEST_GUILESS_MAIN(TestCliOutputs)
#include "tst_cli_outputs.moc"
