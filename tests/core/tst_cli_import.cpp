// import and diff of ivrdesk-cli on copies of the delivered program folder.

#include "catalogue/catalogue.h"
#include "settings/installation.h"
#include "settings/profilestore.h"
#include "settings/settings.h"
#include "support/clirun.h"
#include "support/programfolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>
#include <memory>
#include <vector>

using namespace Qt::Literals::StringLiterals;
using ivr::test::CliResult;
using ivr::test::ProgramData;
using ivr::test::runCliAt;
using ivr::test::TemporaryProgramFolder;

namespace {

QByteArray folderHash(const QString& folder)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QFileInfo& entry :
         QDir(folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name)) {
        hash.addData(entry.fileName().toUtf8());
        hash.addData(ivr::test::fileContents(entry.filePath()));
    }
    return hash.result();
}

void replaceInFile(const TemporaryProgramFolder& program, const QString& path,
                   const QByteArray& from, const QByteArray& to)
{
    QByteArray bytes = program.readFile(path);
    QVERIFY(bytes.contains(from));
    program.writeFile(path, bytes.replace(from, to));
    ivr::ProfileStore::shared().clear();
}

// The exchange's copy of the multi-segment library's set, with recordings other than those in
// ogm/src, so that each import copies them in; mark makes them differ from one copy to the next.
QString writeExchangeCopy(const TemporaryProgramFolder& program, const QByteArray& mark)
{
    const QString set = program.filePath(u"exchange"_s);
    QDir(set).removeRecursively();
    if (!QDir().mkpath(set))
        return QString();
    const QDir made(program.filePath(u"ogm/RAZUDUZU"_s));
    for (const QString& name : made.entryList(QDir::Files)) {
        QByteArray bytes = ivr::test::fileContents(made.filePath(name));
        if (!bytes.isEmpty() && name.endsWith(u".mp3"_s))
            bytes.append("other recording" + mark);
        program.writeFile(u"exchange/"_s + name, bytes);
    }
    return set;
}

// Name -> hash of each file in the shared prompt folder.
QMap<QString, QByteArray> sharedFolderHashes(const TemporaryProgramFolder& program)
{
    QMap<QString, QByteArray> hashes;
    const QDir shared(program.filePath(u"ogm/src"_s));
    for (const QString& name :
         shared.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        hashes.insert(name, QCryptographicHash::hash(ivr::test::fileContents(shared.filePath(name)),
                                                     QCryptographicHash::Sha256));
    }
    return hashes;
}

// Every file in ogm/src is one of those there before, unchanged, or one a listed library
// chooses; every listed library passes check and holds nothing of its import.
void checkSharedFolderAndLibraries(const TemporaryProgramFolder& program,
                                   const QMap<QString, QByteArray>& before)
{
    const QMap<QString, QByteArray> now = sharedFolderHashes(program);
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        QVERIFY2(now.value(it.key()) == it.value(), qPrintable(it.key() + u" changed"_s));
    QStringList used = before.keys();
    const ivr::Catalogue catalogue(program.installation().cataloguePath());
    for (const ivr::LibraryEntry& library : catalogue.ListLibraries()) {
        QVERIFY2(!QFileInfo::exists(program.filePath(library.name + u"/.import.lock"_s)),
                 qPrintable(library.name));
        QVERIFY2(!QFileInfo::exists(program.filePath(library.name + u"/.shared-files"_s)),
                 qPrintable(library.name));
        if (library.type != ivr::MultiSegment)
            continue;
        const CliResult checked =
            runCliAt(program.path(), {u"check"_s, u"--library"_s, library.name});
        QVERIFY2(checked.exitCode == 0, qPrintable(library.name + u": "_s + checked.out));
        ivr::ProfileStore::shared().clear();
        const ivr::Installation installation = program.installation(library.name);
        const ivr::Settings settings(installation);
        for (int s = 0; s < 7; ++s) {
            const QString entry =
                settings.ReadLibraryValue(u"FileName"_s, u"ogm%1"_s.arg(s), QString());
            used << entry.section(u',', 1);
        }
    }
    for (const QString& name : now.keys())
        QVERIFY2(used.contains(name), qPrintable(name + u" is used by no library"_s));
    QCOMPARE(program.stagingLeftovers(), QStringList());
}

} // namespace

class TestCliImport : public QObject
{
    Q_OBJECT

private slots:
    void diffNamesExactlyTheChangedSetting_data();
    void diffNamesExactlyTheChangedSetting();
    void importedLibraryMakesTheSameSet_data();
    void importedLibraryMakesTheSameSet();
    void importNamesWhatMakeWouldChange_data();
    void importNamesWhatMakeWouldChange();
    void killedImportLeavesNoHalfMadeLibrary();
    void killedSegmentImportLeavesNoPromptBehind();
    void importsOfOneSetUnderOneNameAtOnce();
    void notesAreEnglishWhateverTheCodePage();
};

void TestCliImport::diffNamesExactlyTheChangedSetting_data()
{
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");
    QTest::addColumn<QString>("line");

    QTest::newRow("one key's extension")
        << QByteArray("11_c2=0") << QByteArray("11_c2=1")
        << u"change\t11%%%E@@.mp3 -> 11%%%E@A.mp3\tDay menu\\Key #1: Transfer to extension, "
           u"Extension number, Extension #1 \u2192 Transfer to extension, Extension number, "
           u"Extension #2"_s;
    QTest::newRow("a prompt taken away")
        << QByteArray("11=sales.mp3") << QByteArray("11=")
        << u"change\t11%%%E@@.mp3\tDay menu\\Key #1: Transfer to extension, Extension "
           u"number, Extension #1 (other bytes)"_s;
}

void TestCliImport::diffNamesExactlyTheChangedSetting()
{
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QFETCH(QString, line);

    const TemporaryProgramFolder program(ProgramData::Installed);
    QCOMPARE(runCliAt(program.path(), {u"make"_s, u"--library"_s, u"Default"_s}).exitCode, 0);
    const QString set = program.filePath(u"Default/RAZUDUZU"_s);
    const CliResult same = runCliAt(program.path(), {u"diff"_s, set, u"--library"_s, u"Default"_s});
    QCOMPARE(same.err, QString());
    QCOMPARE(same.out, QString());
    QCOMPARE(same.exitCode, 0);

    replaceInFile(program, u"Default/config.ini"_s, from, to);
    const QByteArray before = folderHash(set);
    const CliResult changed =
        runCliAt(program.path(), {u"diff"_s, set, u"--library"_s, u"Default"_s});
    QCOMPARE(changed.err, QString());
    QCOMPARE(changed.outLines(), QStringList{line});
    QCOMPARE(changed.exitCode, 1);
    QCOMPARE(folderHash(set), before);
}

void TestCliImport::importedLibraryMakesTheSameSet_data()
{
    QTest::addColumn<QString>("library");
    QTest::addColumn<QString>("set");
    QTest::newRow("menu tree") << u"Default"_s << u"Default/RAZUDUZU"_s;
    QTest::newRow("multi-segment") << u"MultiSegment"_s << u"ogm/RAZUDUZU"_s;
}

void TestCliImport::importedLibraryMakesTheSameSet()
{
    QFETCH(QString, library);
    QFETCH(QString, set);

    const TemporaryProgramFolder program(ProgramData::Installed);
    QCOMPARE(runCliAt(program.path(), {u"make"_s, u"--library"_s, library}).exitCode, 0);
    // The set is read from a copy, as from an exchange: Make of the new library may not touch it.
    const QString folder = program.filePath(u"from-exchange"_s);
    QVERIFY(QDir().mkpath(folder));
    for (const QFileInfo& entry : QDir(program.filePath(set)).entryInfoList(QDir::Files))
        QVERIFY(QFile::copy(entry.filePath(), folder + u'/' + entry.fileName()));
    const QByteArray before = folderHash(folder);

    const CliResult imported =
        runCliAt(program.path(), {u"import"_s, folder, u"--library"_s, u"Copy"_s});
    QCOMPARE(imported.err, QString());
    QVERIFY2(imported.exitCode == 0, qPrintable(imported.out));
    QVERIFY(imported.out.startsWith(u"New library \"Copy\""_s));
    QVERIFY(imported.outLines().endsWith(
        u"Make of the new library writes exactly the files of the set."_s));
    QCOMPARE(folderHash(folder), before);

    const CliResult compared =
        runCliAt(program.path(), {u"diff"_s, folder, u"--library"_s, u"Copy"_s});
    QCOMPARE(compared.out, QString());
    QCOMPARE(compared.exitCode, 0);

    // A second import under the same name is refused and changes nothing.
    const CliResult again =
        runCliAt(program.path(), {u"import"_s, folder, u"--library"_s, u"Copy"_s});
    QCOMPARE(again.exitCode, 1);
    QVERIFY(!again.err.isEmpty());
}

void TestCliImport::importNamesWhatMakeWouldChange_data()
{
    QTest::addColumn<QString>("removed");
    QTest::addColumn<QString>("added");
    QTest::addColumn<QString>("line");

    // The set lacks a file Make writes, or holds one it does not write.
    QTest::newRow("tone file missing")
        << u"SFTONE.wav"_s << QString() << u"  add\tSFTONE.wav\tSFTONE.wav"_s;
    QTest::newRow("announcement missing")
        << u"X1%%%%%%.mp3"_s << QString()
        << u"  add\tX1%%%%%%.mp3\tAfter-hours announcements\\X1: No operation chosen"_s;
    QTest::newRow("a file Make does not write")
        << QString() << u"notes.mp3"_s << u"  remove\tnotes.mp3\t"_s;
}

void TestCliImport::importNamesWhatMakeWouldChange()
{
    QFETCH(QString, removed);
    QFETCH(QString, added);
    QFETCH(QString, line);

    const TemporaryProgramFolder program(ProgramData::Installed);
    QCOMPARE(runCliAt(program.path(), {u"make"_s, u"--library"_s, u"Default"_s}).exitCode, 0);
    const QString folder = program.filePath(u"from-exchange"_s);
    QVERIFY(QDir().mkpath(folder));
    for (const QFileInfo& entry :
         QDir(program.filePath(u"Default/RAZUDUZU"_s)).entryInfoList(QDir::Files))
        QVERIFY(QFile::copy(entry.filePath(), folder + u'/' + entry.fileName()));
    if (!removed.isEmpty())
        QVERIFY(QFile::remove(folder + u'/' + removed));
    if (!added.isEmpty())
        program.writeFile(u"from-exchange/"_s + added, "recorded elsewhere");

    const CliResult imported =
        runCliAt(program.path(), {u"import"_s, folder, u"--library"_s, u"Copy"_s});
    QCOMPARE(imported.err, QString());
    const QStringList lines = imported.outLines();
    const qsizetype heading = lines.indexOf(u"Make of the new library would change the set:"_s);
    QVERIFY2(heading >= 0, qPrintable(imported.out));
    QVERIFY2(lines.mid(heading + 1).filter(line).size() == 1, qPrintable(imported.out));
}

void TestCliImport::killedImportLeavesNoHalfMadeLibrary()
{
    const TemporaryProgramFolder program(ProgramData::Installed);
    QCOMPARE(runCliAt(program.path(), {u"make"_s, u"--library"_s, u"Default"_s}).exitCode, 0);
    const QString set = program.filePath(u"Default/RAZUDUZU"_s);
    QRandomGenerator random(16);
    int listed = 0;
    for (int run = 0; run < 12; ++run) {
        const QString name = u"Killed%1"_s.arg(run);
        QProcess process;
        process.setProcessEnvironment(ivr::test::cliEnvironment());
        process.start(QStringLiteral(IVR_CLI_EXECUTABLE),
                      {u"--home"_s, program.path(), u"import"_s, set, u"--library"_s, name});
        QVERIFY(process.waitForStarted());
        QTest::qWait(int(random.bounded(5, 2500)));
        process.kill();
        process.waitForFinished();

        // Listed means whole: Make of it writes exactly the set it came from.
        ivr::Installation installation = program.installation();
        if (ivr::Catalogue(installation.cataloguePath()).GetLibraryType(name)) {
            ++listed;
            const CliResult compared =
                runCliAt(program.path(), {u"diff"_s, set, u"--library"_s, name});
            QVERIFY2(compared.exitCode == 0, qPrintable(compared.out + compared.err));
        } else if (run % 2 == 0) {
            // A killed import never holds its name: the next one under it goes through.
            const CliResult again =
                runCliAt(program.path(), {u"import"_s, set, u"--library"_s, name});
            QVERIFY2(again.exitCode == 0, qPrintable(again.err));
        }
        // At most the killed import's own staging folder: each import removes those of the
        // imports killed before it.
        QVERIFY2(program.stagingLeftovers().size() <= 1,
                 qPrintable(program.stagingLeftovers().join(u' ')));
    }
    qInfo("%d of 12 killed imports had finished", listed);
    QCOMPARE(runCliAt(program.path(), {u"import"_s, set, u"--library"_s, u"Finished"_s}).exitCode,
             0);
    QCOMPARE(program.stagingLeftovers(), QStringList());
    // No library folder without its catalogue row.
    const ivr::Catalogue catalogue(program.installation().cataloguePath());
    for (int run = 0; run < 12; ++run) {
        const QString name = u"Killed%1"_s.arg(run);
        QCOMPARE(QFileInfo::exists(program.filePath(name)),
                 catalogue.GetLibraryType(name).has_value());
    }
}

// A multi-segment import puts its prompts into the shared ogm/src folder. Killed at any moment,
// the next import takes away what the killed one put there: every file in ogm/src is one that
// was there before or one that a listed library uses.
void TestCliImport::killedSegmentImportLeavesNoPromptBehind()
{
    const TemporaryProgramFolder program(ProgramData::Installed);
    QCOMPARE(runCliAt(program.path(), {u"make"_s, u"--library"_s, u"MultiSegment"_s}).exitCode, 0);
    const QString set = writeExchangeCopy(program, QByteArray());
    QVERIFY(!set.isEmpty());
    const QMap<QString, QByteArray> before = sharedFolderHashes(program);

    // Aimed across the time one whole import takes, so that kills land in every part of it.
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(runCliAt(program.path(), {u"import"_s, set, u"--library"_s, u"Timed"_s}).exitCode, 0);
    const int whole = std::max(20, int(timer.elapsed()));
    constexpr int runs = 16;
    int killedWhileRunning = 0;
    for (int run = 0; run < runs; ++run) {
        killedWhileRunning += ivr::test::killCliAt(
            program.path(), {u"import"_s, set, u"--library"_s, u"Killed%1"_s.arg(run)},
            whole * run / runs);
        // The next import clears up after it.
        QCOMPARE(runCliAt(program.path(), {u"import"_s, set, u"--library"_s, u"Next%1"_s.arg(run)})
                     .exitCode,
                 0);
    }
    qInfo("%d of %d imports were killed while running", killedWhileRunning, runs);
    QVERIFY(killedWhileRunning > 0);
    // Each import after a kill tidies what the kill left; the last one too.
    checkSharedFolderAndLibraries(program, before);
}

// Imports of one multi-segment set under one name, several at once: one wins, the others are
// refused, and their clean-up leaves every prompt the winner uses (they are the same bytes, so
// one import may have used another's copy).
void TestCliImport::importsOfOneSetUnderOneNameAtOnce()
{
    const TemporaryProgramFolder program(ProgramData::Installed);
    QCOMPARE(runCliAt(program.path(), {u"make"_s, u"--library"_s, u"MultiSegment"_s}).exitCode, 0);
    const QMap<QString, QByteArray> before = sharedFolderHashes(program);
    constexpr int rounds = 8;
    constexpr int imports = 4;
    for (int round = 0; round < rounds; ++round) {
        const QString set = writeExchangeCopy(program, QByteArray::number(round));
        QVERIFY(!set.isEmpty());
        const QString name = u"Race%1"_s.arg(round);
        std::vector<std::unique_ptr<QProcess>> processes;
        for (int i = 0; i < imports; ++i) {
            auto process = std::make_unique<QProcess>();
            process->setProcessEnvironment(ivr::test::cliEnvironment());
            process->start(QStringLiteral(IVR_CLI_EXECUTABLE),
                           {u"--home"_s, program.path(), u"import"_s, set, u"--library"_s, name});
            processes.push_back(std::move(process));
        }
        int succeeded = 0;
        for (const auto& process : processes) {
            QVERIFY(process->waitForFinished(60000));
            QCOMPARE(process->exitStatus(), QProcess::NormalExit);
            QVERIFY2(process->exitCode() <= 1, process->readAllStandardError().constData());
            succeeded += process->exitCode() == 0;
        }
        QCOMPARE(succeeded, 1);
        checkSharedFolderAndLibraries(program, before);
        if (QTest::currentTestFailed())
            QFAIL(qPrintable(u"round %1"_s.arg(round)));
    }
}

// The command line speaks English: the notes of a Chinese installation are the English ones.
void TestCliImport::notesAreEnglishWhateverTheCodePage()
{
    const TemporaryProgramFolder program(ProgramData::Installed);
    program.writeFile(u"set/Y30105AP.mp3"_s, "");
    program.writeFile(u"set/readme.txt"_s, "not a voice file");
    const CliResult imported =
        runCliAt(program.path(), {u"--codepage"_s, u"936"_s, u"import"_s,
                                  program.filePath(u"set"_s), u"--library"_s, u"Read"_s});
    QCOMPARE(imported.exitCode, 1);
    const QStringList lines = imported.outLines();
    QVERIFY2(lines.contains(u"  readme.txt: Make writes no file of this kind (only SFTONE.wav and "
                            u".mp3 files)."_s),
             qPrintable(imported.out));
    QVERIFY2(lines.contains(u"  -: The names do not tell the PBX model; M408J-TQ (model 0) was "
                            u"taken, whose template reads the most names."_s),
             qPrintable(imported.out));
}

QTEST_GUILESS_MAIN(TestCliImport)
#include "tst_cli_import.moc"
