/*
 * Drives the ini get and ini set commands of ivrdesk-cli through runCli and judges them by exit
 * code, printed output, error text and the exact bytes left in the settings file. Cases that need
 * a file build their own TemporaryProgramFolder, so they share no state and need no order among
 * themselves. Exit code 0 means done, 1 a file or value the command had to refuse, and 2 arguments
 * it could not accept. A code page recorded in the file's [Library] section wins over --codepage;
 * with neither, the locale decides.
 */
#include "support/clirun.h"
#include "support/programfolder.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <sys/stat.h>

using namespace Qt::Literals::StringLiterals;
using ivr::test::CliResult;
using ivr::test::runCli;
using ivr::test::TemporaryProgramFolder;

// Qt Test calls the private slots itself. A slot ending in _data fills the table for the slot of
// the same name, which then runs once per row, so the two names must stay in step.
class TestCliIni : public QObject
{
    Q_OBJECT

private slots:
    void getsValues_data();
    void getsValues();
    void setsValueAsTheStoreWrites();
    void codePageOptionChoosesFileBytes_data();
    void codePageOptionChoosesFileBytes();
    void defaultCodePageFollowsLocale();
    void failedSetExitsWithOne();
    void setRefusesWhatWouldBeCut_data();
    void setRefusesWhatWouldBeCut();
    void lockFileLeftByAKillIsTakenAndRemoved();
    void getOfAFileThatCannotBeReadFails_data();
    void getOfAFileThatCannotBeReadFails();
    void followsTheRecordedCodePage();
    void badArgumentsExitWithTwo_data();
    void badArgumentsExitWithTwo();
    void helpDescribesEveryVerb();
    void firstSetOutsideAsciiRecordsTheCodePage();
};

void TestCliIni::getsValues_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("printed");

    // The file spells the key HoldTime and has blanks around the equals sign; the lower-case key
    // must still find it, and the blanks must not be printed.
    QTest::newRow("value") << QStringList{u"SYS"_s, u"holdtime"_s} << u"12\n"_s;
    // NoAnsTime is not in the file, so the default is printed, without its trailing blanks: "25  "
    // comes out as 25.
    QTest::newRow("default") << QStringList{u"SYS"_s, u"NoAnsTime"_s, u"25  "_s} << u"25\n"_s;
    QTest::newRow("no default") << QStringList{u"SYS"_s, u"NoAnsTime"_s} << u"\n"_s;
    // An entry that is present but empty counts as found, so the default x must not replace it.
    QTest::newRow("empty value") << QStringList{u"SYS"_s, u"empty"_s, u"x"_s} << u"\n"_s;
}

void TestCliIni::getsValues()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, printed);
    TemporaryProgramFolder folder;
    folder.writeFile(u"config.ini"_s, "[SYS]\r\nHoldTime = 12\r\nempty=\r\n");

    const CliResult result =
        runCli(QStringList{u"ini"_s, u"get"_s, folder.filePath(u"config.ini"_s)} + arguments);
    QCOMPARE(result.err, QString());
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.out, printed);
}

void TestCliIni::setsValueAsTheStoreWrites()
{
    TemporaryProgramFolder folder;
    folder.writeFile(u"config.ini"_s, "[SYS]\nHoldTime=12\n[X]\n");
    const QString path = folder.filePath(u"config.ini"_s);

    // Section and key match without regard to case, and the line keeps the file's own spelling,
    // HoldTime. The value -5 starts with a dash and must not be taken for an option.
    QCOMPARE(runCli({u"ini"_s, u"set"_s, path, u"sys"_s, u"HOLDTIME"_s, u"-5"_s}).exitCode, 0);
    QCOMPARE(runCli({u"ini"_s, u"set"_s, path, u"SYS"_s, u"WaitDialTime"_s, QString()}).exitCode,
             0);
    // The new key goes to the end of its own section, before [X], and its line ends in a bare LF
    // like the rest of the file. The empty value is written as an entry, not treated as a removal.
    QCOMPARE(folder.readFile(u"config.ini"_s),
             QByteArray("[SYS]\nHoldTime=-5\nWaitDialTime=\n[X]\n"));
}

void TestCliIni::codePageOptionChoosesFileBytes_data()
{
    QTest::addColumn<QStringList>("option");
    QTest::addColumn<QByteArray>("bytes");

    // Both rows store the same two characters, whose bytes differ by code page. The rows also
    // cover both spellings of the option, as two arguments and joined by an equals sign.
    QTest::newRow("936") << QStringList{u"--codepage"_s, u"936"_s}
                         << QByteArray("\xd6\xd0\xce\xc4");
    QTest::newRow("950") << QStringList{u"--codepage=950"_s} << QByteArray("\xa4\xa4\xa4\xe5");
}

void TestCliIni::codePageOptionChoosesFileBytes()
{
    QFETCH(QStringList, option);
    QFETCH(QByteArray, bytes);
    TemporaryProgramFolder folder;
    const QString path = folder.filePath(u"config.ini"_s);

    const CliResult set =
        runCli(option + QStringList{u"ini"_s, u"set"_s, path, u"FileName"_s, u"12"_s, u"中文"_s});
    QCOMPARE(set.exitCode, 0);
    // The file did not exist, so set creates it with its section header and CRLF line ends. The
    // exact comparison also shows that no CodePage record was added.
    QCOMPARE(folder.readFile(u"config.ini"_s), "[FileName]\r\n12=" + bytes + "\r\n");
    const CliResult get =
        runCli(option + QStringList{u"ini"_s, u"get"_s, path, u"FileName"_s, u"12"_s});
    // Nothing in the file tells its code page, so get needs the same option as set to read the
    // characters back.
    QCOMPARE(get.out, u"中文\n"_s);
}

void TestCliIni::defaultCodePageFollowsLocale()
{
    TemporaryProgramFolder folder;
    folder.writeFile(u"config.ini"_s, "[FileName]\r\n12=\xd6\xd0\xce\xc4\r\n");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // LC_ALL and LC_MESSAGES outrank LANG, so a value inherited from the machine running the test
    // could hide the one inserted below.
    environment.remove(u"LC_ALL"_s);
    environment.remove(u"LC_MESSAGES"_s);
    environment.insert(u"LANG"_s, u"zh_CN.UTF-8"_s);

    const CliResult result =
        runCli({u"ini"_s, u"get"_s, folder.filePath(u"config.ini"_s), u"FileName"_s, u"12"_s},
               environment);
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.out, u"中文\n"_s);
}

void TestCliIni::failedSetExitsWithOne()
{
    TemporaryProgramFolder folder;
    // The parent folder is missing, and set must report the path instead of succeeding.
    const QString path = folder.filePath(u"NoSuchFolder/config.ini"_s);
    const CliResult result = runCli({u"ini"_s, u"set"_s, path, u"S"_s, u"k"_s, u"v"_s});
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(result.err.contains(path), qPrintable(result.err));
    // Code page 1252 has no Chinese characters. The command must refuse the value, since a
    // substitute character would lose the text without notice.
    const CliResult unencodable =
        runCli({u"--codepage"_s, u"1252"_s, u"ini"_s, u"set"_s, folder.filePath(u"config.ini"_s),
                u"S"_s, u"k"_s, u"中"_s});
    QCOMPARE(unencodable.exitCode, 1);
    QVERIFY2(unencodable.err.contains(u"code page 1252"_s), qPrintable(unencodable.err));
    QCOMPARE(folder.readFile(u"config.ini"_s), QByteArray());
}

void TestCliIni::setRefusesWhatWouldBeCut_data()
{
    QTest::addColumn<QString>("codePage");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("bytes"); // 0: stored whole

    // The prefix /srv/voice/ has 11 characters and 316 more follow, which makes 327, one byte each
    // in code page 1252.
    const QString path = u"/srv/voice/"_s + QString(316, u'p'); // a folder path of 327 bytes
    QTest::newRow("254 bytes stored") << u"1252"_s << QString(254, u'x') << 0;
    QTest::newRow("255 bytes") << u"1252"_s << QString(255, u'x') << 255;
    QTest::newRow("327-byte folder path") << u"1252"_s << path << 327;
    // The limit of 254 counts encoded bytes, not characters: 127 characters of two bytes just fit,
    // and one more makes 256.
    QTest::newRow("127 GBK characters stored") << u"936"_s << u"中"_s.repeated(127) << 0;
    QTest::newRow("128 GBK characters") << u"936"_s << u"中"_s.repeated(128) << 256;
    // One single-byte letter and 127 double-byte characters make 1 + 254 = 255, one byte over the
    // limit.
    QTest::newRow("Big5 likewise") << u"950"_s << u"a"_s + u"文"_s.repeated(127) << 255;
}

// A value the file would give back cut is refused, naming its length and the limit, and the
// file keeps every byte.
void TestCliIni::setRefusesWhatWouldBeCut()
{
    QFETCH(QString, codePage);
    QFETCH(QString, value);
    QFETCH(int, bytes);
    TemporaryProgramFolder folder;
    // The record in the file selects the encoding, so the commands below run without --codepage
    // and the byte counts still follow the row's code page.
    const QByteArray before =
        "[Library]\r\nCodePage=" + codePage.toLatin1() + "\r\n[FilePath]\r\ndes=old\r\n";
    folder.writeFile(u"config.ini"_s, before);
    const QString path = folder.filePath(u"config.ini"_s);

    const CliResult result = runCli({u"ini"_s, u"set"_s, path, u"FilePath"_s, u"des"_s, value});
    if (bytes == 0) {
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(runCli({u"ini"_s, u"get"_s, path, u"FilePath"_s, u"des"_s}).out, value + u'\n');
        return;
    }
    QCOMPARE(result.exitCode, 1);
    // The message must hold both the length of the refused value and the limit, for example 327
    // and 254.
    QVERIFY2(result.err.contains(QString::number(bytes)) && result.err.contains(u"254"_s),
             qPrintable(result.err));
    QCOMPARE(folder.readFile(u"config.ini"_s), before);
    // A refusal must clean up as a success does, leaving no lock file beside the settings file.
    QVERIFY(!QFileInfo::exists(path + u".lock"_s));
}

// A writer killed during its write leaves its lock file, unlocked: the next writer takes it, as
// if it had made it, and removes it when done.
void TestCliIni::lockFileLeftByAKillIsTakenAndRemoved()
{
    TemporaryProgramFolder folder;
    folder.writeFile(u"config.ini"_s, "[SYS]\r\nHoldTime=10\r\n");
    folder.writeFile(u"config.ini.lock"_s, QByteArray());
    const QString path = folder.filePath(u"config.ini"_s);

    const CliResult result = runCli({u"ini"_s, u"set"_s, path, u"SYS"_s, u"HoldTime"_s, u"20"_s});

    QVERIFY2(result.exitCode == 0, qPrintable(result.err));
    QCOMPARE(folder.readFile(u"config.ini"_s), QByteArray("[SYS]\r\nHoldTime=20\r\n"));
    QVERIFY(!QFileInfo::exists(path + u".lock"_s));
}

void TestCliIni::getOfAFileThatCannotBeReadFails_data()
{
    QTest::addColumn<bool>("fifo");
    QTest::newRow("FIFO") << true;
    QTest::newRow("folder") << false;
}

// The default stands for a missing entry; a file that is there but cannot be read is an error.
void TestCliIni::getOfAFileThatCannotBeReadFails()
{
    QFETCH(bool, fifo);
    TemporaryProgramFolder folder;
    const QString path = folder.filePath(u"config.ini"_s);
    // Opening a FIFO for reading normally waits for a writer. None ever comes here, so the command
    // has to fail without waiting on it.
    if (fifo)
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
    else
        folder.makeFolder(u"config.ini"_s);

    const CliResult result = runCli({u"ini"_s, u"get"_s, path, u"S"_s, u"k"_s, u"default"_s});
    QCOMPARE(result.exitCode, 1);
    QCOMPARE(result.out, QString());
    QVERIFY2(result.err.contains(path), qPrintable(result.err));
    QCOMPARE(runCli({u"ini"_s, u"set"_s, path, u"S"_s, u"k"_s, u"v"_s}).exitCode, 1);
    // The refused set must leave the FIFO or folder in place. Writing a new file over the path
    // would turn isFile true.
    QCOMPARE(QFileInfo(path).isDir(), !fifo);
    QCOMPARE(QFileInfo(path).isFile(), false);
}

void TestCliIni::followsTheRecordedCodePage()
{
    TemporaryProgramFolder folder;
    const QByteArray before = "[Library]\r\nCodePage=936\r\n[FileName]\r\n12=\xd6\xd0\xce\xc4\r\n";
    folder.writeFile(u"config.ini"_s, before);
    const QString path = folder.filePath(u"config.ini"_s);

    // The bytes are code page 936, so obeying the option 1252 or 950 would print other characters.
    // The record must win each time.
    for (const QString& codePage : {u"1252"_s, u"950"_s, u"936"_s}) {
        const CliResult get =
            runCli({u"--codepage"_s, codePage, u"ini"_s, u"get"_s, path, u"FileName"_s, u"12"_s});
        QCOMPARE(get.out, u"中文\n"_s);
    }
    QCOMPARE(
        runCli({u"--codepage=950"_s, u"ini"_s, u"set"_s, path, u"FileName"_s, u"13"_s, u"欢迎"_s})
            .exitCode,
        0);
    // The new value is stored in the recorded 936 although the option says 950; otherwise one file
    // would hold two encodings and no single code page could read it.
    QCOMPARE(folder.readFile(u"config.ini"_s), before + "13=\xbb\xb6\xd3\xad\r\n");
}

void TestCliIni::badArgumentsExitWithTwo_data()
{
    QTest::addColumn<QStringList>("arguments");

    QTest::newRow("nothing") << QStringList();
    QTest::newRow("unknown verb") << QStringList{u"frobnicate"_s};
    QTest::newRow("ini alone") << QStringList{u"ini"_s};
    QTest::newRow("ini unknown action") << QStringList{u"ini"_s, u"delete"_s, u"f"_s};
    QTest::newRow("get too few") << QStringList{u"ini"_s, u"get"_s, u"f"_s, u"S"_s};
    QTest::newRow("get too many") << QStringList{u"ini"_s, u"get"_s, u"f"_s, u"S"_s,
                                                 u"k"_s,   u"d"_s,   u"x"_s};
    QTest::newRow("set without value") << QStringList{u"ini"_s, u"set"_s, u"f"_s, u"S"_s, u"k"_s};
    QTest::newRow("unknown code page")
        << QStringList{u"--codepage"_s, u"65001"_s, u"ini"_s, u"get"_s, u"f"_s, u"S"_s, u"k"_s};
    QTest::newRow("code page not a number") << QStringList{u"--codepage=gbk"_s, u"ini"_s};
    QTest::newRow("option without value") << QStringList{u"--home"_s};
    // These arguments are complete on their own, so in the rows built from them only the empty
    // option value can cause the refusal.
    const QStringList get{u"ini"_s, u"get"_s, u"f"_s, u"S"_s, u"k"_s};
    for (const QString& option : {u"--home="_s, u"--library="_s, u"--out="_s, u"--codepage="_s})
        QTest::addRow("%s with an empty value", qPrintable(option)) << QStringList{option} + get;
    QTest::newRow("empty value as the next argument")
        << QStringList{u"--library"_s, QString()} + get;
    QTest::newRow("unknown option") << QStringList{u"--colour"_s, u"red"_s, u"ini"_s};
}

void TestCliIni::badArgumentsExitWithTwo()
{
    QFETCH(QStringList, arguments);
    const CliResult result = runCli(arguments);
    QCOMPARE(result.exitCode, 2);
    // Usage errors go to the error output alone, so a script that captures the result of get never
    // takes a message for a value.
    QCOMPARE(result.out, QString());
    QVERIFY2(result.err.contains(u"Try 'ivrdesk-cli"_s), qPrintable(result.err));
}

void TestCliIni::helpDescribesEveryVerb()
{
    const CliResult result = runCli({u"--help"_s});
    QCOMPARE(result.exitCode, 0);
    for (const QString& part :
         {u"ini get FILE SECTION KEY [DEFAULT]"_s, u"ini set FILE SECTION KEY VALUE"_s,
          u"--codepage"_s, u"--home"_s}) {
        // The parts are matched word for word, so rewording a placeholder such as KEY in the help
        // text fails here.
        QVERIFY2(result.out.contains(part), qPrintable(part));
    }
}

// The README's own example on the delivered library, whose settings file is still plain ASCII:
// the value reads back without --codepage, and check agrees.
void TestCliIni::firstSetOutsideAsciiRecordsTheCodePage()
{
    TemporaryProgramFolder folder(ivr::test::ProgramData::Installed);
    const QByteArray before = folder.readFile(u"Default/config.ini"_s);
    // The case only means something while the delivered file has no record and only ASCII text;
    // these two checks stop it if that data changes.
    QVERIFY(!before.contains("CodePage"));
    QVERIFY(std::all_of(before.begin(), before.end(), [](char c) { return c >= 0; }));
    const QStringList home{u"--home"_s, folder.path()};
    // The file arguments below are relative, such as Default/config.ini, and must reach the files
    // of the temporary folder.
    const auto run = [&](const QStringList& arguments) {
        return runCli(home + arguments, ivr::test::cliEnvironment(), folder.path());
    };

    CliResult result = run({u"--codepage"_s, u"936"_s, u"ini"_s, u"set"_s, u"Default/config.ini"_s,
                            u"FileName"_s, u"12"_s, u"欢迎.mp3"_s});
    QCOMPARE(result.err, QString());
    QCOMPARE(result.exitCode, 0);
    // The set above wrote this record along with the value, and this get reads it without being
    // told a code page.
    QCOMPARE(run({u"ini"_s, u"get"_s, u"Default/config.ini"_s, u"Library"_s, u"CodePage"_s}).out,
             u"936\n"_s);
    for (const QString& codePage : {u"1252"_s, u"950"_s}) {
        result = run({u"--codepage"_s, codePage, u"ini"_s, u"get"_s, u"Default/config.ini"_s,
                      u"FileName"_s, u"12"_s});
        QCOMPARE(result.out, u"欢迎.mp3\n"_s);
    }
    // The bytes on disk are checked too, since a wrong encoding used alike for writing and reading
    // would still pass the round trip.
    QVERIFY(folder.readFile(u"Default/config.ini"_s).contains("\xbb\xb6\xd3\xad.mp3"));
    // The prompt is missing, and check says so by its name, not by bytes misread.
    result = run({u"check"_s, u"--library"_s, u"Default"_s});
    QVERIFY2(result.out.contains(u"欢迎.mp3"_s), qPrintable(result.out));

    // A file that is no library's settings file gets no record.
    folder.writeFile(u"notes.ini"_s, "[A]\r\n");
    result = run(
        {u"--codepage"_s, u"936"_s, u"ini"_s, u"set"_s, u"notes.ini"_s, u"A"_s, u"b"_s, u"欢迎"_s});
    QCOMPARE(result.exitCode, 0);
    QVERIFY(!folder.readFile(u"notes.ini"_s).contains("CodePage"));
}

// The guiless main creates no GUI application, so the tests run without a display. The moc include
// is needed because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_GUILESS_MAIN(TestCliIni)
#include "tst_cli_ini.moc"
