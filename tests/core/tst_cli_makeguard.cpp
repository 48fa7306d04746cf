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
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <sys/stat.h>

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
            QVERIFY2(problem.contains(u"would be deleted (7)"_s) && problem.contains(u"memo1.m4a"_s) &&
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

    // A prompt that is a link (wherever it leads) or no regular file is a problem in both kinds
    // of library: plan, check and make name it, and make copies nothing through it.
    void promptsThatAreNoRegularFiles_data()
    {
        QTest::addColumn<QString>("library");
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<QString>("kind");
        for (const char* kind : {"link", "dangling link", "FIFO", "folder"}) {
            QTest::addRow("menu tree, %s", kind)
                << u"Default"_s << u"Default/src/welcome.mp3"_s << QString::fromLatin1(kind);
            QTest::addRow("multi-segment, %s", kind)
                << u"MultiSegment"_s << u"ogm/src/greeting.mp3"_s << QString::fromLatin1(kind);
        }
    }
    void promptsThatAreNoRegularFiles()
    {
        QFETCH(QString, library);
        QFETCH(QString, prompt);
        QFETCH(QString, kind);
        Installed installed;
        QCOMPARE(installed.run({u"make"_s, u"--library"_s, library}).exitCode, 0);
        const QString path = installed.folder.filePath(prompt);
        QVERIFY(QFile::remove(path));
        // The victim's settings file stands for a file a prompt must never carry out.
        const QString victim = installed.victim + u"/config.ini"_s;
        if (kind == u"link"_s)
            QVERIFY(QFile::link(victim, path));
        else if (kind == u"dangling link"_s)
            QVERIFY(QFile::link(victim + u".gone"_s, path));
        else if (kind == u"FIFO"_s)
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
        else
            QVERIFY(QDir().mkdir(path));
        const QStringList before = installed.everything();
        const QString named =
            kind.endsWith(u"link"_s) ? u"is a link"_s : u"is not a regular file"_s;

        for (const QString& verb : {u"plan"_s, u"check"_s, u"make"_s}) {
            const CliResult result = installed.run({verb, u"--library"_s, library});
            QCOMPARE(result.exitCode, 1);
            const QString problem = verb == u"check"_s ? result.out : result.err;
            QVERIFY2(problem.contains(path) && problem.contains(named),
                     qPrintable(verb + u": "_s + problem));
            QCOMPARE(installed.everything(), before);
        }
    }

    // What stops Make stops check and plan first, by the same rule: a folder name too long for
    // the staging folder beside it, a set past the size total's count, a NUL in a name. The row
    // just inside the name's limit makes its set.
    void limitsMakeWouldStopOn_data()
    {
        QTest::addColumn<QString>("limit");
        QTest::addColumn<bool>("beyond");
        QTest::addColumn<QString>("named");
        QTest::newRow("output folder name of 239 bytes")
            << u"name"_s << true << u"takes 239 bytes"_s;
        QTest::newRow("output folder name of 238 bytes") << u"name"_s << false << QString();
        QTest::newRow("set past 2147483647 bytes") << u"size"_s << true << u"2147483647"_s;
        // A name would end at the NUL at the system's edge.
        QTest::newRow("NUL in a menu list") << u"nul"_s << true << u"would not lie directly"_s;
    }
    void limitsMakeWouldStopOn()
    {
        QFETCH(QString, limit);
        QFETCH(bool, beyond);
        QFETCH(QString, named);
        Installed installed;
        // The tone file is copied into every set and never read as a prompt's audio.
        const QString tone = installed.folder.filePath(u"tone/SFTONE.wav"_s);
        // A stored path holds at most 254 bytes, so the long name sits right in the temporary
        // folder.
        std::unique_ptr<QTemporaryDir> longName;
        if (limit == u"name"_s) {
            const QString temporary = QDir::tempPath();
            QVERIFY2(temporary.size() < 15, qPrintable(temporary));
            longName = std::make_unique<QTemporaryDir>(
                temporary + u'/' + QString(beyond ? 233 : 232, u'n') + u"XXXXXX"_s);
            QVERIFY(longName->isValid());
            QCOMPARE(QFileInfo(longName->path()).fileName().size(), beyond ? 239 : 238);
            QVERIFY(installed.settings(u"Default"_s).WriteFilePath(1, longName->path()));
        } else if (limit == u"nul"_s) {
            QByteArray bytes = installed.folder.readFile(u"Default/config.ini"_s);
            QVERIFY(bytes.contains("\n12=1,2"));
            const QByteArray withNul = QByteArray("\n12=1,") + '\0' + '2';
            installed.folder.writeFile(u"Default/config.ini"_s, bytes.replace("\n12=1,2", withNul));
        } else {
            // Sparse: the plan counts the size the copy would have.
            QFile big(tone);
            QVERIFY(big.resize(qint64(1) << 31));
        }
        ProfileStore::shared().clear();
        // The big file is compared by its size: hashing 2 GiB proves nothing more.
        const auto everything = [&] {
            return treeDigest(installed.folder.path(),
                              [](const QString& path) { return path == u"tone/SFTONE.wav"_s; }) +
                   treeDigest(installed.victim) +
                   (longName ? treeDigest(longName->path()) : QStringList()) +
                   QStringList{QString::number(QFileInfo(tone).size())};
        };
        const QStringList before = everything();
        if (!beyond) {
            const CliResult made = installed.run({u"make"_s, u"--library"_s, u"Default"_s});
            QVERIFY2(made.exitCode == 0, qPrintable(made.err));
            return;
        }
        for (const QString& verb : {u"plan"_s, u"check"_s, u"make"_s}) {
            const CliResult result = installed.run({verb, u"--library"_s, u"Default"_s});
            QCOMPARE(result.exitCode, 1);
            const QString problem = verb == u"check"_s ? result.out : result.err;
            QVERIFY2(problem.contains(named), qPrintable(verb + u": "_s + problem));
            QCOMPARE(everything(), before);
        }
    }

    // The set of another library is its own, the shared multi-segment set included: a menu-tree
    // library pointed at it is refused by plan, check and make, naming whose it is.
    void refusesAnotherLibrarysOutputFolder_data()
    {
        QTest::addColumn<bool>("multiSegmentSet");
        QTest::newRow("the multi-segment set") << true;
        QTest::newRow("another menu-tree library's set") << false;
    }
    void refusesAnotherLibrarysOutputFolder()
    {
        QFETCH(bool, multiSegmentSet);
        Installed installed;
        QString output;
        QString whose;
        if (multiSegmentSet) {
            QCOMPARE(installed.run({u"make"_s, u"--library"_s, u"MultiSegment"_s}).exitCode, 0);
            output = installed.folder.filePath(u"ogm/RAZUDUZU"_s);
            whose = u"multi-segment libraries"_s;
        } else {
            installed.folder.writeFile(u"Other/config.ini"_s,
                                       installed.folder.readFile(u"Default/config.ini"_s));
            Catalogue(installed.folder.installation().cataloguePath()).AddLibrary(u"Other"_s);
            output = installed.victim + u"/OtherSet"_s;
            // A stored folder that does not exist is shown as the default one.
            QVERIFY(QDir().mkpath(output));
            const Settings other = installed.settings(u"Other"_s);
            QVERIFY(other.WriteFilePath(0, installed.folder.filePath(u"Default/src"_s)));
            QVERIFY(other.WriteFilePath(1, output));
            const CliResult made = installed.run({u"make"_s, u"--library"_s, u"Other"_s});
            QVERIFY2(made.exitCode == 0, qPrintable(made.err));
            whose = u"voice library \"Other\""_s;
        }
        QVERIFY(QFileInfo::exists(output + u"/SFTONE.wav"_s));
        QVERIFY(installed.settings(u"Default"_s).WriteFilePath(1, output));
        ProfileStore::shared().clear();
        const QStringList before = installed.everything();

        for (const QString& verb : {u"plan"_s, u"check"_s, u"make"_s}) {
            const CliResult result = installed.run({verb, u"--library"_s, u"Default"_s});
            QCOMPARE(result.exitCode, 1);
            const QString problem = verb == u"check"_s ? result.out : result.err;
            QVERIFY2(problem.contains(u"output folder of the "_s + whose),
                     qPrintable(verb + u": "_s + problem));
            QCOMPARE(installed.everything(), before);
        }
    }
};

QTEST_GUILESS_MAIN(TestCliMakeGuard)
#include "tst_cli_makeguard.moc"
