/*
 * Runs readelf on the built ELF files and checks the dynamic section of each as text. One test
 * takes a table of binary, library and expected answer, and looks for the library among the direct
 * dependencies. The other gathers the built files from their folders and checks each entry of the
 * search paths stored in them. Nothing is built or loaded here, so the build must be complete and
 * readelf must be installed.
 */
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// Goes by the first four bytes, which shared libraries have as well, so modules pass too. A file
// that can't be opened or is shorter gives false.
bool isElfExecutable(const QString& path)
{
    QFile file(path);
    // The literal is in two parts because the E would otherwise be read as another digit of the
    // hex escape.
    return file.open(QIODevice::ReadOnly) && file.read(4) == "\x7f"
                                                             "ELF";
}

// The executables and modules the build makes: the program folder's, the tests' and the
// benchmarks'.
QStringList builtExecutables()
{
    // cleanPath() takes out the "/..", so the paths found can be compared as plain strings with
    // those built from IVR_PROGRAM_FOLDER.
    const QString buildFolder = QDir::cleanPath(QStringLiteral(IVR_PROGRAM_FOLDER) + u"/.."_s);
    QStringList found;
    // The iterator doesn't go into subfolders, which is why "ivrdesk/lib" is listed by itself.
    for (const QString& folder : {u"ivrdesk"_s, u"ivrdesk/lib"_s, u"tests"_s, u"bench"_s}) {
        QDirIterator files(buildFolder + u'/' + folder, QDir::Files | QDir::Executable);
        while (files.hasNext()) {
            const QString path = files.next();
            // Scripts can have the executable bit too, so the contents decide.
            if (isElfExecutable(path))
                found << path;
        }
    }
    return found;
}

} // namespace

class TestLibrarySearchPath : public QObject
{
    Q_OBJECT

private slots:
    // What only some sessions need is named by its module alone, never by what every start
    // loads: the executables (the benchmark of start-up among them) and through them the core.
    void heavyLibrariesAreNeededByTheirModuleOnly_data()
    {
        QTest::addColumn<QString>("binary");
        QTest::addColumn<QString>("library");
        QTest::addColumn<bool>("needed");

        // Three executables by four libraries give twelve rows that expect no dependency.
        for (const QString& executable :
             {u"ivrdesk"_s, u"ivrdesk-cli"_s, u"startup_firstpaint"_s}) {
            for (const QString& library : {u"libarchive.so"_s, u"libQt6Multimedia.so"_s,
                                           u"libgstreamer-1.0.so"_s, u"libespeak-ng.so"_s}) {
                QTest::addRow("%s, %s", qPrintable(executable), qPrintable(library))
                    << executable << library << false;
            }
        }
        // The rows that expect a dependency also show that the search can find these three names;
        // a misspelt one would otherwise pass as "not needed".
        QTest::newRow("archive module")
            << u"lib/libivrdesk_archive.so"_s << u"libarchive.so"_s << true;
        QTest::newRow("playback module")
            << u"lib/libivrdesk_playback.so"_s << u"libQt6Multimedia.so"_s << true;
        QTest::newRow("audio tools module")
            << u"lib/libivrdesk_audiotools.so"_s << u"libgstreamer-1.0.so"_s << true;
    }

    void heavyLibrariesAreNeededByTheirModuleOnly()
    {
        QFETCH(QString, binary);
        QFETCH(QString, library);
        QFETCH(bool, needed);
        const QString path = QStringLiteral(IVR_PROGRAM_FOLDER) + u'/' + binary;
        QVERIFY2(isElfExecutable(path), qPrintable(path));
        QProcess readelf;
        readelf.start(u"readelf"_s, {u"-d"_s, path});
        QVERIFY2(readelf.waitForFinished(30000) && readelf.exitCode() == 0, qPrintable(path));
        const QString dynamic = QString::fromLocal8Bit(readelf.readAllStandardOutput());
        // Output without a single NEEDED entry would satisfy every row that expects false, so it
        // counts as a failure.
        QVERIFY2(dynamic.contains(u"(NEEDED)"_s), qPrintable(dynamic));
        // The closing bracket is left out so that a version suffix still matches, as in
        // "[libarchive.so.13]".
        QCOMPARE(dynamic.contains(u"Shared library: ["_s + library), needed);
    }

    // An empty or relative entry makes the loader search the folder the program is started
    // from, where anybody's library may lie.
    void noExecutableSearchesTheCurrentFolder()
    {
        const QStringList executables = builtExecutables();
        // The command line program and the three modules must be among the files found; otherwise
        // a wrong folder would leave little to check and the test would pass.
        QVERIFY(executables.contains(QStringLiteral(IVR_CLI_EXECUTABLE)));
        for (const char* module : {"playback", "audiotools", "archive"}) {
            QVERIFY2(executables.contains(QStringLiteral(IVR_PROGRAM_FOLDER "/lib/libivrdesk_") +
                                          QLatin1StringView(module) + u".so"_s),
                     module);
        }
        QVERIFY(executables.size() > 3);
        // The second group is the text in the brackets: "(RUNPATH) Library runpath: [$ORIGIN/lib]"
        // gives "$ORIGIN/lib". A file without such an entry has no match and passes.
        const QRegularExpression searchPath(u"\\((RPATH|RUNPATH)\\)[^\\[]*\\[([^\\]]*)\\]"_s);
        for (const QString& executable : executables) {
            QProcess readelf;
            readelf.start(u"readelf"_s, {u"-d"_s, executable});
            QVERIFY2(readelf.waitForFinished(30000) && readelf.exitCode() == 0,
                     qPrintable(executable));
            const QString dynamic = QString::fromLocal8Bit(readelf.readAllStandardOutput());
            auto matches = searchPath.globalMatch(dynamic);
            while (matches.hasNext()) {
                const QString entries = matches.next().captured(2);
                // split() keeps empty parts, so "/a::/b" gives an empty entry in the middle, which
                // fails the check below.
                for (const QString& entry : entries.split(u':')) {
                    // The loader puts the folder of the file itself in place of $ORIGIN, so such
                    // an entry doesn't depend on where the program is started.
                    QVERIFY2(entry.startsWith(u'/') || entry.startsWith(u"$ORIGIN"_s) ||
                                 entry.startsWith(u"${ORIGIN}"_s),
                             qPrintable(executable + u": \""_s + entries + u'"'));
                }
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestLibrarySearchPath)
#include "tst_librarysearchpath.moc"
