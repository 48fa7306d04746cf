// A library whose settings file is missing or is no readable regular file has no set to make: a
// set of defaults would replace the library's own. plan, check, the preview and make name the
// problem, in both kinds of library, and every byte around the library stays as it was.

#include "catalogue/catalogue.h"
#include "settings/profilestore.h"
#include "settings/settings.h"
#include "support/clirun.h"
#include "support/programfolder.h"
#include "support/treedigest.h"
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

enum class SettingsFile
{
    Missing,
    DanglingLink,
    LinkToFile, // a readable settings file elsewhere: still never read through the link
    Fifo,
    Folder,
    Unreadable
};

// Puts the state in place of the library's settings file; the outside file is left beside the
// program folder.
void breakSettingsFile(const TemporaryProgramFolder& folder, const QString& library,
                       SettingsFile state, const QString& outside)
{
    const QString path = folder.filePath(library + u"/config.ini"_s);
    const QByteArray bytes = folder.readFile(library + u"/config.ini"_s);
    QVERIFY(QFile::remove(path));
    const QByteArray encoded = QFile::encodeName(path);
    switch (state) {
    case SettingsFile::Missing:
        break;
    case SettingsFile::DanglingLink:
        QVERIFY(QFile::link(outside + u"/gone.ini"_s, path));
        break;
    case SettingsFile::LinkToFile: {
        QFile copy(outside + u"/config.ini"_s);
        QVERIFY(copy.open(QIODevice::WriteOnly) && copy.write(bytes) == bytes.size());
        copy.close();
        QVERIFY(QFile::link(copy.fileName(), path));
        break;
    }
    case SettingsFile::Fifo:
        QCOMPARE(::mkfifo(encoded.constData(), 0644), 0);
        break;
    case SettingsFile::Folder:
        QVERIFY(QDir().mkdir(path));
        break;
    case SettingsFile::Unreadable:
        folder.writeFile(library + u"/config.ini"_s, bytes);
        QCOMPARE(::chmod(encoded.constData(), 0), 0);
        break;
    }
}

} // namespace

class TestCliSettingsFile : public QObject
{
    Q_OBJECT

private slots:
    void settingsFileThatCannotBeMadeFrom_data()
    {
        QTest::addColumn<QString>("library");
        QTest::addColumn<int>("libraryType");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("named");
        const QList<std::pair<const char*, SettingsFile>> states = {
            {"missing", SettingsFile::Missing},
            {"dangling link", SettingsFile::DanglingLink},
            {"link to a readable file", SettingsFile::LinkToFile},
            {"FIFO", SettingsFile::Fifo},
            {"folder", SettingsFile::Folder},
            {"unreadable", SettingsFile::Unreadable}};
        for (const auto& [name, state] : states) {
            // Root reads every file, so the unreadable case needs an ordinary user.
            if (state == SettingsFile::Unreadable && ::geteuid() == 0)
                continue;
            const QString named = state == SettingsFile::Missing      ? u"is missing"_s
                                  : state == SettingsFile::Unreadable ? u"cannot be read"_s
                                                                      : u"not a regular file"_s;
            QTest::addRow("menu tree, %s", name) << u"Default"_s << 0 << int(state) << named;
            QTest::addRow("multi-segment, %s", name)
                << u"MultiSegment"_s << 2 << int(state) << named;
        }
    }
    void settingsFileThatCannotBeMadeFrom()
    {
        QFETCH(QString, library);
        QFETCH(int, libraryType);
        QFETCH(int, state);
        QFETCH(QString, named);
        TemporaryProgramFolder folder(ProgramData::Installed);
        QTemporaryDir outside;
        QVERIFY(outside.isValid());
        ProfileStore::shared().clear();
        // Make once, so that there is a set the defaults could replace.
        QCOMPARE(runCliAt(folder.path(), {u"make"_s, u"--library"_s, library}).exitCode, 0);
        breakSettingsFile(folder, library, SettingsFile(state), outside.path());
        const auto everything = [&] {
            return treeDigest(folder.path()) + treeDigest(outside.path());
        };
        const QStringList before = everything();

        for (const QString& verb : {u"plan"_s, u"check"_s, u"make"_s}) {
            const CliResult result = runCliAt(folder.path(), {verb, u"--library"_s, library});
            QCOMPARE(result.exitCode, 1);
            const QString told = verb == u"check"_s ? result.out : result.err;
            QVERIFY2(told.contains(u"config.ini"_s) && told.contains(named), qPrintable(told));
            if (verb == u"plan"_s)
                QCOMPARE(result.out, QString());
            QCOMPARE(everything(), before);
        }

        const Installation installation = folder.installation(library);
        const Settings settings(installation);
        const LibraryPreview preview = previewOpenedLibrary(settings, libraryType);
        QVERIFY(preview.report.hasProblems());
        QCOMPARE(preview.report.setProblems.size(), 1);
        QVERIFY(preview.report.setProblems.first().contains(named));
        QCOMPARE(everything(), before);
    }

    // The same library with its settings file in place passes, so the rows above fail for the
    // settings file alone.
    void readableSettingsFilePasses_data()
    {
        QTest::addColumn<QString>("library");
        QTest::newRow("menu tree") << u"Default"_s;
        QTest::newRow("multi-segment") << u"MultiSegment"_s;
    }
    void readableSettingsFilePasses()
    {
        QFETCH(QString, library);
        TemporaryProgramFolder folder(ProgramData::Installed);
        for (const QString& verb : {u"plan"_s, u"make"_s}) {
            const CliResult result = runCliAt(folder.path(), {verb, u"--library"_s, library});
            QVERIFY2(result.exitCode == 0, qPrintable(result.err));
        }
    }
};

QTEST_GUILESS_MAIN(TestCliSettingsFile)
#include "tst_cli_settingsfile.moc"
