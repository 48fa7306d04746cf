/*
 * Builds the TGZ package once, unpacks it into a temporary folder and runs both programs from
 * there, with home and data folders that lie in the same temporary folder. The rows share
 * m_folder, the package's present place: a row that moves the folder leaves it moved for the next,
 * so the rows depend on their order. After the runs the test counts the files made beside the
 * programs and looks for traces in the home and data folders.
 */
#include "settings/programversion.h"
#include "support/packagebuild.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using ivr::test::ProcessResult;
using ivr::test::runProcess;

// The portable copy as `cpack -G TGZ` makes it: unpacked anywhere, moved anywhere, run from
// anywhere, it keeps its data beside itself and makes nothing in the user's folders.
class TestPortablePackage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_work.isValid());
        m_package = ivr::test::buildPackage(u"TGZ"_s, m_work.filePath(u"out"_s));
        QVERIFY(!m_package.isEmpty());
        QVERIFY(QDir().mkpath(m_work.filePath(u"unpacked"_s)));
        const ProcessResult unpacked =
            runProcess(u"tar"_s, {u"-xzf"_s, m_package, u"-C"_s, m_work.filePath(u"unpacked"_s)});
        QVERIFY2(unpacked.exitCode == 0, qPrintable(unpacked.err));
        const QStringList top =
            QDir(m_work.filePath(u"unpacked"_s)).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        // The name loses its last suffix and then four more characters: pkg-1.0.tar.gz becomes
        // pkg-1.0.tar, then pkg-1.0. The comparison also proves that one folder lies at the top,
        // which top.first() below needs.
        QCOMPARE(top, QStringList{QFileInfo(m_package).completeBaseName().chopped(4)});
        m_folder = m_work.filePath(u"unpacked/"_s + top.first());
        // home is made because a row starts in it; data is not, since the test later requires that
        // it does not exist.
        QVERIFY(QDir().mkpath(m_work.filePath(u"home"_s)));
    }

    void itRunsFromAnyFolderWhereverItIsMoved_data()
    {
        QTest::addColumn<QString>("moveTo"); // below the test's folder; "" where it was unpacked
        QTest::addColumn<QString>("startIn");
        QTest::newRow("where it was unpacked, started in /") << QString() << u"/"_s;
        QTest::newRow("moved, started in its own folder") << u"elsewhere/ivr desk"_s << u"."_s;
        QTest::newRow("moved again, started in the home") << u"usb/ivrdesk"_s << u"home"_s;
    }

    void itRunsFromAnyFolderWhereverItIsMoved()
    {
        QFETCH(QString, moveTo);
        QFETCH(QString, startIn);
        if (!moveTo.isEmpty()) {
            const QString target = m_work.filePath(moveTo);
            // rename makes no parent folders, so the one above the target has to be there first.
            QVERIFY(QDir().mkpath(QFileInfo(target).path()));
            QVERIFY(QDir().rename(m_folder, target));
            m_folder = target;
        }
        const QString workingFolder = startIn == u"/"_s   ? startIn
                                      : startIn == u"."_s ? m_folder
                                                          : m_work.filePath(startIn);
        const QString cli = m_folder + u"/ivrdesk-cli"_s;
        const ProcessResult version =
            runProcess(cli, {u"--version"_s}, environment(), workingFolder);
        // The first line names the program and its version; copyright and licence follow.
        QCOMPARE(version.out.section(u'\n', 0, 0), u"ivrdesk-cli "_s + ivr::programVersion());
        const ProcessResult gui =
            runProcess(m_folder + u"/ivrdesk"_s, {u"--version"_s}, environment(), workingFolder);
        QCOMPARE(gui.out.section(u'\n', 0, 0), u"ivrdesk "_s + ivr::programVersion());

        const ProcessResult plan = runProcess(cli, {u"plan"_s}, environment(), workingFolder);
        QVERIFY2(plan.exitCode == 0, qPrintable(plan.err));
        const ProcessResult make =
            runProcess(cli, {u"make"_s, u"--force"_s}, environment(), workingFolder);
        QVERIFY2(make.exitCode == 0, qPrintable(make.err));
        // A newline in the plan's output counts as one file, so plan and make have to agree on the
        // number. From the second row on, the folder arrives with the files of the row before.
        QCOMPARE(QDir(m_folder + u"/Default/RAZUDUZU"_s).entryList(QDir::Files).size(),
                 plan.out.count(u'\n'));
        // The conversion module and its bundled libraries are found from wherever it lies.
        const QString wav = m_folder + u"/tone/SFTONE.wav"_s;
        // A number of its own for each row, so that an mp3 left by an earlier row cannot pass the
        // size check.
        const QString mp3 = m_work.filePath(u"converted-%1.mp3"_s.arg(++m_round));
        const ProcessResult convert =
            runProcess(cli, {u"prompt"_s, u"convert"_s, wav, mp3}, environment(), workingFolder);
        QVERIFY2(convert.exitCode == 0, qPrintable(convert.err));
        QVERIFY(QFileInfo(mp3).size() > 0);
        // (GStreamer keeps its registry in the user's cache; the program keeps nothing there.)
        QVERIFY(!QFileInfo::exists(m_work.filePath(u"data"_s)));
        // The place data would go to if XDG_DATA_HOME were ignored and the default below HOME
        // used.
        QVERIFY(!QFileInfo::exists(m_work.filePath(u"home/.local"_s)));
    }

private:
    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"LC_ALL"_s, u"C.UTF-8"_s);
        environment.insert(u"HOME"_s, m_work.filePath(u"home"_s));
        environment.insert(u"XDG_DATA_HOME"_s, m_work.filePath(u"data"_s));
        // An inherited library path could hide that a bundled library is not found by the
        // package's own means.
        environment.remove(u"LD_LIBRARY_PATH"_s);
        return environment;
    }

    QTemporaryDir m_work;
    QString m_package;
    QString m_folder;
    int m_round = 0;
};

QTEST_GUILESS_MAIN(TestPortablePackage)
#include "tst_portablepackage.moc"
