// What ivrdesk-cli plan, check and make refuse on copies of the delivered program folder, and
// that a refusal leaves every byte of the folders around the output folder as it was.

#include "catalogue/catalogue.h"
#include "settings/profilestore.h"
#include "settings/settings.h"
#include "support/clirun.h"
#include "support/programfolder.h"
#include "support/treedigest.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace ivr;
using namespace ivr::test;

namespace {

// The program folder and the folder beside it that a catalogue row or a link could reach.
class Installed
{
public:
    Installed()
    {
        QVERIFY(m_outside.isValid());
        ProfileStore::shared().clear();
        victim = m_outside.filePath(u"victim"_s);
        for (const QString& name : {u"SFTONE.wav"_s, u"1A%%%E%%.mp3"_s}) {
            QFile file(victim + u"/RAZUDUZU/"_s + name);
            QVERIFY(QDir().mkpath(victim + u"/RAZUDUZU"_s) && file.open(QIODevice::WriteOnly));
            file.write("someone else's");
        }
        QFile config(victim + u"/config.ini"_s);
        QVERIFY(config.open(QIODevice::WriteOnly));
    }
    Settings settings(const QString& library)
    {
        m_installation = folder.installation(library);
        return Settings(m_installation);
    }
    QStringList everything() const
    {
        return treeDigest(folder.path()) + treeDigest(m_outside.path());
    }
    CliResult run(const QStringList& arguments) const { return runCliAt(folder.path(), arguments); }

    TemporaryProgramFolder folder{ProgramData::Installed};
    QString victim;

private:
    QTemporaryDir m_outside;
    Installation m_installation;
};

} // namespace

class TestCliMakeGuard : public QObject
{
    Q_OBJECT

private slots:
    // Every verb refuses these libraries, before reading or writing anything of theirs.
    void refusesLibrariesThatLeadOutOfTheProgramFolder_data()
    {
        QTest::addColumn<QString>("library");
        QTest::addColumn<QString>("verb");
        for (const QString& verb : {u"make"_s, u"plan"_s, u"check"_s}) {
            QTest::addRow("catalogue row climbing out, %s", qPrintable(verb)) << u"up"_s << verb;
            QTest::addRow("library folder linked outward, %s", qPrintable(verb))
                << u"Linked"_s << verb;
        }
    }
    void refusesLibrariesThatLeadOutOfTheProgramFolder()
    {
        QFETCH(QString, library);
        QFETCH(QString, verb);
        Installed installed;
        if (library == u"up"_s) {
            // A row that reaches the victim from the program folder: "../<its folder>/victim".
            library = QDir(installed.folder.path()).relativeFilePath(installed.victim);
            QVERIFY(library.startsWith(u"../"_s));
        } else {
            QVERIFY(QFile::link(installed.victim, installed.folder.filePath(library)));
        }
        Catalogue(installed.folder.installation().cataloguePath()).AddLibrary(library);
        const QStringList before = installed.everything();

        const CliResult result = installed.run({verb, u"--library"_s, library});

        QCOMPARE(result.exitCode, 1);
        QVERIFY2(result.err.contains(library) && result.err.contains(u"not opened"_s),
                 qPrintable(result.err));
        QCOMPARE(result.out, QString());
        QCOMPARE(installed.everything(), before);
    }

    // A folder of the user's own files: make refuses and names them, --force deletes them.
    void makeRefusesForeignFilesUnlessForced()
    {
        Installed installed;
        const QString output = installed.folder.filePath(u"Default/RAZUDUZU"_s);
        QStringList mine;
        for (int i = 1; i <= 7; ++i)
            mine << u"memo%1.m4a"_s.arg(i);
        for (const QString& name : mine)
            installed.folder.writeFile(u"Default/RAZUDUZU/"_s + name, "my own recording");
        const QStringList before = installed.everything();

        for (const QString& verb : {u"check"_s, u"plan"_s, u"make"_s}) {
            const CliResult refused = installed.run({verb});
            QCOMPARE(refused.exitCode, 1);
            const QString problem = verb == u"check"_s ? refused.out : refused.err;
            QVERIFY2(problem.contains(u"7 file(s)"_s) && problem.contains(u"memo1.m4a"_s) &&
                         problem.contains(u"and 2 more"_s),
                     qPrintable(problem));
            QCOMPARE(installed.everything(), before);
        }
        QVERIFY(installed.run({u"make"_s}).err.contains(u"--force"_s));

        const CliResult forced = installed.run({u"make"_s, u"--force"_s});
        QCOMPARE(forced.exitCode, 0);
        const QStringList written = QDir(output).entryList(QDir::Files);
        QVERIFY(written.contains(u"SFTONE.wav"_s));
        for (const QString& name : mine)
            QVERIFY(!written.contains(name));
        // Nothing is left beside the output folder but the history copy the Make kept.
        QCOMPARE(QDir(installed.folder.filePath(u"Default"_s))
                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
                 (QStringList{u"RAZUDUZU"_s, u"config.ini"_s, u"history"_s, u"src"_s}));
    }

    // A prompt name from a settings file that leaves its folder is a problem in both kinds of
    // library: plan, check and make report it, and make writes nothing.
    void promptNamesThatLeaveTheirFolder_data()
    {
        QTest::addColumn<QString>("library");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("name");
        QTest::newRow("menu prompt climbing out")
            << u"Default"_s << u"FileName"_s << u"12"_s << u"../../../../etc/passwd"_s
            << u"../../../../etc/passwd"_s;
        QTest::newRow("menu prompt with an absolute path")
            << u"Default"_s << u"FileName"_s << u"11"_s << u"/etc/passwd"_s << u"/etc/passwd"_s;
        QTest::newRow("segment prompt climbing out")
            << u"MultiSegment"_s << u"FileName"_s << u"ogm1"_s << u"1,../../config/config.ini"_s
            << u"../../config/config.ini"_s;
        QTest::newRow("segment prompt with a drive letter")
            << u"MultiSegment"_s << u"FileName"_s << u"ogm2"_s << u"1,C:x.mp3"_s << u"C:x.mp3"_s;
    }
    void promptNamesThatLeaveTheirFolder()
    {
        QFETCH(QString, library);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, name);
        Installed installed;
        QCOMPARE(installed.run({u"make"_s, u"--library"_s, library}).exitCode, 0);
        const Settings settings = installed.settings(library);
        settings.WriteFileNameValue(key, value);
        QCOMPARE(settings.ReadLibraryValue(section, key, QString()), value);
        const QStringList before = installed.everything();

        for (const QString& verb : {u"plan"_s, u"check"_s, u"make"_s}) {
            const CliResult result = installed.run({verb, u"--library"_s, library});
            QCOMPARE(result.exitCode, 1);
            const QString problem = verb == u"check"_s ? result.out : result.err;
            QVERIFY2(problem.contains(u"\""_s + name + u"\" "_s) &&
                         problem.contains(u"is not a file name"_s),
                     qPrintable(verb + u": "_s + problem));
            if (verb == u"plan"_s)
                QVERIFY(!result.out.contains(name));
        }
        QCOMPARE(installed.everything(), before);
    }
};

QTEST_GUILESS_MAIN(TestCliMakeGuard)
#include "tst_cli_makeguard.moc"
