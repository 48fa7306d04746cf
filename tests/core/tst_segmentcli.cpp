/*
 * Runs the command line's plan and make on a library with one stored key entry that the editor
 * cannot show, and checks that both fail alike. The entry is written first, then the shared store
 * is cleared, then plan runs and its error text becomes the measure for make. A digest of the
 * program folder on either side of make shows that a failed run changes no file.
 */
#include "settings/profilestore.h"
#include "settings/settings.h"
#include "support/clirun.h"
#include "support/programfolder.h"
#include "support/treedigest.h"

#include <QDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace ivr;

// The command line treats a multi-segment library as its editor shows it right after opening,
// including the stored values the editor cannot show.
class TestSegmentCli : public QObject
{
    Q_OBJECT

private slots:
    void planAndMakeStopAtAKeyWithoutValue_data();
    void planAndMakeStopAtAKeyWithoutValue();
};

void TestSegmentCli::planAndMakeStopAtAKeyWithoutValue_data()
{
    QTest::addColumn<QString>("entry");
    // An entry is key type, comma, zero-based value. Type 3 has only two values on model 2, so 40
    // lies far outside.
    QTest::newRow("value beyond the list of model 2") << u"3,40"_s;
    QTest::newRow("key type above 4") << u"8,0"_s;
}

void TestSegmentCli::planAndMakeStopAtAKeyWithoutValue()
{
    QFETCH(QString, entry);
    const test::TemporaryProgramFolder folder(test::ProgramData::Installed);
    const Installation installation = folder.installation(u"MultiSegment"_s);
    Settings(installation).WriteFileNameValue(u"ogm0_3"_s, entry);
    // The store is shared within the process; clearing it makes later reads start from the
    // settings file.
    ProfileStore::shared().clear();
    const QStringList arguments{u"--library"_s, u"MultiSegment"_s};

    const ivr::test::CliResult plan =
        ivr::test::runCliAt(folder.path(), QStringList{u"plan"_s} + arguments);
    QCOMPARE(plan.exitCode, 1);
    QVERIFY2(plan.err.contains(u"key 3 of"_s, Qt::CaseInsensitive), qPrintable(plan.err));
    QVERIFY(plan.err.contains(entry));
    // Guards the next line, since last() must not be called on an empty list.
    QVERIFY(!plan.outLines().isEmpty());
    QVERIFY(plan.outLines().last().startsWith(u"2A%%%"_s));

    // Taken after plan has run, so any difference found later can come only from make.
    const QStringList before = ivr::test::treeDigest(folder.path());
    const ivr::test::CliResult make =
        ivr::test::runCliAt(folder.path(), QStringList{u"make"_s} + arguments);
    QCOMPARE(make.exitCode, 1);
    QCOMPARE(make.err, plan.err);
    // Make checks its whole plan first: it writes nothing.
    QCOMPARE(ivr::test::treeDigest(folder.path()), before);
}

QTEST_GUILESS_MAIN(TestSegmentCli)
#include "tst_segmentcli.moc"
