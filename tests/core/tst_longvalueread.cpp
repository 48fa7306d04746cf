// A value longer than the settings store gives back whole, written into a library's settings
// file by hand: every reader of the library refuses it with a problem naming the file, section
// and key, and nothing is made of the cut value.

#include "catalogue/catalogue.h"
#include "settings/installation.h"
#include "settings/profilestore.h"
#include "settings/settings.h"
#include "support/clirun.h"
#include "support/programfolder.h"
#include "support/treedigest.h"
#include "voiceset/librarypreview.h"
#include "voiceset/openedlibraryplan.h"
#include "voiceset/planreport.h"

#include <QDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using ivr::test::CliResult;
using ivr::test::ProgramData;
using ivr::test::runCliAt;
using ivr::test::TemporaryProgramFolder;
using ivr::test::treeDigest;

// Each test gets a new program folder and an emptied settings store, then has
// writeLongOutputFolder plant an output folder value of a chosen byte length in Default's
// settings. The start of that value names a real folder holding a file, so a reader that took the
// cut value would have something to work on. The refusal is checked through the command line and
// through the preview. The last test plants a value of exactly the limit and expects the plan to
// carry it unchanged.
class TestLongValueRead : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void everyReaderRefusesTheValue_data();
    void everyReaderRefusesTheValue();
    void theLibraryPreviewRefusesIt();
    void aValueThatFitsIsRead();

private:
    // Gives Default an output folder of 322 bytes whose first 254 name a folder with a file.
    void writeLongOutputFolder(qsizetype bytes);

    std::unique_ptr<TemporaryProgramFolder> m_program;
    // Set by writeLongOutputFolder and not reset by init, so it is meaningful only after that call
    // in the same test.
    QString m_cutFolder;
};

void TestLongValueRead::init()
{
    // Qt Test runs init before every data row too, so what one command does to its folder cannot
    // reach the next row.
    m_program = std::make_unique<TemporaryProgramFolder>(ProgramData::Installed);
    ivr::ProfileStore::shared().clear();
}

void TestLongValueRead::writeLongOutputFolder(qsizetype bytes)
{
    const QString base = m_program->path() + u'/';
    // Characters are counted as bytes, which holds while the path is ASCII. With a base of 20
    // characters, 322 bytes take 302 letters, and the cut at 254 leaves a folder name of 234. The
    // base must stay shorter than the cut, or there is no folder name left to slice off below.
    const QString folder = base + QString(bytes - base.size(), u'o');
    m_cutFolder = folder.first(ivr::maxStoredValueBytes);
    m_program->writeFile(m_cutFolder.sliced(base.size()) + u"/someone's.mp3"_s, "kept");
    const QByteArray settings = m_program->readFile(u"Default/config.ini"_s);
    m_program->writeFile(u"Default/config.ini"_s,
                         settings + "\r\n[FilePath]\r\ndes=" + QFile::encodeName(folder) + "\r\n");
}

void TestLongValueRead::everyReaderRefusesTheValue_data()
{
    QTest::addColumn<QStringList>("arguments");

    QTest::newRow("plan") << QStringList{u"plan"_s};
    QTest::newRow("check") << QStringList{u"check"_s};
    QTest::newRow("make") << QStringList{u"make"_s};
    QTest::newRow("make --force") << QStringList{u"make"_s, u"--force"_s};
    QTest::newRow("call") << QStringList{u"call"_s, u"2,1"_s};
}

void TestLongValueRead::everyReaderRefusesTheValue()
{
    QFETCH(QStringList, arguments);
    writeLongOutputFolder(322);
    // Taken after the long value and its folder are written, so only what the command itself
    // changes can differ.
    const QStringList before = treeDigest(m_program->path());

    const CliResult result =
        runCliAt(m_program->path(), arguments + QStringList{u"--library"_s, u"Default"_s});
    QCOMPARE(result.exitCode, 1);
    // Both streams are searched, so the check does not depend on which one a command reports to.
    const QString said = result.out + result.err;
    QVERIFY2(said.contains(u"[FilePath] des"_s), qPrintable(said));
    QVERIFY2(said.contains(m_program->filePath(u"Default/config.ini"_s)), qPrintable(said));
    QCOMPARE(treeDigest(m_program->path()), before);
}

void TestLongValueRead::theLibraryPreviewRefusesIt()
{
    writeLongOutputFolder(322);
    const ivr::Installation installation = m_program->installation(u"Default"_s);
    const ivr::Settings settings(installation);
    const ivr::LibraryPreview preview = ivr::previewOpenedLibrary(settings, ivr::Ordinary);
    const QStringList problems = ivr::planProblems(preview.plan);
    QVERIFY(!problems.isEmpty());
    QVERIFY2(problems.first().contains(u"[FilePath] des"_s), qPrintable(problems.join(u'\n')));
    QVERIFY2(!preview.plan.firstProblem().isEmpty(), "Make would run");
}

// 254 bytes is what the store gives back whole: no problem of that kind.
void TestLongValueRead::aValueThatFitsIsRead()
{
    writeLongOutputFolder(ivr::maxStoredValueBytes);
    const ivr::Installation installation = m_program->installation(u"Default"_s);
    const ivr::Settings settings(installation);
    const ivr::VoiceSetPlan plan = ivr::openedLibraryPlan(settings, ivr::Ordinary);
    QCOMPARE(plan.outputFolder, m_cutFolder);
    // The plan may have other problems; only one naming this key fails the test.
    for (const QString& problem : ivr::planProblems(plan))
        QVERIFY2(!problem.contains(u"[FilePath] des"_s), qPrintable(problem));
}

QTEST_GUILESS_MAIN(TestLongValueRead)
#include "tst_longvalueread.moc"
