// The conventions every verb of ivrdesk-cli keeps, held against the real executable: help per
// verb, one-line usage errors, options before and after the verb, "--", empty values, output
// that cannot be written, -q and --version.

#include "support/clirun.h"
#include "support/programfolder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using ivr::test::CliResult;
using ivr::test::ProgramData;
using ivr::test::runCli;
using ivr::test::runCliAt;
using ivr::test::TemporaryProgramFolder;

namespace {

// The verbs --help lists, read from it rather than restated here.
QStringList listedVerbs()
{
    // Cuts the help down to the part between two headings and takes the verb from each line that
    // starts one. Both headings have to be present and in this order, since sliced() needs a valid
    // start and length.
    const CliResult help = runCli({u"--help"_s});
    const qsizetype start = help.out.indexOf(u"\nVerbs:\n"_s);
    const qsizetype end = help.out.indexOf(u"\nExit status:\n"_s);
    QStringList names;
    // Exactly two spaces and then a letter mark a verb; a line indented further has a space in
    // third place and does not match. MultilineOption lets ^ and $ match at each line, and the $
    // accepts a verb with nothing after it. "  import-archive FILE" gives "import-archive".
    const QRegularExpression verbLine(u"^  ([a-z][a-z-]*)( |$)"_s,
                                      QRegularExpression::MultilineOption);
    auto match = verbLine.globalMatch(help.out.sliced(start, end - start));
    while (match.hasNext()) {
        const QString name = match.next().captured(1);
        // A verb with several lines is taken once, at its first place, so the result keeps the
        // order of the help.
        if (!names.contains(name))
            names.append(name);
    }
    return names;
}

// The exit code of the CLI with its standard output going to file.
int exitCodeWritingTo(const QString& file, const QStringList& arguments)
{
    QProcess process;
    process.setProcessEnvironment(ivr::test::cliEnvironment());
    // Has to be set before start(); the output then goes straight to the file and not through a
    // pipe to this process, so a failing write is met by the CLI itself.
    process.setStandardOutputFile(file);
    process.start(QStringLiteral(IVR_CLI_EXECUTABLE), arguments);
    // A program that does not start, hangs for a minute or crashes gives -1, which matches neither
    // the 0 nor the 1 the caller expects.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return -1;
    return process.exitCode();
}

} // namespace

// Tests run the built programs as child processes and judge them by exit code and output: 0 for
// success, 1 for a request that failed, 2 for a usage error. Three of them walk through
// listedVerbs(), so a new verb falls under the help rules as soon as --help lists it, while
// everyVerbIsListed pins the list itself.
class TestCliConventions : public QObject
{
    Q_OBJECT

private slots:
    void everyVerbIsListed()
    {
        // The lists are compared in order, so a verb added, dropped or moved in --help fails here
        // until this list follows.
        QCOMPARE(
            listedVerbs(),
            (QStringList{
                u"ini"_s,        u"plan"_s,           u"make"_s,      u"check"_s,      u"diagram"_s,
                u"export"_s,     u"import-archive"_s, u"history"_s,   u"restore"_s,    u"import"_s,
                u"diff"_s,       u"prompt"_s,         u"libraries"_s, u"new"_s,        u"use"_s,
                u"set-output"_s, u"set-source"_s,     u"call"_s,      u"completion"_s, u"help"_s}));
    }

    // "help VERB", "VERB --help", "--help VERB" and "VERB -h" all print the verb's help.
    void helpOfEveryVerb()
    {
        for (const QString& verb : listedVerbs()) {
            // The output of "help VERB" is the reference; the three other spellings have to match
            // it to the character and leave standard error empty.
            const CliResult reference = runCli({u"help"_s, verb});
            QCOMPARE(reference.exitCode, 0);
            QVERIFY2(reference.out.startsWith(u"Usage: ivrdesk-cli "_s + verb),
                     qPrintable(reference.out));
            for (const QStringList& arguments :
                 {QStringList{verb, u"--help"_s}, QStringList{u"--help"_s, verb},
                  QStringList{verb, u"-h"_s}}) {
                const CliResult result = runCli(arguments);
                QCOMPARE(result.exitCode, 0);
                QCOMPARE(result.err, QString());
                QCOMPARE(result.out, reference.out);
            }
        }
    }

    // The help of the tool and of each verb fits a terminal of 80 columns, and so the manual page.
    void helpFitsEightyColumns()
    {
        // The general help and the version text are measured along with the help of each verb.
        QStringList texts{runCli({u"--help"_s}).out, runCli({u"--version"_s}).out};
        for (const QString& verb : listedVerbs())
            texts.append(runCli({u"help"_s, verb}).out);
        for (const QString& text : texts) {
            // An empty text would pass the width check below without showing anything.
            QVERIFY(!text.isEmpty());
            // The limit is inclusive: a line of exactly 80 characters passes, one of 81 fails and
            // is printed as the message.
            for (const QString& line : text.split(u'\n'))
                QVERIFY2(line.size() <= 80, qPrintable(line));
        }
    }

    // Every option the table gives a verb appears in its synopsis, and every option of the
    // synopsis is one the verb takes: the two are read from the help the table makes.
    void synopsisNamesTheVerbsOptions()
    {
        for (const QString& verb : listedVerbs()) {
            const QString help = runCli({u"help"_s, verb}).out;
            // The match begins at the newline directly before "Options:", so even after a blank
            // line the slice taken below starts with a single newline. That matters because the
            // table is then cut at the first double one.
            const qsizetype optionsAt = help.indexOf(u"\nOptions:\n"_s);
            // The synopsis is the text up to the first blank line, so the help has to contain one.
            const QString synopsis = help.first(help.indexOf(u"\n\n"_s));
            QStringList inSynopsis;
            // Finds long options anywhere in the synopsis, brackets and value names left aside:
            // "[--library NAME]" gives "--library". Short forms are not compared.
            const QRegularExpression option(u"--[a-z][a-z-]*"_s);
            for (auto match = option.globalMatch(synopsis); match.hasNext();)
                inSynopsis.append(match.next().captured());
            QStringList inTable;
            // A verb without an options table leaves inTable empty, and its synopsis then may not
            // name any long option either.
            if (optionsAt >= 0) {
                const QString table = help.sliced(optionsAt).section(u"\n\n"_s, 0, 0);
                // Takes an option just where it heads a line of the table, after an optional short
                // form: "  -q, --quiet" gives "--quiet". Options mentioned inside a description
                // are passed over.
                const QRegularExpression head(u"^  (?:-[a-zA-Z], )?(--[a-z][a-z-]*)"_s,
                                              QRegularExpression::MultilineOption);
                for (auto match = head.globalMatch(table); match.hasNext();)
                    inTable.append(match.next().captured(1));
            }
            // A synopsis may repeat an option, for instance in several forms of one verb, so
            // repeats are dropped there. The table is not thinned out: an option listed twice in
            // it makes the lists differ.
            inSynopsis.removeDuplicates();
            inSynopsis.sort();
            inTable.sort();
            QCOMPARE(inSynopsis, inTable);
        }
    }

    void usageErrorsAreOneLineAndAHint_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("verb"); // whose help the hint names; empty for the tool's

        QTest::newRow("no verb") << QStringList() << QString();
        QTest::newRow("unknown verb") << QStringList{u"mkae"_s} << QString();
        // The hint names plan although the wrong option comes first, so the verb has to be found
        // before the error is reported.
        QTest::newRow("unknown option before the verb")
            << QStringList{u"--colour"_s, u"plan"_s} << u"plan"_s;
        QTest::newRow("unknown option after the verb")
            << QStringList{u"plan"_s, u"--colour"_s} << u"plan"_s;
        // Short options depend on case: -V prints the version, as versionNamesCopyrightAndLicence
        // checks, while -v is unknown.
        QTest::newRow("-v") << QStringList{u"-v"_s} << QString();
        QTest::newRow("make takes no --out")
            << QStringList{u"make"_s, u"--out"_s, u"x"_s} << u"make"_s;
        QTest::newRow("option of another verb before the verb")
            << QStringList{u"--strict"_s, u"make"_s} << u"make"_s;
        QTest::newRow("flag with a value") << QStringList{u"make"_s, u"--force=yes"_s} << u"make"_s;
        QTest::newRow("value missing at the end")
            << QStringList{u"plan"_s, u"--library"_s} << u"plan"_s;
        QTest::newRow("operand for a verb without any")
            << QStringList{u"libraries"_s, u"x"_s} << u"libraries"_s;
        // "ini get" is given the file but neither section nor key.
        QTest::newRow("too few operands") << QStringList{u"ini"_s, u"get"_s, u"f"_s} << u"ini"_s;
        QTest::newRow("unknown word of a verb")
            << QStringList{u"prompt"_s, u"play"_s} << u"prompt"_s;
        // The hint points to help, the verb that was really given, and not to the unknown word
        // after it.
        QTest::newRow("help of an unknown verb") << QStringList{u"help"_s, u"mkae"_s} << u"help"_s;
        // An empty value never stands for "not given".
        for (const QString& option :
             {u"--library"_s, u"--set"_s, u"--root"_s, u"--audio"_s, u"--model"_s}) {
            // Each option is tried with an empty argument of its own and with nothing after "=",
            // which makes ten rows for the five options. The operand "1" is there both times, so
            // the empty value is what is left to object to.
            QTest::addRow("call %s ''", qPrintable(option))
                << QStringList{u"call"_s, option, QString(), u"1"_s} << u"call"_s;
            QTest::addRow("call %s=", qPrintable(option))
                << QStringList{u"call"_s, option + u'=', u"1"_s} << u"call"_s;
        }
        for (const QString& verb : {u"plan"_s, u"make"_s, u"check"_s, u"history"_s, u"diff"_s,
                                    u"export"_s, u"diagram"_s}) {
            // Seven verbs with two rows each: the empty value after the verb as a separate
            // argument, then before it with "=".
            QTest::addRow("%s --library ''", qPrintable(verb))
                << QStringList{verb, u"--library"_s, QString()} << verb;
            QTest::addRow("--library= %s", qPrintable(verb))
                << QStringList{u"--library="_s, verb} << verb;
        }
        QTest::newRow("--home '' after the verb")
            << QStringList{u"libraries"_s, u"--home"_s, QString()} << u"libraries"_s;
        QTest::newRow("import-archive --name ''")
            << QStringList{u"import-archive"_s, u"a.zip"_s, u"--name="_s} << u"import-archive"_s;
        QTest::newRow("prompt speak --lang ''")
            << QStringList{u"prompt"_s, u"speak"_s, u"--lang"_s, QString(), u"t"_s, u"o.mp3"_s}
            << u"prompt"_s;
        QTest::newRow("export --out ''")
            << QStringList{u"export"_s, u"--out"_s, QString()} << u"export"_s;
    }

    void usageErrorsAreOneLineAndAHint()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, verb);
        // A complete program folder, so that the command line is the cause of the refusal and not
        // missing data.
        TemporaryProgramFolder folder(ProgramData::Installed);
        const CliResult result = runCliAt(folder.path(), arguments);
        QCOMPARE(result.exitCode, 2);
        QCOMPARE(result.out, QString());
        // Two lines in all: the error with the program's name in front, then the hint. A long
        // usage text on standard error would break the count.
        const QStringList lines = result.err.split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines[0].startsWith(u"ivrdesk-cli: "_s), qPrintable(lines[0]));
        const QString hint = verb.isEmpty() ? u"Try 'ivrdesk-cli --help' for more."_s
                                            : u"Try 'ivrdesk-cli %1 --help' for more."_s.arg(verb);
        QCOMPARE(lines[1], hint);
    }

    // The same request however its options are placed and spelt.
    void optionsBeforeAndAfterTheVerb_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("before") << QStringList{u"--library"_s, u"MultiSegment"_s, u"plan"_s};
        QTest::newRow("after") << QStringList{u"plan"_s, u"--library"_s, u"MultiSegment"_s};
        QTest::newRow("= before") << QStringList{u"--library=MultiSegment"_s, u"plan"_s};
        QTest::newRow("= after") << QStringList{u"plan"_s, u"--library=MultiSegment"_s};
        // Default stands before the verb and MultiSegment after it; the output has to be that of
        // MultiSegment, so a later value replaces an earlier one even across the verb.
        QTest::newRow("the last one counts")
            << QStringList{u"--library=Default"_s, u"plan"_s, u"--library=MultiSegment"_s};
    }

    void optionsBeforeAndAfterTheVerb()
    {
        QFETCH(QStringList, arguments);
        TemporaryProgramFolder folder(ProgramData::Installed);
        const CliResult expected =
            runCliAt(folder.path(), {u"plan"_s, u"--library"_s, u"MultiSegment"_s});
        QCOMPARE(expected.exitCode, 0);
        // Without this, two empty outputs would count as equal and the comparison would show
        // nothing.
        QVERIFY(!expected.out.isEmpty());
        const CliResult result = runCliAt(folder.path(), arguments);
        QCOMPARE(result.err, QString());
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(result.out, expected.out);
        // --home after the verb, spelt with "=", finds the same folder.
        const CliResult homeAfter =
            runCli({u"plan"_s, u"--library=MultiSegment"_s, u"--home="_s + folder.path()});
        QCOMPARE(homeAfter.out, expected.out);
    }

    // After "--" everything is an operand, even what looks like an option; "-5" is a value.
    void doubleDashEndsOptions()
    {
        TemporaryProgramFolder folder;
        folder.writeFile(u"config.ini"_s, "[SYS]\r\n");
        const QString file = folder.filePath(u"config.ini"_s);
        // The first row puts "--" directly before the value, the second before the verb itself.
        // The last argument is the value stored, so it is also what "ini get" has to print. The
        // second pass writes "-q" over "--help" under the same key, so it cannot pass on what the
        // first one left.
        for (const QStringList& arguments :
             {QStringList{u"ini"_s, u"set"_s, file, u"SYS"_s, u"Greeting"_s, u"--"_s, u"--help"_s},
              QStringList{u"--"_s, u"ini"_s, u"set"_s, file, u"SYS"_s, u"Greeting"_s, u"-q"_s}}) {
            const CliResult result = runCli(arguments);
            QCOMPARE(result.err, QString());
            QCOMPARE(result.exitCode, 0);
            QCOMPARE(runCli({u"ini"_s, u"get"_s, file, u"SYS"_s, u"Greeting"_s}).out,
                     arguments.last() + u'\n');
        }
        CliResult result;
        // No "--" here: a minus followed by a digit is accepted as a value without it.
        result = runCli({u"ini"_s, u"set"_s, file, u"SYS"_s, u"Offset"_s, u"-5"_s});
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(runCli({u"ini"_s, u"get"_s, file, u"SYS"_s, u"Offset"_s}).out, u"-5\n"_s);
        // A file named like an option is read, and reported as missing, not taken as one.
        result = runCli({u"prompt"_s, u"info"_s, u"--"_s, folder.filePath(u"--x.mp3"_s)});
        // Exit code 1 and not 2: the argument got as far as being looked up as a file, and the
        // report on it is one line on standard output.
        QCOMPARE(result.exitCode, 1);
        QCOMPARE(result.outLines().size(), 1);
    }

    // Output that cannot be written fails the verb, whatever it printed.
    void outputThatCannotBeWrittenFails_data()
    {
        // Covers text printed by the tool itself (help and version) as well as the output of
        // verbs.
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("--help") << QStringList{u"--help"_s};
        QTest::newRow("help of a verb") << QStringList{u"make"_s, u"--help"_s};
        QTest::newRow("--version") << QStringList{u"--version"_s};
        QTest::newRow("plan") << QStringList{u"plan"_s};
        QTest::newRow("libraries") << QStringList{u"libraries"_s};
    }

    void outputThatCannotBeWrittenFails()
    {
        QFETCH(QStringList, arguments);
        // A Linux device on which each write fails as on a full disk; other systems may lack it,
        // hence the skip.
        if (!QFile::exists(u"/dev/full"_s))
            QSKIP("this system has no /dev/full");
        TemporaryProgramFolder folder(ProgramData::Installed);
        const QStringList withHome = QStringList{u"--home"_s, folder.path()} + arguments;
        // The same command first has to succeed with /dev/null, so that the 1 that follows can be
        // put down to the failed write.
        QCOMPARE(exitCodeWritingTo(u"/dev/null"_s, withHome), 0);
        QCOMPARE(exitCodeWritingTo(u"/dev/full"_s, withHome), 1);
    }

    // A folder whose name is GBK bytes on a UTF-8 system is named as such, not as missing.
    void aFolderNameThatIsNoTextIsToldSo()
    {
        TemporaryProgramFolder folder(ProgramData::Installed);
        // The shell makes the name because QProcess takes its arguments as QString, which cannot
        // carry these raw bytes unchanged. 0xBB can only continue a character in UTF-8, and here
        // it follows a plain "t", so the name does not decode.
        QProcess bash;
        QProcessEnvironment environment = ivr::test::cliEnvironment();
        // The paths go to the shell as variables and are quoted there, so they need no escaping
        // inside the script text.
        environment.insert(u"CLI"_s, QStringLiteral(IVR_CLI_EXECUTABLE));
        environment.insert(u"HOME_FOLDER"_s, folder.path());
        bash.setProcessEnvironment(environment);
        bash.setWorkingDirectory(folder.path());
        bash.start(u"bash"_s,
                   {u"-c"_s, u"name=$(printf 'set\\xbb\\xb6') && mkdir \"$name\" && "
                             u"\"$CLI\" --home \"$HOME_FOLDER\" import \"$name\" --library New"_s});
        QVERIFY(bash.waitForFinished(60000));
        // A failing mkdir would also end the script with 1, so the message below is what shows
        // that the CLI was reached and gave the right reason.
        QCOMPARE(bash.exitCode(), 1);
        const QString err = QString::fromUtf8(bash.readAllStandardError());
        QVERIFY2(err.contains(u"is not text in this system's encoding"_s), qPrintable(err));
    }

    void getOfAMissingFileFails()
    {
        TemporaryProgramFolder folder;
        // The operand "d" after the key must not be printed as an answer: a missing file is an
        // error even then.
        const CliResult result = runCli(
            {u"ini"_s, u"get"_s, folder.filePath(u"nothing.ini"_s), u"SYS"_s, u"k"_s, u"d"_s});
        QCOMPARE(result.exitCode, 1);
        QCOMPARE(result.out, QString());
        QVERIFY2(result.err.contains(u"does not exist"_s), qPrintable(result.err));
    }

    void quietPrintsErrorsOnly()
    {
        TemporaryProgramFolder folder(ProgramData::Installed);
        // The short form before the verb and the long one after it both silence the listing. The
        // plain run further down proves that there was something to silence.
        CliResult result = runCliAt(folder.path(), {u"-q"_s, u"libraries"_s});
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(result.out, QString());
        QCOMPARE(runCliAt(folder.path(), {u"libraries"_s, u"--quiet"_s}).out, QString());
        QVERIFY(!runCliAt(folder.path(), {u"libraries"_s}).out.isEmpty());
        // With -q the error about an unknown library still reaches standard error, and the exit
        // code stays 1.
        result = runCliAt(folder.path(), {u"plan"_s, u"-q"_s, u"--library"_s, u"Nothing"_s});
        QCOMPARE(result.exitCode, 1);
        QVERIFY2(result.err.startsWith(u"ivrdesk-cli: "_s), qPrintable(result.err));
    }

    // The window program refuses what it does not take before any window opens, as the CLI does.
    void theWindowProgramRefusesUnknownArguments_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown option")
            << QStringList{u"--bogus"_s} << u"ivrdesk: unknown option --bogus"_s;
        QTest::newRow("argument") << QStringList{u"file.ini"_s}
                                  << u"ivrdesk: takes no argument such as file.ini"_s;
        // -style is one of Qt's own options and takes a value; given last, it has none.
        QTest::newRow("Qt's option without its value")
            << QStringList{u"-style"_s} << u"ivrdesk: needs a value: -style"_s;
        // "fusion" is used up as the value of -style, so the complaint has to be about -x and not
        // about a stray argument.
        QTest::newRow("after one of Qt's")
            << QStringList{u"-style"_s, u"fusion"_s, u"-x"_s} << u"ivrdesk: unknown option -x"_s;
    }

    void theWindowProgramRefusesUnknownArguments()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        QProcess program;
        QProcessEnvironment environment = ivr::test::cliEnvironment();
        // No display at all: a refusal must not need one.
        environment.remove(u"DISPLAY"_s);
        environment.remove(u"WAYLAND_DISPLAY"_s);
        // With the xcb platform asked for and no display to connect to, creating the GUI
        // application would abort. A normal exit with code 2 therefore shows that the arguments
        // were judged first.
        environment.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(IVR_PROGRAM_FOLDER "/ivrdesk"), arguments);
        QVERIFY(program.waitForFinished(60000));
        // Checked before the exit code, which means nothing after a crash.
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 2);
        QCOMPARE(QString::fromUtf8(program.readAllStandardError()),
                 message + u"\nTry 'ivrdesk --help' for more.\n"_s);
        // The same QProcess is started again and keeps its environment, so --help too has to work
        // without a display.
        program.start(QStringLiteral(IVR_PROGRAM_FOLDER "/ivrdesk"), {u"--help"_s});
        QVERIFY(program.waitForFinished(60000));
        QCOMPARE(program.exitCode(), 0);
        for (const QString& line : QString::fromUtf8(program.readAllStandardOutput()).split(u'\n'))
            QVERIFY2(line.size() <= 80, qPrintable(line));
    }

    // Tab completion as bash calls it, from the script the program writes; the program folder
    // is given with --home, the current folder holds one file, notes.txt, and one folder, sets.
    void completionOffersWhatTheTableSays_data()
    {
        // A space at the end counts: "ini " asks for the next word, while "im" asks for the ending
        // of the word begun.
        QTest::addColumn<QString>("typed"); // after "ivrdesk-cli --home HOME "
        QTest::addColumn<QStringList>("offered");
        QTest::newRow("verbs from a start")
            << u"im"_s << QStringList{u"import"_s, u"import-archive"_s};
        QTest::newRow("tool options")
            << u"--"_s
            << QStringList{u"--codepage"_s, u"--help"_s, u"--home"_s, u"--quiet"_s, u"--version"_s};
        QTest::newRow("options of call")
            << u"call --"_s
            << QStringList{u"--audio"_s, u"--codepage"_s, u"--force"_s,  u"--help"_s,
                           u"--home"_s,  u"--library"_s,  u"--model"_s,  u"--quiet"_s,
                           u"--root"_s,  u"--set"_s,      u"--version"_s};
        QTest::newRow("code pages")
            << u"--codepage "_s << QStringList{u"936"_s, u"950"_s, u"1252"_s};
        // The offers repeat the option with its "=", since they replace the whole word typed. 1252
        // is missing because it does not begin with 9.
        QTest::newRow("code pages after =")
            << u"plan --codepage=9"_s << QStringList{u"--codepage=936"_s, u"--codepage=950"_s};
        QTest::newRow("library names")
            << u"--library "_s << QStringList{u"Default"_s, u"MultiSegment"_s};
        QTest::newRow("library names after the verb")
            << u"plan --library M"_s << QStringList{u"MultiSegment"_s};
        QTest::newRow("library names after =")
            << u"plan --library=D"_s << QStringList{u"--library=Default"_s};
        QTest::newRow("no library of that name") << u"--library Zed"_s << QStringList();
        QTest::newRow("operand of use") << u"use D"_s << QStringList{u"Default"_s};
        // Just the folder sets is offered, not notes.txt; the row for "prompt info" expects both.
        QTest::newRow("folders of call --set") << u"call --set "_s << QStringList{u"sets"_s};
        QTest::newRow("words of a verb") << u"ini "_s << QStringList{u"get"_s, u"set"_s};
        QTest::newRow("files after the word")
            << u"prompt info "_s << QStringList{u"notes.txt"_s, u"sets"_s};
        QTest::newRow("nothing for make") << u"make "_s << QStringList();
        QTest::newRow("nothing for libraries") << u"libraries "_s << QStringList();
        QTest::newRow("nothing for check --all") << u"check --all "_s << QStringList();
        // After "--" a word starting with dashes is an operand, and no file here has such a name,
        // so nothing is offered.
        QTest::newRow("no options after --") << u"prompt info -- --"_s << QStringList();
        QTest::newRow("verbs for help") << u"help com"_s << QStringList{u"completion"_s};
    }

    void completionOffersWhatTheTableSays()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, offered);
        TemporaryProgramFolder folder(ProgramData::Installed);
        // A folder apart from the program folder, so that file completion finds nothing but the
        // two entries made here.
        QTemporaryDir here;
        // Opening it for writing is enough to create the file; it stays empty.
        QFile notes(here.filePath(u"notes.txt"_s));
        QVERIFY(notes.open(QIODevice::WriteOnly));
        QVERIFY(QDir(here.path()).mkdir(u"sets"_s));
        QProcessEnvironment environment = ivr::test::cliEnvironment();
        environment.insert(u"CLI"_s, QStringLiteral(IVR_CLI_EXECUTABLE));
        environment.insert(u"TYPED"_s, u"--home "_s + folder.path() + u' ' + typed);
        // Plays the part of bash: fills COMP_WORDS and COMP_CWORD, calls the completion function
        // and prints COMPREPLY one entry a line. read drops a space at the end, so an empty last
        // word is added for it: "--home H ini " becomes the program, --home, H, ini and '', with
        // COMP_CWORD 4. The words are split at white space, so the path of the program folder must
        // not contain any.
        const QString script = u"source <(\"$CLI\" completion bash) || exit 3\n"
                               u"read -r -a COMP_WORDS <<<\"$CLI $TYPED\"\n"
                               u"[[ $TYPED == *' ' ]] && COMP_WORDS+=('')\n"
                               u"COMP_CWORD=$((${#COMP_WORDS[@]} - 1))\n"
                               u"_ivrdesk_cli\n"
                               u"printf '%s\\n' \"${COMPREPLY[@]}\"\n"_s;
        QProcess bash;
        bash.setProcessEnvironment(environment);
        bash.setWorkingDirectory(here.path());
        bash.start(u"bash"_s, {u"-c"_s, script});
        QVERIFY(bash.waitForFinished(60000));
        QCOMPARE(bash.exitCode(), 0);
        // With nothing offered, printf still prints one empty line; skipping empty parts turns
        // that into the empty list such rows expect.
        QStringList got =
            QString::fromUtf8(bash.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        // Both sides are sorted because the order of the offers is not part of the test. As text
        // 1252 comes before 936, so the rows may list their values in any order.
        got.sort();
        offered.sort();
        QCOMPARE(got, offered);
    }

    void versionNamesCopyrightAndLicence()
    {
        for (const QString& option : {u"--version"_s, u"-V"_s}) {
            const CliResult result = runCli({option});
            QCOMPARE(result.exitCode, 0);
            QVERIFY2(result.out.startsWith(u"ivrdesk-cli "_s), qPrintable(result.out));
            for (const QString& part : {u"Copyright"_s, u"Licence"_s, u"maintainers@"_s})
                QVERIFY2(result.out.contains(part), qPrintable(part));
        }
    }
};

// No GUI is needed in this process, since the window program runs as a child with an environment
// of its own.
QTEST_GUILESS_MAIN(TestCliConventions)
#include "tst_cli_conventions.moc"
