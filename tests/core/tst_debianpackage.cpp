/*
 * Builds the Debian package, unpacks it into a temporary root and examines the result with the
 * distribution's own tools and by running the programs from there. The setup slot leaves the
 * package's path and the unpacked tree behind, and the tests after it work on these. Programs run
 * with an environment that puts the home and data folders in the same temporary folder, so the
 * real user's data stays out of it. The data folder is shared by the tests, and the one for the
 * first start requires that none exists yet, so a test placed before it must not run a command
 * that makes it.
 */
#include "settings/programversion.h"
#include "support/packagebuild.h"
#include "support/treedigest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>

using namespace Qt::Literals::StringLiterals;
using ivr::test::ProcessResult;
using ivr::test::runProcess;
using ivr::test::treeDigest;

namespace {

// Empty parts are skipped so that the newline at the end of an output adds no entry; the tests
// that count lines rely on that.
QStringList lines(const QString& text)
{
    return text.split(u'\n', Qt::SkipEmptyParts);
}

} // namespace

// The .deb as `cpack -G DEB` makes it, unpacked with dpkg-deb into a root of the test's own and
// run from there by a user whose home is the test's too.
class TestDebianPackage : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this before the other slots and skips them if it fails, so they can count on the
    // package and the unpacked root.
    void initTestCase()
    {
        QVERIFY(m_work.isValid());
        m_package = ivr::test::buildPackage(u"DEB"_s, m_work.filePath(u"out"_s));
        QVERIFY(!m_package.isEmpty());
        // With -x dpkg-deb only unpacks the files: it needs no root rights, registers nothing with
        // the system and runs no maintainer scripts. It makes the root folder itself, as only that
        // last folder is missing.
        const ProcessResult unpacked = runProcess(u"dpkg-deb"_s, {u"-x"_s, m_package, root()});
        QVERIFY2(unpacked.exitCode == 0, qPrintable(unpacked.err));
        // HOME points here, so the folder has to exist before a program is run.
        QVERIFY(QDir().mkpath(m_work.filePath(u"home"_s)));
    }

    void theProgramIsLaidOutAsAnInstalledOne_data()
    {
        QTest::addColumn<QString>("path");
        // The path serves as the row's name too, so a missing file is named in the report.
        for (const char* path : {"usr/lib/ivrdesk/ivrdesk",
                                 "usr/lib/ivrdesk/ivrdesk-cli",
                                 "usr/lib/ivrdesk/lib/libivrdesk_playback.so",
                                 "usr/lib/ivrdesk/lib/libivrdesk_audiotools.so",
                                 "usr/lib/ivrdesk/lib/libivrdesk_archive.so",
                                 "usr/share/ivrdesk/config/config.ini",
                                 "usr/share/ivrdesk/config/0/config.ini",
                                 "usr/share/ivrdesk/config/big5.lng",
                                 "usr/share/ivrdesk/config/kvt.mdb",
                                 "usr/share/ivrdesk/tone/SFTONE.wav",
                                 "usr/share/ivrdesk/Default/config.ini",
                                 "usr/share/ivrdesk/MultiSegment/config.ini",
                                 "usr/share/ivrdesk/ogm/src",
                                 "usr/share/applications/ivrdesk.desktop",
                                 "usr/share/icons/hicolor/scalable/apps/ivrdesk.svg",
                                 "usr/share/metainfo/org.ivrdesk.ivrdesk.metainfo.xml",
                                 "usr/share/man/man1/ivrdesk.1.gz",
                                 "usr/share/man/man1/ivrdesk-cli.1.gz",
                                 "usr/share/bash-completion/completions/ivrdesk-cli",
                                 "usr/share/doc/ivrdesk/copyright",
                                 "usr/share/doc/ivrdesk/changelog.gz"})
            QTest::newRow(path) << QString::fromLatin1(path);
    }

    void theProgramIsLaidOutAsAnInstalledOne()
    {
        QFETCH(QString, path);
        // exists() follows links, so a link that leads nowhere counts as missing.
        QVERIFY2(QFileInfo::exists(root() + u'/' + path), qPrintable(path));
    }

    // The distribution's libraries serve the installed program: nothing of them is bundled, and
    // the commands in /usr/bin lead to the executables beside the modules.
    void theCommandsAreLinksAndNothingIsBundled()
    {
        for (const QString& program : {u"ivrdesk"_s, u"ivrdesk-cli"_s}) {
            const QString link = root() + u"/usr/bin/"_s + program;
            // This check has to come first, since read_symlink throws for a path that is no link.
            // read_symlink gives the target as it is stored, which is what tells a relative link
            // from an absolute one.
            QVERIFY(QFileInfo(link).isSymLink());
            // Relative, so it leads there in whatever root the package is unpacked.
            QCOMPARE(QString::fromStdString(
                         std::filesystem::read_symlink(QFile::encodeName(link).toStdString())),
                     u"../lib/ivrdesk/"_s + program);
        }
        // The whole listing is compared and not just searched, so one more library in this folder
        // fails the test. entryList sorts by name, and the expected names have to stand in that
        // order.
        QCOMPARE(QDir(root() + u"/usr/lib/ivrdesk/lib"_s).entryList(QDir::Files),
                 (QStringList{u"libivrdesk_archive.so"_s, u"libivrdesk_audiotools.so"_s,
                              u"libivrdesk_playback.so"_s}));
        // Hidden entries and folders are listed as well, so nothing else can sit beside the
        // executables unnoticed.
        QCOMPARE(QDir(root() + u"/usr/lib/ivrdesk"_s)
                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 (QStringList{u"ivrdesk"_s, u"ivrdesk-cli"_s, u"lib"_s}));
    }

    // What the program loads by name at run time belongs to a package the .deb depends on: the
    // GStreamer elements of conversion (lamemp3enc among them), espeak-ng's voices, Qt's SQLite
    // driver and Qt Multimedia's back end; the linked libraries come through shlibdeps.
    void theDependenciesHoldWhatIsLoadedAtRunTime_data()
    {
        QTest::addColumn<QString>("file"); // a file of the machine's, or a package name
        QTest::newRow("MP3 encoder lamemp3enc") << u"gstreamer-1.0/libgstlame.so"_s;
        QTest::newRow("decodebin") << u"gstreamer-1.0/libgstplayback.so"_s;
        QTest::newRow("audioconvert") << u"gstreamer-1.0/libgstaudioconvert.so"_s;
        QTest::newRow("audioresample") << u"gstreamer-1.0/libgstaudioresample.so"_s;
        QTest::newRow("appsrc and appsink") << u"gstreamer-1.0/libgstapp.so"_s;
        QTest::newRow("WAV decoder") << u"gstreamer-1.0/libgstwavparse.so"_s;
        QTest::newRow("AIFF decoder") << u"gstreamer-1.0/libgstaiff.so"_s;
        QTest::newRow("AAC decoder") << u"gstreamer-1.0/libgstfaad.so"_s;
        QTest::newRow("WMA: the ASF reader") << u"gstreamer-1.0/libgstasf.so"_s;
        QTest::newRow("WMA decoder") << u"gstreamer-1.0/libgstlibav.so"_s;
        QTest::newRow("espeak-ng voices") << u"espeak-ng-data/phontab"_s;
        QTest::newRow("SQLite driver") << u"qt6/plugins/sqldrivers/libqsqlite.so"_s;
        QTest::newRow("Qt Multimedia back end")
            << u"qt6/plugins/multimedia/libgstreamermediaplugin.so"_s;
        QTest::newRow("Play: the sound output it picks") << u"gstreamer-1.0/libgstautodetect.so"_s;
        QTest::newRow("Play: the desktop's sound server") << u"gstreamer-1.0/libgstpulseaudio.so"_s;
        QTest::newRow("linked: Qt Core") << u"libQt6Core.so.6"_s;
        QTest::newRow("linked: libarchive") << u"libarchive.so.13"_s;
        QTest::newRow("linked: GStreamer") << u"libgstreamer-1.0.so.0"_s;
    }

    // Asks dpkg which package of this machine owns the file, then looks for that package in the
    // Depends field of the .deb. The packages must therefore be installed where the test runs; a
    // file that no package owns fails the row.
    void theDependenciesHoldWhatIsLoadedAtRunTime()
    {
        QFETCH(QString, file);
        const ProcessResult depends = runProcess(u"dpkg-deb"_s, {u"-f"_s, m_package, u"Depends"_s});
        QCOMPARE(depends.exitCode, 0);
        // The pattern starts with a wildcard so that the row needn't name the folder, which
        // differs between architectures.
        const ProcessResult owner = runProcess(u"dpkg"_s, {u"-S"_s, u"*/"_s + file});
        QVERIFY2(owner.exitCode == 0, qPrintable(owner.err));
        // dpkg answers with lines such as "package:amd64: /path/file", so the text before the
        // first colon is the bare name. If several lines come back, the first one counts.
        const QString package = owner.out.section(u':', 0, 0);
        // The name has to stand alone in the list: at its start or after a comma, and followed by
        // a version in brackets, a comma or the end. Without this "libfoo" would be found in
        // "libfoo-extra". Names are escaped because they may hold dots and plus signs.
        const QRegularExpression named(u"(^|, )"_s + QRegularExpression::escape(package) +
                                       u"( \\(|,|$)"_s);
        QVERIFY2(named.match(depends.out.trimmed()).hasMatch(),
                 qPrintable(package + u" is not in: "_s + depends.out));
    }

    // Takes the version from the package's control data and holds everything else that states one
    // against it: the version built into this test, both programs, the changelog and the metainfo.
    void everyVersionSaysThePackagesVersion()
    {
        const ProcessResult version = runProcess(u"dpkg-deb"_s, {u"-f"_s, m_package, u"Version"_s});
        const QString packageVersion = version.out.trimmed();
        QCOMPARE(packageVersion, ivr::programVersion());
        for (const QString& program : {u"ivrdesk"_s, u"ivrdesk-cli"_s}) {
            // The commands are run through their links in usr/bin, so this also shows that the
            // links lead to programs that start.
            const ProcessResult told =
                runProcess(root() + u"/usr/bin/"_s + program, {u"--version"_s}, environment());
            QCOMPARE(told.exitCode, 0);
            // The version on the first line; copyright and licence follow.
            QCOMPARE(told.out.section(u'\n', 0, 0), program + u' ' + packageVersion);
        }
        // A Debian changelog starts with its newest entry, as "name (version) distribution", so
        // the start of the text is enough to check.
        const ProcessResult changelog =
            runProcess(u"zcat"_s, {root() + u"/usr/share/doc/ivrdesk/changelog.gz"_s});
        QVERIFY(changelog.out.startsWith(u"ivrdesk ("_s + packageVersion + u") "_s));
        QFile metainfo(root() + u"/usr/share/metainfo/org.ivrdesk.ivrdesk.metainfo.xml"_s);
        QVERIFY(metainfo.open(QIODevice::ReadOnly));
        // The closing quote belongs to what is searched for, or version 1.2 would be found in
        // 1.20.
        QVERIFY(
            metainfo.readAll().contains("<release version=\"" + packageVersion.toUtf8() + "\""));
    }

    // The first start makes the user's folder from the delivered data; plan and make work in
    // it; a start after that leaves it byte for byte as it was.
    void theFirstStartMakesTheUsersFolder()
    {
        const QString cli = root() + u"/usr/bin/ivrdesk-cli"_s;
        const QString userFolder = dataHome() + u"/ivrdesk"_s;
        // Holds only if no earlier test had a program make its data. Without it the run below
        // would not be a first start.
        QVERIFY(!QFileInfo::exists(dataHome()));
        // Listing the libraries is enough to have the folder made, and its output shows that the
        // delivered catalogue can be read at once.
        const ProcessResult first = runProcess(cli, {u"libraries"_s}, environment(), u"/"_s);
        QVERIFY2(first.exitCode == 0, qPrintable(first.err));
        QCOMPARE(lines(first.out), (QStringList{u"Default"_s, u"MultiSegment"_s}));
        // The predicate names what to leave out: the record of delivered files, which the program
        // writes itself and the package doesn't hold. Everything else must equal the delivered
        // tree.
        QCOMPARE(
            treeDigest(userFolder,
                       [](const QString& path) { return path == u"config/delivered.sha256"_s; }),
            treeDigest(root() + u"/usr/share/ivrdesk"_s));
        // The digest is of the whole data folder and not just of the program's part, so a lock or
        // staging folder left beside it would show as well.
        const QStringList seeded = treeDigest(dataHome());
        QCOMPARE(runProcess(cli, {u"libraries"_s}, environment()).exitCode, 0);
        QCOMPARE(treeDigest(dataHome()), seeded);

        const ProcessResult plan = runProcess(cli, {u"plan"_s}, environment());
        QVERIFY2(plan.exitCode == 0, qPrintable(plan.err));
        // Guards the count below, which would also hold for an empty plan and an empty folder.
        QVERIFY(lines(plan.out).size() > 3);
        const ProcessResult make = runProcess(cli, {u"make"_s}, environment());
        QVERIFY2(make.exitCode == 0, qPrintable(make.err));
        // Each line of the plan stands for one file to make, so after make the output folder holds
        // as many files as the plan has lines. No library is named, and the files land in Default.
        QCOMPARE(QDir(userFolder + u"/Default/RAZUDUZU"_s).entryList(QDir::Files).size(),
                 lines(plan.out).size());
        const QStringList made = treeDigest(dataHome());
        // Planning again after make gives the same text and writes nothing.
        QCOMPARE(runProcess(cli, {u"plan"_s}, environment()).out, plan.out);
        QCOMPARE(treeDigest(dataHome()), made);
        // With XDG_DATA_HOME set, the usual place below the home folder must stay unused.
        QVERIFY(!QFileInfo::exists(m_work.filePath(u"home/.local"_s)));
    }

    // The modules load from /usr/lib/ivrdesk/lib and find the system's GStreamer elements and
    // espeak-ng voices, which the package brings none of.
    void conversionAndSpeechWorkInstalled_data()
    {
        QTest::addColumn<QStringList>("arguments"); // OUT stands for the prompt made
        QTest::newRow("convert") << QStringList{
            u"prompt"_s, u"convert"_s, root() + u"/usr/share/ivrdesk/tone/SFTONE.wav"_s, u"OUT"_s};
        // One row for each language, since each needs a voice of its own on the machine.
        for (const QString& language : {u"en"_s, u"zh"_s, u"yue"_s}) {
            QTest::addRow("speak %s", qPrintable(language)) << QStringList{
                u"prompt"_s, u"speak"_s, u"--lang"_s, language, u"1 2 3"_s, u"OUT"_s};
        }
    }

    // Runs one prompt command and then has the program itself read the file it made, so an exit
    // code of 0 with a useless file doesn't pass.
    void conversionAndSpeechWorkInstalled()
    {
        QFETCH(QStringList, arguments);
        // Counting up gives each row a file of its own, prompt-1.mp3, prompt-2.mp3 and so on, so
        // no row can pass on the output of an earlier one.
        const QString out = m_work.filePath(u"prompt-%1.mp3"_s.arg(++m_prompts));
        // The rows hold a placeholder because the name isn't known when they are built. Each row
        // must contain it, as replace needs a valid index and indexOf gives -1 for a missing word.
        arguments.replace(arguments.indexOf(u"OUT"_s), out);
        const ProcessResult made =
            runProcess(root() + u"/usr/bin/ivrdesk-cli"_s, arguments, environment());
        QVERIFY2(made.exitCode == 0, qPrintable(made.err));
        const ProcessResult info = runProcess(root() + u"/usr/bin/ivrdesk-cli"_s,
                                              {u"prompt"_s, u"info"_s, out}, environment());
        QVERIFY2(info.out.startsWith(u"MPEG\t"_s), qPrintable(info.out + info.err));
    }

    // Only errors fail the test. Warnings and other remarks are written to the test's log, where a
    // maintainer can read them.
    void lintianFindsNoError()
    {
        const ProcessResult lintian =
            runProcess(u"lintian"_s, {u"--no-tag-display-limit"_s, m_package});
        // Lintian can end with a nonzero code because of what it found in the package, so any code
        // from 0 up is accepted here and the output decides.
        QVERIFY2(lintian.exitCode >= 0, qPrintable(lintian.err));
        QStringList errors;
        for (const QString& line : lines(lintian.out)) {
            if (line.startsWith(u"E: "_s))
                errors << line;
            else
                qInfo("%s", qPrintable(line));
        }
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
        // Lintian's own troubles go to stderr and would otherwise pass as a package without
        // errors.
        QVERIFY2(!lintian.err.contains(u"E: "_s) && !lintian.err.contains(u"error"_s),
                 qPrintable(lintian.err));
    }

    void theDesktopEntryAndMetainfoValidate()
    {
        // The validator can print warnings and still exit with 0, so its output must be empty as
        // well.
        const ProcessResult desktop = runProcess(
            u"desktop-file-validate"_s, {root() + u"/usr/share/applications/ivrdesk.desktop"_s});
        QVERIFY2(desktop.exitCode == 0 && desktop.out.isEmpty(), qPrintable(desktop.out));
        // --no-net keeps the check from fetching the addresses named in the file, so the result
        // doesn't depend on a network.
        const ProcessResult metainfo =
            runProcess(u"appstreamcli"_s,
                       {u"validate"_s, u"--no-net"_s, u"--pedantic"_s,
                        root() + u"/usr/share/metainfo/org.ivrdesk.ivrdesk.metainfo.xml"_s});
        QVERIFY2(metainfo.exitCode == 0, qPrintable(metainfo.out + metainfo.err));
    }

    // Each page renders without a warning and holds every line the program's --help says.
    void theManualPagesSayWhatTheHelpSays_data()
    {
        QTest::addColumn<QString>("program");
        QTest::newRow("ivrdesk") << u"ivrdesk"_s;
        QTest::newRow("ivrdesk-cli") << u"ivrdesk-cli"_s;
    }

    // Renders the page as plain text and searches it for each line of the help, so an option added
    // to the help fails here until the page has it in the same words.
    void theManualPagesSayWhatTheHelpSays()
    {
        QFETCH(QString, program);
        const QString page = root() + u"/usr/share/man/man1/"_s + program + u".1.gz"_s;
        // At 200 columns man doesn't wrap the lines that are searched for; a line broken in two
        // would not be found.
        QProcessEnvironment wide = environment();
        wide.insert(u"MANWIDTH"_s, u"200"_s);
        wide.insert(u"MAN_KEEP_FORMATTING"_s, QString());
        const ProcessResult rendered = runProcess(
            u"man"_s, {u"--warnings"_s, u"-E"_s, u"UTF-8"_s, u"-l"_s, u"-Tutf8"_s, page}, wide);
        QCOMPARE(rendered.exitCode, 0);
        // The exit code stays 0 when the formatter only warns, and its warnings arrive on stderr.
        QVERIFY2(rendered.err.isEmpty(), qPrintable(rendered.err));
        QString text = rendered.out;
        // A bold N arrives as N, backspace, N. Removing each character that is followed by a
        // backspace, together with the backspace, leaves a single N.
        text.remove(QRegularExpression(u".\b"_s)); // overstriking for bold and underline
        // The formatter may set a hyphen or minus as its typographic character, while the help has
        // the ASCII one. Unreplaced, no option such as --help would match.
        text.replace(u"\u2010"_s, u"-"_s).replace(u"\u2212"_s, u"-"_s);
        const ProcessResult help =
            runProcess(root() + u"/usr/bin/"_s + program, {u"--help"_s}, environment());
        QCOMPARE(help.exitCode, 0);
        for (const QString& line : lines(help.out)) {
            // Drops a label of one or two words with its colon: "Usage: ivrdesk-cli ..." is
            // searched for from "ivrdesk-cli" on, as the page sets its headings in its own way.
            const QString said =
                line.trimmed().remove(QRegularExpression(u"^(Usage|[A-Z][a-z]+( [a-z]+)?):\\s*"_s));
            // A line that was only a heading is empty by now and has nothing to search for.
            if (!said.isEmpty())
                QVERIFY2(text.contains(said), qPrintable(said));
        }
    }

    // Tab after what is typed offers these, as the user's catalogue and the program's help say.
    void completionOffersVerbsOptionsAndLibraries_data()
    {
        QTest::addColumn<QString>("typed"); // the words before the one completed, and its start
        QTest::addColumn<QStringList>("offered");

        QTest::newRow("verbs")
            << u""_s
            << QStringList{u"call"_s,       u"check"_s,      u"diagram"_s,    u"diff"_s,
                           u"export"_s,     u"history"_s,    u"import"_s,     u"import-archive"_s,
                           u"ini"_s,        u"libraries"_s,  u"make"_s,       u"plan"_s,
                           u"prompt"_s,     u"restore"_s,    u"new"_s,        u"use"_s,
                           u"set-output"_s, u"set-source"_s, u"completion"_s, u"help"_s};
        QTest::newRow("verbs from a start")
            << u"im"_s << QStringList{u"import"_s, u"import-archive"_s};
        QTest::newRow("options") << u"--"_s
                                 << QStringList{u"--codepage"_s, u"--help"_s, u"--home"_s,
                                                u"--quiet"_s, u"--version"_s};
        QTest::newRow("code pages")
            << u"--codepage "_s << QStringList{u"936"_s, u"950"_s, u"1252"_s};
        QTest::newRow("library names")
            << u"--library "_s << QStringList{u"Default"_s, u"MultiSegment"_s};
        QTest::newRow("library names after the verb")
            << u"plan --library M"_s << QStringList{u"MultiSegment"_s};
        QTest::newRow("words of a verb") << u"ini "_s << QStringList{u"get"_s, u"set"_s};
        QTest::newRow("options of a verb")
            << u"make --"_s
            << QStringList{u"--codepage"_s, u"--force"_s, u"--help"_s,   u"--home"_s,
                           u"--library"_s,  u"--quiet"_s, u"--version"_s};
    }

    // Plays the part of the shell at a Tab: it loads the completion script, fills the variables
    // bash would set, calls the function and prints the offers. No terminal or interactive bash is
    // needed.
    void completionOffersVerbsOptionsAndLibraries()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, offered);
        QProcessEnvironment env = environment();
        // The unpacked program comes first in PATH, so that a call of ivrdesk-cli by name runs
        // this one and not one installed on the machine.
        env.insert(u"PATH"_s, root() + u"/usr/bin:"_s + env.value(u"PATH"_s));
        // The typed words travel in the environment and not in the script's text, so they need no
        // quoting there.
        env.insert(u"TYPED"_s, typed);
        // read splits at blanks and drops the one at the end, so the third line adds an empty word
        // when a new one is about to begin. "im" gives the words ivrdesk-cli and im with index 1;
        // "ini " gives ivrdesk-cli, ini and an empty word with index 2. Only %1 is filled in by
        // arg(); the %s is left for printf.
        const QString script = u"source '%1/usr/share/bash-completion/completions/ivrdesk-cli'\n"
                               u"read -r -a COMP_WORDS <<<\"ivrdesk-cli $TYPED\"\n"
                               u"[[ -z $TYPED || $TYPED == *' ' ]] && COMP_WORDS+=('')\n"
                               u"COMP_CWORD=$((${#COMP_WORDS[@]} - 1))\n"
                               u"_ivrdesk_cli\n"
                               u"printf '%s\\n' \"${COMPREPLY[@]}\"\n"_s.arg(root());
        const ProcessResult completed = runProcess(u"bash"_s, {u"-c"_s, script}, env);
        QVERIFY2(completed.exitCode == 0, qPrintable(completed.err));
        // With no offers printf still prints one empty line, which lines() drops.
        QStringList got = lines(completed.out);
        // Both lists are sorted because the order of the offers doesn't matter. One offer too
        // many, too few or twice still fails.
        got.sort();
        offered.sort();
        QCOMPARE(got, offered);
    }

private:
    QString root() const { return m_work.filePath(u"root"_s); }
    QString dataHome() const { return m_work.filePath(u"data"_s); }
    // Starts from the system's environment, so PATH and the rest stay, and replaces what would
    // make results depend on the machine's user: the language of messages and the places for data.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"LC_ALL"_s, u"C.UTF-8"_s);
        environment.insert(u"HOME"_s, m_work.filePath(u"home"_s));
        environment.insert(u"XDG_DATA_HOME"_s, dataHome());
        return environment;
    }

    // Holds everything the tests make and is removed with the test object.
    QTemporaryDir m_work;
    QString m_package;
    // A member, as it has to keep counting from one row to the next.
    int m_prompts = 0;
};

QTEST_GUILESS_MAIN(TestDebianPackage)
#include "tst_debianpackage.moc"
