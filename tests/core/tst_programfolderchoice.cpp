#include "catalogue/catalogue.h"
#include "settings/error.h"
#include "settings/programfolderchoice.h"
#include "settings/programversion.h"
#include "support/clirun.h"
#include "support/installedprogram.h"
#include "support/programfolder.h"
#include "support/treedigest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <grp.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;
using ivr::test::InstalledProgram;
using ivr::test::runCliCopy;

namespace {

// Sets an environment variable for the test's own process, and puts it back when done.
class ScopedVariable
{
public:
    ScopedVariable(const char* name, const std::optional<QByteArray>& value)
        : m_name(name),
          m_old(qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name))
                                                : std::nullopt)
    {
        set(value);
    }
    ~ScopedVariable() { set(m_old); }

private:
    void set(const std::optional<QByteArray>& value)
    {
        if (value)
            qputenv(m_name, *value);
        else
            qunsetenv(m_name);
    }
    const char* m_name;
    std::optional<QByteArray> m_old;
};

QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

class TestProgramFolderChoice : public QObject
{
    Q_OBJECT

private slots:
    void theUsersFolderFollowsTheXdgRules_data()
    {
        QTest::addColumn<std::optional<QByteArray>>("dataHome");
        QTest::addColumn<QString>("expected"); // HOME stands for the home folder

        QTest::newRow("set") << std::optional<QByteArray>("/srv/data") << u"/srv/data/ivrdesk"_s;
        QTest::newRow("set with a trailing separator")
            << std::optional<QByteArray>("/srv/data/") << u"/srv/data/ivrdesk"_s;
        QTest::newRow("unset") << std::optional<QByteArray>() << u"HOME/.local/share/ivrdesk"_s;
        QTest::newRow("empty") << std::optional<QByteArray>("") << u"HOME/.local/share/ivrdesk"_s;
        // The rules ignore a relative path rather than take it from the current folder.
        QTest::newRow("relative") << std::optional<QByteArray>("data")
                                  << u"HOME/.local/share/ivrdesk"_s;
    }

    void theUsersFolderFollowsTheXdgRules()
    {
        QFETCH(std::optional<QByteArray>, dataHome);
        QFETCH(QString, expected);
        const ScopedVariable home("HOME", QByteArray("/home/someone"));
        const ScopedVariable xdg("XDG_DATA_HOME", dataHome);
        QCOMPARE(ivr::userProgramFolder(), expected.replace(u"HOME"_s, u"/home/someone"_s));
    }

    // A portable copy keeps its data beside itself; an installed program's user gets a folder
    // of their own made from the data under share/ivrdesk.
    void theProgramFolderIsChosenByWhereTheProgramIs()
    {
        const InstalledProgram installed;
        const ScopedVariable xdg("XDG_DATA_HOME", QFile::encodeName(installed.dataHome()));
        const QString executableFolder = QFileInfo(installed.cli()).path();
        QCOMPARE(ivr::deliveredDataFolder(executableFolder),
                 QDir::cleanPath(installed.deliveredFolder()));
        QVERIFY(!ivr::isWritableProgramFolder(executableFolder));
        QCOMPARE(ivr::chooseProgramFolder(executableFolder), installed.userFolder());
        QVERIFY(QFileInfo(installed.userFolder() + u"/config/kvt.mdb"_s).isFile());

        const ivr::test::TemporaryProgramFolder portable(ivr::test::ProgramData::Installed);
        QVERIFY(ivr::isWritableProgramFolder(portable.path()));
        QCOMPARE(ivr::deliveredDataFolder(portable.path()), portable.path());
        QVERIFY(QDir(installed.userFolder()).removeRecursively());
        QCOMPARE(ivr::chooseProgramFolder(portable.path()), portable.path());
        QVERIFY(!QFileInfo::exists(installed.userFolder()));
    }

    // A portable copy its user cannot write (unpacked on a locked stick, or by another user)
    // is never the program folder: its data is delivered into the user's own folder, and only
    // its data, never the executables, the program's libraries with their links or Qt's
    // plugins. Run as root, the program runs as another user, for whom the copy is read-only
    // as it is for anyone on a locked medium.
    void aReadOnlyPortableCopyDeliversItsOwnData()
    {
        const InstalledProgram installed;
        const QString portable = installed.root() + u"/portable"_s;
        ivr::test::copyDeliveredData(portable);
        ivr::Catalogue(portable + u"/config/kvt.mdb"_s).AddLibrary(u"Portable"_s);
        const QString cli = portable + u"/ivrdesk-cli"_s;
        QVERIFY(QFile::copy(QStringLiteral(IVR_CLI_EXECUTABLE), cli));
        // The program's own files as the tarball has them: a library with its link, a plugin.
        QVERIFY(QDir().mkpath(portable + u"/lib"_s));
        QVERIFY(QDir().mkpath(portable + u"/plugins/platforms"_s));
        for (const QString& file :
             {u"lib/libQt6Widgets.so.6.4.2"_s, u"plugins/platforms/libqxcb.so"_s, u"qt.conf"_s}) {
            QFile program(portable + u'/' + file);
            QVERIFY(program.open(QIODevice::WriteOnly));
            program.write("program");
        }
        QVERIFY(QFile::link(u"libQt6Widgets.so.6.4.2"_s, portable + u"/lib/libQt6Widgets.so.6"_s));
        QVERIFY(QFile::link(u"lib/missing.so"_s, portable + u"/lib/libdangling.so"_s));

        const bool asRoot = ::geteuid() == 0;
        constexpr uid_t otherUser = 65534;
        if (asRoot) {
            // The copy stays root's; the user may read it and has a home of their own.
            QVERIFY(QFile::setPermissions(installed.root(), QFile::ReadOwner | QFile::WriteOwner |
                                                                QFile::ExeOwner | QFile::ReadOther |
                                                                QFile::ExeOther));
            for (const QString& folder : {installed.root() + u"/home"_s, installed.dataHome()}) {
                QVERIFY(QDir().mkpath(folder));
                QCOMPARE(::chown(QFile::encodeName(folder).constData(), otherUser, otherUser), 0);
            }
        } else {
            QVERIFY(QFile::setPermissions(portable, QFile::ReadOwner | QFile::ExeOwner));
        }
        const QStringList before = ivr::test::treeDigest(portable);

        QProcess process;
        QProcessEnvironment environment = installed.environment();
        // Qt's plugins as the test finds them, whatever the program's copy beside it holds.
        environment.insert(u"QT_PLUGIN_PATH"_s, QLibraryInfo::path(QLibraryInfo::PluginsPath));
        process.setProcessEnvironment(environment);
        if (asRoot) {
            process.setChildProcessModifier([] {
                if (::setgroups(0, nullptr) != 0 || ::setgid(otherUser) != 0 ||
                    ::setuid(otherUser) != 0)
                    ::_exit(125);
            });
        }
        process.start(cli, {u"libraries"_s});
        QVERIFY(process.waitForFinished(60000));
        QFile::setPermissions(portable, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0,
                 process.readAllStandardError().constData());
        QCOMPARE(
            QString::fromUtf8(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts),
            (QStringList{u"Default"_s, u"MultiSegment"_s, u"Portable"_s}));

        QCOMPARE(ivr::test::treeDigest(portable), before);
        QCOMPARE(ivr::test::fileContents(installed.userFolder() + u"/config/kvt.mdb"_s),
                 ivr::test::fileContents(portable + u"/config/kvt.mdb"_s));
        QStringList data = entriesOf(installed.userFolder());
        data.sort();
        QCOMPARE(data,
                 (QStringList{u"Default"_s, u"MultiSegment"_s, u"config"_s, u"ogm"_s, u"tone"_s}));
    }

    void withoutDataTheStartIsRefusedNamingWhereItLooked()
    {
        const QTemporaryDir root;
        const QString executableFolder = root.filePath(u"usr/lib/ivrdesk"_s);
        QVERIFY(QDir().mkpath(executableFolder));
        const ScopedVariable xdg("XDG_DATA_HOME", QFile::encodeName(root.filePath(u"data"_s)));
        try {
            ivr::chooseProgramFolder(executableFolder);
            QFAIL("no error");
        } catch (const ivr::Error& error) {
            QVERIFY2(error.description().contains(executableFolder),
                     qPrintable(error.description()));
            QVERIFY2(error.description().contains(root.filePath(u"usr/share/ivrdesk"_s)),
                     qPrintable(error.description()));
        }
        QCOMPARE(entriesOf(root.path()), QStringList{u"usr"_s});
    }

    // The same through ivrdesk-cli: --home wins over every other place, and a portable copy
    // never makes a folder for its user.
    void theCommandLineChoosesAsTheWindowsDo_data()
    {
        QTest::addColumn<bool>("portable");
        QTest::addColumn<bool>("home");
        QTest::addColumn<bool>("userFolderMade");

        QTest::newRow("installed") << false << false << true;
        QTest::newRow("installed, --home") << false << true << false;
        QTest::newRow("portable") << true << false << false;
        QTest::newRow("portable, --home") << true << true << false;
    }

    void theCommandLineChoosesAsTheWindowsDo()
    {
        QFETCH(bool, portable);
        QFETCH(bool, home);
        QFETCH(bool, userFolderMade);
        const InstalledProgram installed;
        // Each folder's catalogue lists a library of its own, which tells which one was used.
        const ivr::test::TemporaryProgramFolder copy(ivr::test::ProgramData::Installed);
        ivr::Catalogue(copy.installation().cataloguePath()).AddLibrary(u"Portable"_s);
        const ivr::test::TemporaryProgramFolder other(ivr::test::ProgramData::Installed);
        ivr::Catalogue(other.installation().cataloguePath()).AddLibrary(u"Home"_s);
        const QString cli = portable ? copy.filePath(u"ivrdesk-cli"_s) : installed.cli();
        if (portable)
            QVERIFY(QFile::copy(installed.cli(), cli));

        QStringList arguments{u"libraries"_s};
        if (home)
            arguments = QStringList{u"--home"_s, other.path()} + arguments;
        const ivr::test::CliResult result = runCliCopy(cli, arguments, installed.environment());
        QVERIFY2(result.exitCode == 0, qPrintable(result.err));
        QStringList expected{u"Default"_s, u"MultiSegment"_s};
        if (home)
            expected << u"Home"_s;
        else if (portable)
            expected << u"Portable"_s;
        QCOMPARE(result.outLines(), expected);
        QCOMPARE(QFileInfo::exists(installed.userFolder()), userFolderMade);
        QCOMPARE(entriesOf(installed.dataHome()).isEmpty(), !userFolderMade);
    }

    void theVersionAndHelpNeedNoData()
    {
        const QTemporaryDir empty;
        const QString cli = empty.filePath(u"ivrdesk-cli"_s);
        QVERIFY(QFile::copy(QStringLiteral(IVR_CLI_EXECUTABLE), cli));
        const ivr::test::CliResult version = runCliCopy(cli, {u"--version"_s});
        QCOMPARE(version.exitCode, 0);
        // The version on the first line; copyright and licence follow.
        QCOMPARE(version.out.section(u'\n', 0, 0), u"ivrdesk-cli "_s + ivr::programVersion());
        QCOMPARE(runCliCopy(cli, {u"--help"_s}).exitCode, 0);
        const ivr::test::CliResult refused = runCliCopy(cli, {u"libraries"_s});
        QCOMPARE(refused.exitCode, 1);
        QVERIFY2(refused.err.contains(u"Reinstall the program."_s), qPrintable(refused.err));
        QCOMPARE(entriesOf(empty.path()), QStringList{u"ivrdesk-cli"_s});
    }
};

QTEST_GUILESS_MAIN(TestProgramFolderChoice)
#include "tst_programfolderchoice.moc"
