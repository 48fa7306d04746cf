/*
 * Tests ProfileStore against real files in temporary folders: what it reads from an INI file,
 * which bytes a write changes, and what is left on disk when a write is refused, fails or is
 * killed. Many tests follow one path, writing raw bytes with the folder helper, going through the
 * store, then comparing the file byte by byte, often with a second, fresh store reading it.
 * Failing disks and the number of saves are arranged through the save file factory given to the
 * store. For the tests with several processes the program starts itself again, and main sends such
 * a child to writeKeys instead of the tests.
 */
#include "settings/profilestore.h"
#include "settings/writelock.h"
#include "support/programfolder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;
using ivr::CodePage;
using ivr::FileCodePage;
using ivr::ProfileStore;
using ivr::test::TemporaryProgramFolder;

namespace {

// A settings file whose writes fail after a number of bytes, as on a full disk.
class FailingSaveFile : public QSaveFile
{
public:
    FailingSaveFile(const QString& path, qint64 bytesBeforeFailure)
        : QSaveFile(path), m_bytesLeft(bytesBeforeFailure)
    {
    }

protected:
    // Lets a write through while it fits in the bytes left. One that does not fit is written up to
    // the limit and reported as failed: with 20 bytes left, a write of 52 puts 20 into the file
    // and returns -1.
    qint64 writeData(const char* data, qint64 length) override
    {
        if (length > m_bytesLeft) {
            // The base class sees a write that worked, so it is the -1 below that tells the caller
            // of the failure. The part written makes sure that there is something half done to
            // clean up.
            QSaveFile::writeData(data, m_bytesLeft);
            return -1;
        }
        m_bytesLeft -= length;
        return QSaveFile::writeData(data, length);
    }

private:
    // Counts down over several writes, so the limit holds however the store divides its output.
    qint64 m_bytesLeft;
};

// One example of each kind of line the reading rules tell apart. layer1 stands twice, once more as
// a comment, and [listview] repeats [ListView] in other case, so that a test can see which one is
// used.
const QByteArray windowsFile = "; written on Windows\r\n"
                               "stray=before any section\r\n"
                               "[ListView]\r\n"
                               "root=1,2\r\n"
                               "\r\n"
                               "Class1 = 3 \r\n"
                               "a line without equals\r\n"
                               ";layer1=9\r\n"
                               "layer1=4\r\n"
                               "layer1=5\r\n"
                               "[ FileName ]\r\n"
                               "quoted=\"  with blanks  \"\r\n"
                               "single='x'\r\n"
                               "mixed=\"x'\r\n"
                               "lone=\"\r\n"
                               "empty=\r\n"
                               "emptyQuotes=\"\"\r\n"
                               "emptySingle=''\r\n"
                               "[listview]\r\n"
                               "root=second section loses\r\n"
                               "extra=only here\r\n";

// Child processes of the tests below: this program run with --write-keys FILE PREFIX COUNT
// writes [S] PREFIX0 to PREFIX<COUNT-1> through a store of its own, one write per key.
constexpr char writeKeysOption[] = "--write-keys";

// The value is made from the key, so a reader can tell a value that landed under the wrong key: a0
// must hold "value of a0".
QString valueOf(const QString& key)
{
    return u"value of "_s + key;
}

// The result is the child's exit code. It stops at the first failed write, so 0 means that all
// count keys were reported as written.
int writeKeys(const QString& path, const QString& prefix, int count)
{
    ProfileStore store;
    for (int i = 0; i < count; ++i) {
        const QString key = prefix + QString::number(i);
        QString error;
        if (!store.write(path, u"S", key, valueOf(key), CodePage::Western, &error)) {
            qCritical("%s", qPrintable(error));
            return 1;
        }
    }
    return 0;
}

// Runs this same program with the four arguments main looks for. The child's error output is
// forwarded, so a message from writeKeys appears in the test's own output. QVERIFY leaves just
// this helper; if the child did not start, the caller notices at its waitForFinished.
void startWriter(QProcess& process, const QString& path, const QString& prefix, int count)
{
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QCoreApplication::applicationFilePath(),
                  {QString::fromLatin1(writeKeysOption), path, prefix, QString::number(count)});
    QVERIFY(process.waitForStarted());
}

// The keys of [S] in a fresh store's reading, each of which must hold its own value.
QStringList writtenKeys(const QString& path)
{
    // A new store has no earlier copy of the file, so the answer comes from the disk. On a wrong
    // value the list returned holds a single text that matches no expected key and shows up in the
    // failed comparison.
    ProfileStore store;
    const QStringList keys = store.keys(path, u"S", CodePage::Western);
    for (const QString& key : keys) {
        if (store.read(path, u"S", key, QString(), CodePage::Western) != valueOf(key))
            return {u"wrong value of "_s + key};
    }
    return keys;
}

// For "a" and 3 this gives a0, a1, a2; for a count of 0 it gives an empty list, which
// killedWriterLeavesOldOrNew relies on.
QStringList numberedKeys(const QString& prefix, int count)
{
    QStringList keys;
    for (int i = 0; i < count; ++i)
        keys.append(prefix + QString::number(i));
    return keys;
}

using Values = QList<ProfileStore::Value>;

} // namespace

// Needed at file level, outside the unnamed namespace, so that a list of values can be a column of
// the data rows.
Q_DECLARE_METATYPE(Values)

class TestProfileStore : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs a slot once for each row that the slot of the same name with _data adds. The
    // slots share no members, and each makes its own folder, so they can be run singly.
    void readsByTheProfileRules_data();
    void readsByTheProfileRules();
    void readsFileWithoutLastLineEnding();
    void endsLinesAndOpensSections_data();
    void endsLinesAndOpensSections();
    void trimsNamesOfBlanksOnly_data();
    void trimsNamesOfBlanksOnly();
    void missingFileGivesDefault();
    void cutsLongValuesAt254Bytes_data();
    void cutsLongValuesAt254Bytes();
    void readsDoubleByteCodePages_data();
    void readsDoubleByteCodePages();
    void invalidBytesReadAsReplacementAndSurviveWrites();

    void writesChangingOnlyOneEntry_data();
    void writesChangingOnlyOneEntry();
    void writesDoubleByteText();
    void refusesWritesTheFileCannotHold_data();
    void refusesWritesTheFileCannotHold();
    void writeIntoMissingFolderIsLost();
    void writeOntoFolderFails();
    void failedWriteLeavesOldFile_data();
    void failedWriteLeavesOldFile();
    void leavesWhatIsNoRegularFile_data();
    void leavesWhatIsNoRegularFile();
    void writesSerialisedByTheLock();
    void twoProcessesLoseNoWrite();
    void killedWriterLeavesOldOrNew();

    void everyReadSeesTheFileOnDisk();
    void severalValuesInOneWriteAsIfOneAfterTheOther_data();
    void severalValuesInOneWriteAsIfOneAfterTheOther();
    void severalValuesAreRefusedTogether();
    void readScopeSeesOneVersionAndWritesSeeTheDisk();
    void rereadsAfterCodePageChange_data();
    void rereadsAfterCodePageChange();
    void followsTheRecordedCodePage_data();
    void followsTheRecordedCodePage();
    void recordsTheCodePageOfALibraryFile_data();
    void recordsTheCodePageOfALibraryFile();
    void listsSectionsAndKeys();
};

void TestProfileStore::readsByTheProfileRules_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("defaultValue");
    QTest::addColumn<QString>("expected");

    QTest::newRow("plain") << u"ListView"_s << u"root"_s << u"d"_s << u"1,2"_s;
    QTest::newRow("section and key in other case")
        << u"LISTVIEW"_s << u"ROOT"_s << u"d"_s << u"1,2"_s;
    // The file has "Class1 = 3 " with blanks on both sides of the equals sign and after the value.
    QTest::newRow("blanks around = and value trimmed")
        << u"ListView"_s << u"class1"_s << u"d"_s << u"3"_s;
    QTest::newRow("first key wins, comment skipped")
        << u"ListView"_s << u"layer1"_s << u"d"_s << u"4"_s;
    QTest::newRow("line without = is no entry")
        << u"ListView"_s << u"a line without equals"_s << u"d"_s << u"d"_s;
    // A lookup stops at the first section of the name. extra stands in the later [listview], so
    // the default comes back.
    QTest::newRow("key of a later same-named section")
        << u"ListView"_s << u"extra"_s << u"d"_s << u"d"_s;
    QTest::newRow("lines before the first section")
        << u"ListView"_s << u"stray"_s << u"d"_s << u"d"_s;
    QTest::newRow("blanks inside section brackets")
        << u"FileName"_s << u"empty"_s << u"d"_s << QString();
    QTest::newRow("double quotes removed, inner blanks kept")
        << u"FileName"_s << u"quoted"_s << u"d"_s << u"  with blanks  "_s;
    QTest::newRow("single quotes removed") << u"FileName"_s << u"single"_s << u"d"_s << u"x"_s;
    // The value starts with a double quote and ends with a single one; quotes go only as a
    // matching pair.
    QTest::newRow("quotes that do not match stay")
        << u"FileName"_s << u"mixed"_s << u"d"_s << u"\"x'"_s;
    // One character is both the first and the last of the value, so comparing the two ends is not
    // enough: a pair needs two characters.
    QTest::newRow("one quote alone stays") << u"FileName"_s << u"lone"_s << u"d"_s << u"\""_s;
    QTest::newRow("double quotes around nothing read as empty")
        << u"FileName"_s << u"emptyQuotes"_s << u"d"_s << QString();
    QTest::newRow("single quotes around nothing read as empty")
        << u"FileName"_s << u"emptySingle"_s << u"d"_s << QString();
    // A key that is there with nothing behind it is an answer of its own; the default is for keys
    // that are missing.
    QTest::newRow("empty value beats default")
        << u"FileName"_s << u"empty"_s << u"d"_s << QString();
    // The default " d \t" comes back as " d": it loses its trailing blanks but keeps the leading
    // one, unlike a value from the file, which is trimmed at both ends.
    QTest::newRow("missing key: default without trailing blanks")
        << u"FileName"_s << u"nothing"_s << u" d \t"_s << u" d"_s;
    QTest::newRow("missing section") << u"SYS"_s << u"root"_s << u"3"_s << u"3"_s;
}

void TestProfileStore::readsByTheProfileRules()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, defaultValue);
    QFETCH(QString, expected);
    TemporaryProgramFolder folder;
    folder.writeFile(u"config.ini"_s, windowsFile);
    // The same content with LF endings, so that each rule is checked on both kinds of file.
    QByteArray lfFile = windowsFile;
    lfFile.replace("\r\n", "\n");
    folder.writeFile(u"lf.ini"_s, lfFile);

    ProfileStore store;
    for (const QString& name : {u"config.ini"_s, u"lf.ini"_s}) {
        const QString value =
            store.read(folder.filePath(name), section, key, defaultValue, CodePage::Western);
        QCOMPARE(value, expected);
    }
}

void TestProfileStore::readsFileWithoutLastLineEnding()
{
    TemporaryProgramFolder folder;
    // The last line has no ending, and its value must still be found whole.
    folder.writeFile(u"config.ini"_s, "[SYS]\r\nHoldTime=12");
    ProfileStore store;
    QCOMPARE(store.read(folder.filePath(u"config.ini"_s), u"SYS", u"HoldTime", u"10"_s,
                        CodePage::Western),
             u"12"_s);
}

void TestProfileStore::endsLinesAndOpensSections_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    // After [S] new = v: every other byte kept, the new line ended as the line above it.
    QTest::addColumn<QByteArray>("written");

    // The file has no LF at all. If CR did not end a line, everything would be one line and
    // neither j nor [T] would be found.
    const QByteArray crOnly = "[S]\rk=1\rj=2\r[T]\rk=3";
    const QByteArray crOnlyWritten = "[S]\rk=1\rj=2\rnew=v\r[T]\rk=3";
    QTest::newRow("CR alone ends a line") << crOnly << u"S"_s << u"j"_s << u"2"_s << crOnlyWritten;
    QTest::newRow("CR alone ends a value") << crOnly << u"S"_s << u"k"_s << u"1"_s << crOnlyWritten;
    QTest::newRow("CR alone ends a header")
        << crOnly << u"T"_s << u"k"_s << u"3"_s << crOnlyWritten;
    // Behind j=2 come LF, CR LF and CR, which make the end of that line and two empty lines. The
    // last line has no ending; when new=v is added, both come out with CR LF, as the file's first
    // line has.
    const QByteArray mixed = "[S]\r\nk=1\rj=2\n\r\n\ri=3";
    const QByteArray mixedWritten = "[S]\r\nk=1\rj=2\n\r\n\ri=3\r\nnew=v\r\n";
    QTest::newRow("CR LF, CR and LF mixed") << mixed << u"S"_s << u"j"_s << u"2"_s << mixedWritten;
    QTest::newRow("after empty lines of each kind")
        << mixed << u"S"_s << u"i"_s << u"3"_s << mixedWritten;
    // "[b" and "[T" lack the closing bracket, so they neither open a section nor count as entries.
    // j=2 still belongs to [S], and the new line goes below it, above "[T".
    const QByteArray unclosed = "[S]\r\nk=1\r\n[b\r\nj=2\r\n[T\r\n";
    const QByteArray unclosedWritten = "[S]\r\nk=1\r\n[b\r\nj=2\r\nnew=v\r\n[T\r\n";
    QTest::newRow("[ without ] opens no section")
        << unclosed << u"S"_s << u"j"_s << u"2"_s << unclosedWritten;
    QTest::newRow("so no section of that name")
        << unclosed << u"b"_s << u"j"_s << u"d"_s << unclosedWritten;
    QTest::newRow("nor of the name with [")
        << unclosed << u"[b"_s << u"j"_s << u"d"_s << unclosedWritten;
    // Ended as the file's first line, the new line's CR would join the next line's LF.
    QTest::newRow("LF above a line of its own while the first line ends in CR")
        << QByteArray("[S]\ra=1\n\n[T]\rk=3") << u"S"_s << u"a"_s << u"1"_s
        << QByteArray("[S]\ra=1\nnew=v\n\n[T]\rk=3");
}

void TestProfileStore::endsLinesAndOpensSections()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    QFETCH(QByteArray, written);
    TemporaryProgramFolder folder;
    folder.writeFile(u"config.ini"_s, bytes);
    const QString path = folder.filePath(u"config.ini"_s);
    ProfileStore store;
    QCOMPARE(store.read(path, section, key, u"d"_s, CodePage::Western), expected);
    // Only the file with "[b" could give a section name with a b in it, so for the other rows this
    // check holds by itself.
    QCOMPARE(store.sections(path, CodePage::Western).filter(u"b"_s), QStringList());

    QVERIFY(store.write(path, u"S", u"new", u"v", CodePage::Western));
    QCOMPARE(folder.readFile(u"config.ini"_s), written);
    // Read again after the write, to show that the added line did not take the entry away from its
    // section.
    QCOMPARE(store.read(path, section, key, u"d"_s, CodePage::Western), expected);
}

void TestProfileStore::trimsNamesOfBlanksOnly_data()
{
    QTest::addColumn<int>("codePage");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QByteArray>("written"); // after a write of "new" to the same names

    // The blanks around the names and before the 1 stay in the file; the write replaces the value
    // alone.
    QTest::newRow("blanks around names in the file")
        << 1252 << QByteArray("[ \tS\t ]\r\n \tk \t= 1\r\n") << u"S"_s << u"k"_s << u"1"_s
        << QByteArray("[ \tS\t ]\r\n \tk \t= new\r\n");
    QTest::newRow("blanks around names looked up")
        << 1252 << QByteArray("[S]\r\nk=1\r\n") << u" \tS "_s << u"\tk "_s << u"1"_s
        << QByteArray("[S]\r\nk=new\r\n");
    // The two bytes 0xA1 0xA1 are the ideographic space in GBK. QString::trimmed() would take it
    // for white space and make both keys the same, but blanks here are the space and the tab.
    const QByteArray ideographic = "[S]\r\n\xa1\xa1k=1\r\nk=2\r\n";
    QTest::newRow("leading ideographic space is part of the key")
        << 936 << ideographic << u"S"_s << u"\u3000k"_s << u"1"_s
        << QByteArray("[S]\r\n\xa1\xa1k=new\r\nk=2\r\n");
    QTest::newRow("and the key without it is another")
        << 936 << ideographic << u"S"_s << u"k"_s << u"2"_s
        << QByteArray("[S]\r\n\xa1\xa1k=1\r\nk=new\r\n");
    // The name with the no-break space is not k, so the read gives the default and the write adds
    // a second line instead of replacing the first.
    QTest::newRow("trailing no-break space is part of the key")
        << 1252 << QByteArray("[S]\r\nk=1\r\n") << u"S"_s << u"k\u00a0"_s << u"d"_s
        << QByteArray("[S]\r\nk=1\r\nk\xa0=new\r\n");
    QTest::newRow("and of the section")
        << 1252 << QByteArray("[S\xa0]\r\nk=1\r\n[S]\r\nk=2\r\n") << u"S\u00a0"_s << u"k"_s
        << u"1"_s << QByteArray("[S\xa0]\r\nk=new\r\n[S]\r\nk=2\r\n");
}

void TestProfileStore::trimsNamesOfBlanksOnly()
{
    QFETCH(int, codePage);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    QFETCH(QByteArray, written);
    // The optional is used unchecked, so a row may only name a number that codePageFromNumber
    // knows.
    const CodePage page = *ivr::codePageFromNumber(codePage);
    TemporaryProgramFolder folder;
    folder.writeFile(u"config.ini"_s, bytes);
    const QString path = folder.filePath(u"config.ini"_s);
    ProfileStore store;
    QCOMPARE(store.read(path, section, key, u"d"_s, page), expected);

    QVERIFY(store.write(path, section, key, u"new"_s, page));
    QCOMPARE(folder.readFile(u"config.ini"_s), written);
    // Asked through a new store, so the value has to come from the file and not from anything the
    // first store kept.
    QCOMPARE(ProfileStore().read(path, section, key, u"d"_s, page), u"new"_s);
}

void TestProfileStore::missingFileGivesDefault()
{
    TemporaryProgramFolder folder;
    ProfileStore store;
    // A missing file is no obstacle: the default comes back, trimmed at its end like the default
    // for a missing key.
    QCOMPARE(store.read(folder.filePath(u"none.ini"_s), u"PbxType", u"p0", u"M408J-TQ  "_s,
                        CodePage::Western),
             u"M408J-TQ"_s);
    // The path names a folder here, which reads like a missing file.
    QCOMPARE(store.read(folder.path(), u"PbxType", u"num", u"0"_s, CodePage::Western), u"0"_s);
}

void TestProfileStore::cutsLongValuesAt254Bytes_data()
{
    QTest::addColumn<int>("codePage");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("expected");

    const QString chinese = u"中"_s;
    QTest::newRow("254 bytes whole") << 1252 << QString(254, u'x') << QString(254, u'x');
    QTest::newRow("255 bytes cut") << 1252 << QString(255, u'x') << QString(254, u'x');
    QTest::newRow("300 bytes cut") << 1252 << QString(300, u'y') << QString(254, u'y');
    // The limit counts encoded bytes, not characters: 127 characters of two bytes make exactly
    // 254.
    QTest::newRow("127 double-byte characters whole")
        << 936 << chinese.repeated(127) << chinese.repeated(127);
    // 1 + 127 * 2 = 255 bytes, so a plain cut at 254 would split the last character. It is dropped
    // whole, leaving 1 + 126 * 2 = 253 bytes.
    QTest::newRow("no half character at the cut")
        << 936 << u"a"_s + chinese.repeated(127) << u"a"_s + chinese.repeated(126);
    // 2 + 130 * 2 = 262 bytes; here the cut falls between two characters and 2 + 126 * 2 = 254
    // bytes stay.
    QTest::newRow("Big5 likewise")
        << 950 << u"ab"_s + u"文"_s.repeated(130) << u"ab"_s + u"文"_s.repeated(126);
}

void TestProfileStore::cutsLongValuesAt254Bytes()
{
    QFETCH(int, codePage);
    QFETCH(QString, stored);
    QFETCH(QString, expected);
    const CodePage page = *ivr::codePageFromNumber(codePage);
    TemporaryProgramFolder folder;
    // The file is written past the store, because the store refuses to write a value of more than
    // 254 bytes.
    folder.writeFile(u"config.ini"_s,
                     "[FileName]\r\nlong=" + ivr::encodeText(stored, page) + "\r\n");
    ProfileStore store;
    const QString path = folder.filePath(u"config.ini"_s);
    QCOMPARE(store.read(path, u"FileName", u"long", QString(), page), expected);
    // The default is cut by the same rule, so a caller gets no more than 254 bytes whether or not
    // the key is there.
    QCOMPARE(store.read(path, u"FileName", u"missing", stored, page), expected);
}

void TestProfileStore::readsDoubleByteCodePages_data()
{
    QTest::addColumn<int>("codePage");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");

    QTest::newRow("GBK") << 936 << QByteArray("\xd6\xd0\xce\xc4.mp3") << u"中文.mp3"_s;
    QTest::newRow("Big5") << 950 << QByteArray("\xa4\xa4\xa4\xe5.mp3") << u"中文.mp3"_s;
    // 0x5D is "]" and a valid trail byte: the section name must not end inside the character.
    QTest::newRow("GBK trail byte ]") << 936 << QByteArray("\x81\x5d") << u"乚"_s;
    QTest::newRow("1252") << 1252 << QByteArray("caf\xe9") << u"café"_s;
}

void TestProfileStore::readsDoubleByteCodePages()
{
    QFETCH(int, codePage);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    const CodePage page = *ivr::codePageFromNumber(codePage);
    TemporaryProgramFolder folder;
    // The same bytes stand as section name, as value and as key, so the bracket, the equals sign
    // and the line end are each looked for next to double-byte characters.
    folder.writeFile(u"config.ini"_s,
                     "[" + bytes + "]\r\nname=" + bytes + "\r\n" + bytes + " = " + bytes + "\r\n");
    ProfileStore store;
    const QString path = folder.filePath(u"config.ini"_s);
    QCOMPARE(store.read(path, expected, u"name", QString(), page), expected);
    QCOMPARE(store.read(path, expected, expected, QString(), page), expected);
    QCOMPARE(store.sections(path, page), QStringList{expected});
}

void TestProfileStore::invalidBytesReadAsReplacementAndSurviveWrites()
{
    TemporaryProgramFolder folder;
    // A lone GBK lead byte before the line ending, and one at the very end of the file.
    const QByteArray original = "[FileName]\r\nbad=a\x81\r\ngood=1\r\nlast=\xfe";
    folder.writeFile(u"config.ini"_s, original);
    const QString path = folder.filePath(u"config.ini"_s);
    ProfileStore store;

    // The lead byte is followed by the CR of its line. Were that CR taken as its second byte, the
    // line would not end there; it must read as one replacement character instead.
    QCOMPARE(store.read(path, u"FileName", u"bad", QString(), CodePage::Gbk), u"a\ufffd"_s);
    QCOMPARE(store.read(path, u"FileName", u"last", QString(), CodePage::Gbk), u"\ufffd"_s);
    QVERIFY(store.write(path, u"FileName", u"good", u"2", CodePage::Gbk));
    // Only the line of good may differ. Had the whole file been decoded and encoded again, the two
    // stray bytes would be lost, since U+FFFD does not tell which byte it stood for.
    QByteArray expected = original;
    expected.replace("good=1", "good=2");
    QCOMPARE(folder.readFile(u"config.ini"_s), expected);
}

void TestProfileStore::writesChangingOnlyOneEntry_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("after");

    // An empty "before" means that no file is made, so this row also covers the creation of the
    // file.
    QTest::newRow("new file uses CRLF") << QByteArray() << u"SYS"_s << u"HoldTime"_s << u"10"_s
                                        << QByteArray("[SYS]\r\nHoldTime=10\r\n");
    // The changed line keeps its own CR LF although the header above it ends in LF. The second k
    // and the k of [X] are left alone.
    QTest::newRow("replace first entry, other lines untouched")
        << QByteArray(";c\r\n[SYS]\nk=1\r\nk=2\r\n[X]\r\nk=3\r\n") << u"sys"_s << u"K"_s << u"9"_s
        << QByteArray(";c\r\n[SYS]\nk=9\r\nk=2\r\n[X]\r\nk=3\r\n");
    // The blank behind the equals sign belongs to the line and stays; the one behind the old value
    // goes with the value.
    QTest::newRow("blank after = kept") << QByteArray("[S]\r\nk = old value \r\n") << u"S"_s
                                        << u"k"_s << u"new"_s << QByteArray("[S]\r\nk = new\r\n");
    QTest::newRow("empty value keeps key=")
        << QByteArray("[S]\r\nk=1\r\nj=2\r\n") << u"S"_s << u"k"_s << QString()
        << QByteArray("[S]\r\nk=\r\nj=2\r\n");
    // With nothing to follow it, the blank behind the equals sign goes too: "k = 1" becomes "k =".
    QTest::newRow("empty value after blank")
        << QByteArray("[S]\nk = 1\n") << u"S"_s << u"k"_s << QString() << QByteArray("[S]\nk =\n");
    // The new line goes below b=2, the last entry, not at the very end of the section, so the
    // empty line and the comment stay next to the section they lead up to.
    QTest::newRow("new key after the last entry of its section")
        << QByteArray("[S]\r\na=1\r\nno equals\r\nb=2\r\n\r\n;next\r\n[T]\r\nc=3\r\n") << u"s"_s
        << u"new"_s << u"v"_s
        << QByteArray("[S]\r\na=1\r\nno equals\r\nb=2\r\nnew=v\r\n\r\n;next\r\n[T]\r\nc=3\r\n");
    QTest::newRow("new key in an empty section")
        << QByteArray("[S]\n[T]\n") << u"S"_s << u"k"_s << u"v"_s << QByteArray("[S]\nk=v\n[T]\n");
    // The last line first needs an ending; without one the new entry would run on as part of the
    // value of a.
    QTest::newRow("new key after a last line without ending")
        << QByteArray("[S]\r\na=1") << u"S"_s << u"k"_s << u"v"_s
        << QByteArray("[S]\r\na=1\r\nk=v\r\n");
    QTest::newRow("new section at the end in the file's line ending")
        << QByteArray("stray\n[S]\na=1\n") << u"T"_s << u"k"_s << u"v"_s
        << QByteArray("stray\n[S]\na=1\n[T]\nk=v\n");
    QTest::newRow("new section after a last line without ending")
        << QByteArray("[S]\r\na=1") << u"T"_s << u"k"_s << u"v"_s
        << QByteArray("[S]\r\na=1\r\n[T]\r\nk=v\r\n");
    QTest::newRow("first of two same-named sections")
        << QByteArray("[S]\r\na=1\r\n[s]\r\nk=2\r\n") << u"S"_s << u"k"_s << u"v"_s
        << QByteArray("[S]\r\na=1\r\nk=v\r\n[s]\r\nk=2\r\n");
    // Names are matched without regard to case, and the spelling in the file wins over the one
    // asked for.
    QTest::newRow("stored key name kept")
        << QByteArray("[ListView]\r\nRoot=1\r\n") << u"listview"_s << u"root"_s << u"1,2"_s
        << QByteArray("[ListView]\r\nRoot=1,2\r\n");
    // The names lose their blanks before they are written, the value does not. It is read back
    // trimmed all the same, because reading does that.
    QTest::newRow("names trimmed")
        << QByteArray() << u" S "_s << u" k "_s << u" v "_s << QByteArray("[S]\r\nk= v \r\n");
}

void TestProfileStore::writesChangingOnlyOneEntry()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, after);
    TemporaryProgramFolder folder;
    // The folder starts without the file when there is nothing to put in it.
    if (!before.isEmpty())
        folder.writeFile(u"config.ini"_s, before);
    const QString path = folder.filePath(u"config.ini"_s);
    ProfileStore store;

    QVERIFY(store.write(path, section, key, value, CodePage::Western));
    QCOMPARE(folder.readFile(u"config.ini"_s), after);
    // Reading trims what writing stored, so " v " is expected back as "v". This store did the
    // write itself; the fresh one below depends on the disk alone.
    QCOMPARE(store.read(path, section, key, u"default"_s, CodePage::Western), value.trimmed());
    ProfileStore freshStore;
    QCOMPARE(freshStore.read(path, section, key, u"default"_s, CodePage::Western), value.trimmed());
}

void TestProfileStore::writesDoubleByteText()
{
    TemporaryProgramFolder folder;
    ProfileStore store;
    const QString gbkPath = folder.filePath(u"gbk.ini"_s);
    const QString big5Path = folder.filePath(u"big5.ini"_s);

    // One store serves two files in different code pages, so the code page has to go with the call
    // and not with the store.
    QVERIFY(store.write(gbkPath, u"FileName", u"12", u"欢迎.mp3", CodePage::Gbk));
    QVERIFY(store.write(big5Path, u"FileName", u"12", u"中文.mp3", CodePage::Big5));

    QCOMPARE(folder.readFile(u"gbk.ini"_s),
             QByteArray("[FileName]\r\n12=\xbb\xb6\xd3\xad.mp3\r\n"));
    QCOMPARE(folder.readFile(u"big5.ini"_s),
             QByteArray("[FileName]\r\n12=\xa4\xa4\xa4\xe5.mp3\r\n"));
    QCOMPARE(store.read(gbkPath, u"filename", u"12", QString(), CodePage::Gbk), u"欢迎.mp3"_s);
}

void TestProfileStore::refusesWritesTheFileCannotHold_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("codePage");

    // Written as it stands, this value would add a section [SYS] with an entry of its own.
    QTest::newRow("line break in value") << u"S"_s << u"k"_s << u"1\r\n[SYS]\r\nx=2"_s << 1252;
    QTest::newRow("LF in value") << u"S"_s << u"k"_s << u"a\nb"_s << 1252;
    QTest::newRow("NUL in value") << u"S"_s << u"k"_s << u"a\u0000b"_s << 1252;
    // The line "a=b=v" would read back as the key a with the value "b=v".
    QTest::newRow("= in key") << u"S"_s << u"a=b"_s << u"v"_s << 1252;
    QTest::newRow("key that reads as section") << u"S"_s << u"[T]"_s << u"v"_s << 1252;
    QTest::newRow("key that reads as comment") << u"S"_s << u";k"_s << u"v"_s << 1252;
    // The key is trimmed before the check, so one made of blanks counts as empty.
    QTest::newRow("empty key") << u"S"_s << u"  "_s << u"v"_s << 1252;
    QTest::newRow("] in section") << u"S]x"_s << u"k"_s << u"v"_s << 1252;
    QTest::newRow("empty section") << QString() << u"k"_s << u"v"_s << 1252;
    QTest::newRow("Chinese in Western file") << u"S"_s << u"k"_s << u"中"_s << 1252;
    QTest::newRow("Traditional-only in GBK") << u"S"_s << u"k"_s << u"€𝄞"_s << 936;
    QTest::newRow("Simplified in Big5") << u"S"_s << u"k"_s << u"欢"_s << 950;
    // Read back cut, the value would not be the one stored.
    QTest::newRow("255 bytes") << u"S"_s << u"k"_s << QString(255, u'x') << 1252;
    // The limit counts bytes: 128 characters of two bytes make 256, over the 254 that a read
    // returns.
    QTest::newRow("128 double-byte characters") << u"S"_s << u"k"_s << u"中"_s.repeated(128) << 936;
}

void TestProfileStore::refusesWritesTheFileCannotHold()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(int, codePage);
    TemporaryProgramFolder folder;
    const QByteArray original = "[S]\r\nk=old\r\n";
    folder.writeFile(u"config.ini"_s, original);
    const QString path = folder.filePath(u"config.ini"_s);
    ProfileStore store;

    // Both halves matter: the refusal must be reported, and the old entry must still be there to
    // the byte.
    QVERIFY(!store.write(path, section, key, value, *ivr::codePageFromNumber(codePage)));
    QCOMPARE(folder.readFile(u"config.ini"_s), original);
}

void TestProfileStore::writeIntoMissingFolderIsLost()
{
    TemporaryProgramFolder folder;
    ProfileStore store;
    const QString path = folder.filePath(u"NoSuchLibrary/config.ini"_s);
    QVERIFY(!store.write(path, u"SYS", u"HoldTime", u"10", CodePage::Western));
    // A write must not create the library's folder on the way, or a library that is gone would
    // seem to be back.
    QVERIFY(!QDir(folder.filePath(u"NoSuchLibrary"_s)).exists());
    QCOMPARE(store.read(path, u"SYS", u"HoldTime", u"d"_s, CodePage::Western), u"d"_s);
}

void TestProfileStore::writeOntoFolderFails()
{
    TemporaryProgramFolder folder;
    folder.makeFolder(u"Lib/config.ini"_s);
    ProfileStore store;
    const QString path = folder.filePath(u"Lib/config.ini"_s);
    QVERIFY(!store.write(path, u"SYS", u"HoldTime", u"10", CodePage::Western));
    // A save that moves a finished file into place must not end up replacing or removing the
    // folder of that name.
    QVERIFY(QFileInfo(path).isDir());
    QCOMPARE(store.read(path, u"SYS", u"HoldTime", u"d"_s, CodePage::Western), u"d"_s);
}

void TestProfileStore::failedWriteLeavesOldFile_data()
{
    QTest::addColumn<qint64>("bytesBeforeFailure");
    QTest::newRow("nothing written") << qint64(0);
    // The new content starts with "[SYS]" and its line ending, 7 bytes, then "HoldTime=1000", 13
    // bytes: the write breaks off right behind the new value.
    QTest::newRow("midway") << qint64(20);
    // 51 of 52 bytes: the file would look almost complete, which is the case easiest to miss.
    QTest::newRow("all but the last byte") << qint64(51);
}

void TestProfileStore::failedWriteLeavesOldFile()
{
    QFETCH(qint64, bytesBeforeFailure);
    TemporaryProgramFolder folder;
    const QByteArray original = "[SYS]\r\nHoldTime=10\r\nNoAnsTime=25\r\nWaitDialTime=5\r\n";
    QCOMPARE(original.size(), 50); // the write below makes it 52 bytes
    folder.writeFile(u"Lib/config.ini"_s, original);
    const QString path = folder.filePath(u"Lib/config.ini"_s);
    // The first argument is a factory that the store calls for the file it saves through, which is
    // how a test gets its own save file in.
    ProfileStore store([bytesBeforeFailure](const QString& filePath) {
        return std::make_unique<FailingSaveFile>(filePath, bytesBeforeFailure);
    });

    // Read before the write, so that a copy kept by the store can be compared with the read after
    // it: the refused 1000 must not appear there.
    QCOMPARE(store.read(path, u"SYS", u"HoldTime", QString(), CodePage::Western), u"10"_s);
    QVERIFY(!store.write(path, u"SYS", u"HoldTime", u"1000", CodePage::Western));
    QCOMPARE(folder.readFile(u"Lib/config.ini"_s), original);
    // The temporary file that QSaveFile makes beside the target has to be gone after the failure
    // as well.
    QCOMPARE(QDir(folder.filePath(u"Lib"_s)).entryList(QDir::Files), QStringList{u"config.ini"_s});
    QCOMPARE(store.read(path, u"SYS", u"HoldTime", QString(), CodePage::Western), u"10"_s);
}

void TestProfileStore::leavesWhatIsNoRegularFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("FIFO") << u"fifo"_s;
    QTest::newRow("link to a device") << u"device"_s;
    QTest::newRow("folder") << u"folder"_s;
    QTest::newRow("unreadable file") << u"unreadable"_s;
}

void TestProfileStore::leavesWhatIsNoRegularFile()
{
    QFETCH(QString, kind);
    TemporaryProgramFolder folder;
    const QString path = folder.filePath(u"config.ini"_s);
    const QByteArray nativePath = QFile::encodeName(path);
    if (kind == u"fifo"_s) {
        // Opening a FIFO for reading normally waits until someone opens it for writing. Nobody
        // does here, so a store that simply opened it would hang the test.
        QCOMPARE(::mkfifo(nativePath.constData(), 0644), 0);
    } else if (kind == u"device"_s) {
        // A save that replaced the path would turn the link into a plain file.
        QVERIFY(QFile::link(u"/dev/null"_s, path));
    } else if (kind == u"folder"_s) {
        folder.makeFolder(u"config.ini"_s);
    } else {
        // Root may read a file whatever its permissions are, so the case cannot be set up for
        // root.
        if (::geteuid() == 0)
            QSKIP("Every file is readable for root.");
        folder.writeFile(u"config.ini"_s, "[S]\r\nk=1\r\n");
        // The owner may write but not read. Writing would mean replacing entries that the store
        // could not see, here k=1.
        QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
    }
    // The word struct is needed because stat is also the name of a function; the empty braces set
    // the fields to zero.
    struct stat before
    {
    };
    // lstat looks at the link itself, where stat would describe the device behind it.
    QCOMPARE(::lstat(nativePath.constData(), &before), 0);
    ProfileStore store;

    QString error;
    QCOMPARE(store.read(path, u"S", u"k", u"d"_s, CodePage::Western, &error), u"d"_s);
    // The read still gives the default, but unlike a missing key it also reports an error, and
    // that has to name the file.
    QVERIFY2(error.contains(path), qPrintable(error));
    error.clear();
    QVERIFY(!store.write(path, u"S", u"k", u"2", CodePage::Western, &error));
    QVERIFY2(error.contains(path), qPrintable(error));

    struct stat after
    {
    };
    QCOMPARE(::lstat(nativePath.constData(), &after), 0);
    // A file moved into place would have another inode, and st_mode holds both the kind of file
    // and its permissions, so the two together show that the path was left alone.
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_mode, before.st_mode);
    // System is needed for the FIFO, which QDir leaves out otherwise. Hidden would show a leftover
    // lock or temporary file even if its name began with a dot.
    QCOMPARE(QDir(folder.path())
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList{u"config.ini"_s});
}

void TestProfileStore::writesSerialisedByTheLock()
{
    TemporaryProgramFolder folder;
    folder.writeFile(u"config.ini"_s, "[S]\r\nk=1\r\n");
    const QString path = folder.filePath(u"config.ini"_s);

    // Another writer holds the lock for longer than this store waits.
    auto held = std::make_unique<ivr::WriteLock>(path, std::chrono::milliseconds(0));
    // The lock is asked for without any waiting, which must work as nobody else uses this new
    // folder.
    QVERIFY(held->isHeld());
    // The empty factory leaves the store to its usual save file. The wait of 300 ms runs out
    // because the lock stays held for the whole call.
    ProfileStore impatient({}, std::chrono::milliseconds(300));
    QString error;
    QVERIFY(!impatient.write(path, u"S", u"k", u"2", CodePage::Western, &error));
    QVERIFY2(error.contains(path) && error.contains(u"another program"_s), qPrintable(error));
    QCOMPARE(folder.readFile(u"config.ini"_s), QByteArray("[S]\r\nk=1\r\n"));

    // Let go while the store waits: the write goes through, and no lock file stays behind.
    std::thread release([&held] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        held.reset();
    });
    ProfileStore patient;
    const bool written = patient.write(path, u"S", u"k", u"3", CodePage::Western, &error);
    // Joined before the result is checked: QVERIFY2 leaves the function on failure, and destroying
    // a thread that was not joined ends the whole program. That is why the result is kept in
    // written first.
    release.join();
    QVERIFY2(written, qPrintable(error));
    QCOMPARE(folder.readFile(u"config.ini"_s), QByteArray("[S]\r\nk=3\r\n"));
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{u"config.ini"_s});
}

void TestProfileStore::twoProcessesLoseNoWrite()
{
    TemporaryProgramFolder folder;
    folder.writeFile(u"config.ini"_s, "[S]\r\n");
    const QString path = folder.filePath(u"config.ini"_s);
    constexpr int count = 1000;

    QProcess first;
    QProcess second;
    // Both children run at the same time on one file. Each write reads the file and saves it
    // whole, so without the lock one process could put back a version that lacks the other's last
    // key.
    startWriter(first, path, u"a"_s, count);
    startWriter(second, path, u"b"_s, count);
    for (QProcess* writer : {&first, &second}) {
        QVERIFY(writer->waitForFinished(120000));
        QCOMPARE(writer->exitStatus(), QProcess::NormalExit);
        QCOMPARE(writer->exitCode(), 0);
    }

    // The order in which the two take turns is open, so both lists are sorted before they are
    // compared. The sorting is by text, with a10 before a2, but in the same way on both sides.
    QStringList keys = writtenKeys(path);
    keys.sort();
    QStringList expected = numberedKeys(u"a"_s, count) + numberedKeys(u"b"_s, count);
    expected.sort();
    QCOMPARE(keys, expected);
    // After 2000 writes by two processes, neither a lock nor a temporary file may be left.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{u"config.ini"_s});
}

void TestProfileStore::killedWriterLeavesOldOrNew()
{
    TemporaryProgramFolder folder;
    folder.writeFile(u"config.ini"_s, "[S]\r\n");
    const QString path = folder.filePath(u"config.ini"_s);
    QStringList written;

    for (int round = 0; round < 6; ++round) {
        QProcess writer;
        const QString prefix = u"r%1k"_s.arg(round);
        // The count is far more than the writer can get through in the short wait below, so the
        // kill meets it at work.
        startWriter(writer, path, prefix, 100000);
        // Between 20 and 119 ms, different on each run, so that the kill falls at different points
        // of a write and now and then before the first one.
        QTest::qWait(int(QRandomGenerator::global()->bounded(20, 120)));
        writer.kill();
        QVERIFY(writer.waitForFinished(10000));

        // Whole: the keys of this round are a run from the first, each with its value.
        const QStringList keys = writtenKeys(path);
        const QStringList ofThisRound = keys.filter(prefix);
        // New keys go behind the last entry, so the order is known and nothing is sorted. If the
        // writer was killed before its first write, the round's list is empty and the file must be
        // as it was.
        QCOMPARE(keys, written + numberedKeys(prefix, int(ofThisRound.size())));
        written = keys;

        // A lock left by the killed writer stops nobody.
        ProfileStore store({}, std::chrono::milliseconds(1000));
        QString error;
        const QString key = u"after"_s + QString::number(round);
        // The writer may have died holding the lock. The store waits at most 1000 ms, so it must
        // recognise within that time that the lock's owner is gone.
        QVERIFY2(store.write(path, u"S", key, valueOf(key), CodePage::Western, &error),
                 qPrintable(error));
        // The extra key is now part of the file, so the next round has to expect it in this place.
        written.append(key);
        // The lock lies beside the file under its name with .lock added. The store has to remove
        // both the one left behind and the one it took itself.
        QVERIFY(!QFileInfo::exists(path + u".lock"_s));
    }
}

void TestProfileStore::everyReadSeesTheFileOnDisk()
{
    TemporaryProgramFolder folder;
    const QString path = folder.filePath(u"config.ini"_s);
    ProfileStore store;
    // One store answers all the reads, so a copy it failed to renew would show at once.
    const auto holdTime = [&] {
        return store.read(path, u"SYS", u"HoldTime", u"none"_s, CodePage::Western);
    };

    folder.writeFile(u"config.ini"_s, "[SYS]\r\nHoldTime=10\r\n");
    QCOMPARE(holdTime(), u"10"_s);
    // Rewritten in place with the same size, most likely within the same clock tick.
    folder.writeFile(u"config.ini"_s, "[SYS]\r\nHoldTime=20\r\n");
    // Neither size nor time can be relied on to tell the two versions apart, so the store may not
    // decide by them alone that its copy is still good.
    QCOMPARE(holdTime(), u"20"_s);
    folder.writeFile(u"config.ini"_s, "[SYS]\r\nHoldTime=300\r\n");
    QCOMPARE(holdTime(), u"300"_s);
    QVERIFY(store.write(path, u"SYS", u"HoldTime", u"40", CodePage::Western));
    QCOMPARE(holdTime(), u"40"_s);
    // Another program writes after the store's own write, which must not lead the store to trust
    // what it wrote.
    folder.writeFile(u"config.ini"_s, "[SYS]\r\nHoldTime=50\r\n");
    QCOMPARE(holdTime(), u"50"_s);
    QVERIFY(QFile::remove(path));
    // With the file gone the default is due, not the last value read.
    QCOMPARE(holdTime(), u"none"_s);
}

void TestProfileStore::severalValuesInOneWriteAsIfOneAfterTheOther_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<Values>("values");
    QTest::addColumn<bool>("libraryFile");

    const QByteArray file = ";c\r\n[S]\r\na=1\r\nno equals\r\nb = 2\r\n\r\n[T]\nc=3\r\n";
    // Entries of [S], [T] and the new [U] alternate, so a place found for one value shifts while
    // others are added above it. k2 must go into the [U] that an earlier value of the same list
    // created.
    QTest::newRow("replaced, added and new sections")
        << file << Values{{u"S"_s, u"b"_s, u"20"_s},    {u"T"_s, u"new"_s, u"x"_s},
                          {u"U"_s, u"k"_s, u"u"_s},     {u"s"_s, u"A"_s, QString()},
                          {u"S"_s, u"later"_s, u"y"_s}, {u"u"_s, u"k2"_s, u"v"_s},
                          {u"T"_s, u"new2"_s, u"z"_s}}
        << false;
    // NEW has to find the new that this same list added, and b is replaced twice. In each case the
    // line keeps its first place and spelling and ends up with the last value.
    QTest::newRow("a name given twice, in other case")
        << file << Values{{u"S"_s, u"new"_s, u"1"_s}, {u"S"_s, u"b"_s, u"first"_s},
                          {u"s"_s, u"NEW"_s, u"2"_s}, {u"V"_s, u"k"_s, u"3"_s},
                          {u"v"_s, u"K"_s, u"4"_s},   {u"S"_s, u"B"_s, u"second"_s}}
        << false;
    // x goes below b=, which first needs a line ending, and b is then given a value twice after
    // lines were added behind it.
    QTest::newRow("last line without ending")
        << QByteArray("[S]\r\na=1\r\n[T]\r\nb=")
        << Values{{u"T"_s, u"x"_s, u"1"_s}, {u"T"_s, u"b"_s, QString()}, {u"T"_s, u"y"_s, u"2"_s},
                  {u"N"_s, u"k"_s, u"v"_s}, {u"S"_s, u"a"_s, u"9"_s},    {u"T"_s, u"b"_s, u"3"_s}}
        << false;
    QTest::newRow("lone CR and LF endings") << QByteArray("[S]\ra=1\r[T]\nb=2\n[U]\r\nc=3")
                                            << Values{{u"S"_s, u"x"_s, u"1"_s},
                                                      {u"T"_s, u"y"_s, u"2"_s},
                                                      {u"U"_s, u"z"_s, u"3"_s},
                                                      {u"S"_s, u"x2"_s, u"4"_s},
                                                      {u"N"_s, u"k"_s, u"v"_s}}
                                            << false;
    QTest::newRow("last line a lone CR")
        << QByteArray("[S]\na=1\r") << Values{{u"S"_s, u"b"_s, u"2"_s}, {u"N"_s, u"k"_s, u"v"_s}}
        << false;
    QTest::newRow("a missing file")
        << QByteArray()
        << Values{{u"S"_s, u"a"_s, u"1"_s}, {u"T"_s, u"b"_s, u"2"_s}, {u"S"_s, u"c"_s, u"3"_s}}
        << false;
    QTest::newRow("a library file gets its code page record")
        << QByteArray("[ListView]\r\n1=1\r\n")
        << Values{{u"ListView"_s, u"1"_s, u"1,2"_s}, {u"ListView"_s, u"12"_s, QString()}} << true;
    // One at a time, the first write adds the record and the second changes it to 936. The
    // combined write has to end with the same bytes.
    QTest::newRow("a library file's record written among the values")
        << QByteArray("[ListView]\r\n1=1\r\n")
        << Values{{u"ListView"_s, u"1"_s, u"2"_s}, {u"Library"_s, u"CodePage"_s, u"936"_s}} << true;
}

void TestProfileStore::severalValuesInOneWriteAsIfOneAfterTheOther()
{
    QFETCH(QByteArray, before);
    QFETCH(Values, values);
    QFETCH(bool, libraryFile);
    // A plain code page converts to a fixed FileCodePage, which takes no record; libraryFile is
    // the kind that writes one.
    const FileCodePage codePage =
        libraryFile ? FileCodePage::libraryFile(CodePage::Western) : CodePage::Western;
    TemporaryProgramFolder folder;
    if (!before.isEmpty()) {
        folder.writeFile(u"batch.ini"_s, before);
        folder.writeFile(u"single.ini"_s, before);
    }
    // The expected bytes come from a second file written one value at a time by another store, so
    // the rows need no expected result of their own.
    ProfileStore oneByOne;
    for (const ProfileStore::Value& value : values) {
        QVERIFY(oneByOne.write(folder.filePath(u"single.ini"_s), value.section, value.key,
                               value.value, codePage));
    }
    // The factory is called when a save begins, so counting its calls shows how often the file was
    // replaced.
    int saves = 0;
    ProfileStore store([&saves](const QString& filePath) {
        ++saves;
        return std::make_unique<QSaveFile>(filePath);
    });

    QVERIFY(store.write(folder.filePath(u"batch.ini"_s), values, codePage));
    // Equal bytes alone would also come from a loop of single writes; the count proves that
    // everything went to disk in one save.
    QCOMPARE(saves, 1);
    QCOMPARE(folder.readFile(u"batch.ini"_s), folder.readFile(u"single.ini"_s));
}

void TestProfileStore::severalValuesAreRefusedTogether()
{
    TemporaryProgramFolder folder;
    const QByteArray original = "[S]\r\na=1\r\n";
    folder.writeFile(u"config.ini"_s, original);
    int saves = 0;
    ProfileStore store([&saves](const QString& filePath) {
        ++saves;
        return std::make_unique<QSaveFile>(filePath);
    });

    // The first value could be written, the second has a line break. One bad value refuses the
    // whole list, so a keeps its 1.
    QVERIFY(!store.write(folder.filePath(u"config.ini"_s),
                         Values{{u"S"_s, u"a"_s, u"2"_s}, {u"S"_s, u"b"_s, u"two\nlines"_s}},
                         CodePage::Western));
    // No save file was even asked for, so the values are checked before saving begins.
    QCOMPARE(saves, 0);
    QCOMPARE(folder.readFile(u"config.ini"_s), original);
    // An empty list counts as success but starts no save, and the file is not touched.
    QVERIFY(store.write(folder.filePath(u"config.ini"_s), Values{}, CodePage::Western));
    QCOMPARE(saves, 0);
}

void TestProfileStore::readScopeSeesOneVersionAndWritesSeeTheDisk()
{
    TemporaryProgramFolder folder;
    const QString path = folder.filePath(u"config.ini"_s);
    folder.writeFile(u"config.ini"_s, "[SYS]\r\nHoldTime=10\r\n");
    ProfileStore store;
    const auto read = [&](const QString& key) {
        return store.read(path, u"SYS", key, u"none"_s, CodePage::Western);
    };

    {
        // While a scope is open, the store goes on answering from the version it read first.
        const ProfileStore::ReadScope scope(store);
        QCOMPARE(read(u"HoldTime"_s), u"10"_s);
        {
            const ProfileStore::ReadScope inner(store);
            // Another program replaces the file with one of the same size.
            folder.writeFile(u"config.ini"_s, "[SYS]\r\nHoldTime=20\r\n");
            QCOMPARE(read(u"HoldTime"_s), u"10"_s);
        }
        // The inner scope has ended but the outer one has not, so the version read first still
        // holds.
        QCOMPARE(read(u"HoldTime"_s), u"10"_s);
        // A write builds on the file as it is on disk, and reads see what it wrote.
        QVERIFY(store.write(path, u"SYS", u"NoAnsTime", u"25", CodePage::Western));
        // HoldTime=20 comes from the other program. Had the write built on the 10 that the scope
        // shows, that change would have been undone.
        QCOMPARE(folder.readFile(u"config.ini"_s),
                 QByteArray("[SYS]\r\nHoldTime=20\r\nNoAnsTime=25\r\n"));
        // The store's own write moves the scope on to the version just written, including what
        // others had changed before it.
        QCOMPARE(read(u"HoldTime"_s), u"20"_s);
        QCOMPARE(read(u"NoAnsTime"_s), u"25"_s);
        folder.writeFile(u"config.ini"_s, "[SYS]\r\nHoldTime=30\r\nNoAnsTime=25\r\n");
        // A change from outside after that write is again not seen until the scope ends.
        QCOMPARE(read(u"HoldTime"_s), u"20"_s);
    }
    // The scope has ended, so the read goes to the disk and finds 30.
    QCOMPARE(read(u"HoldTime"_s), u"30"_s);
    folder.writeFile(u"config.ini"_s, "[SYS]\r\nHoldTime=40\r\nNoAnsTime=25\r\n");
    QCOMPARE(read(u"HoldTime"_s), u"40"_s);
    QVERIFY(QFile::remove(path));
    {
        const ProfileStore::ReadScope scope(store);
        // That the file is missing is remembered within a scope as well: the file created next
        // does not appear before the scope ends.
        QCOMPARE(read(u"HoldTime"_s), u"none"_s);
        folder.writeFile(u"config.ini"_s, "[SYS]\r\nHoldTime=50\r\n");
        QCOMPARE(read(u"HoldTime"_s), u"none"_s);
    }
    QCOMPARE(read(u"HoldTime"_s), u"50"_s);
}

void TestProfileStore::rereadsAfterCodePageChange_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::newRow("Big5 then GBK") << 950 << 936;
    QTest::newRow("GBK then Big5") << 936 << 950;
    QTest::newRow("Big5 then 1252") << 950 << 1252;
    QTest::newRow("1252 then GBK") << 1252 << 936;
}

// The same bytes name other sections and keys in another code page; a parsed copy of the file
// must never answer for a code page it was not parsed in.
void TestProfileStore::rereadsAfterCodePageChange()
{
    QFETCH(int, first);
    QFETCH(int, second);
    // In Big5 these two pairs of bytes read as 中 and 文, in 1252 as ¤¤ and ¤å, so the names a
    // caller has to ask for change with the code page.
    const QByteArray name = "\xa4\xa4";
    const QByteArray key = "\xa4\xe5";
    TemporaryProgramFolder folder;
    folder.writeFile(u"config.ini"_s, "[" + name + "]\r\n" + key + "=" + name + "\r\n");
    const QString path = folder.filePath(u"config.ini"_s);
    ProfileStore store;

    // The first code page comes round again, so that a copy parsed for the second cannot answer
    // for it unnoticed.
    for (const int number : {first, second, first}) {
        const CodePage page = *ivr::codePageFromNumber(number);
        const CodePage other = *ivr::codePageFromNumber(number == first ? second : first);
        const QString section = ivr::decodeText(name, page);
        const QString keyName = ivr::decodeText(key, page);
        // The value has the same bytes as the section name, so the decoded section is also the
        // expected value.
        QCOMPARE(store.read(path, section, keyName, u"d"_s, page), section);
        QCOMPARE(store.sections(path, page), QStringList{section});
        QCOMPARE(store.keys(path, section, page), QStringList{keyName});
        // Names as the other code page reads the bytes are no names here.
        QCOMPARE(store.read(path, ivr::decodeText(name, other), ivr::decodeText(key, other), u"d"_s,
                            page),
                 u"d"_s);
    }
}

void TestProfileStore::followsTheRecordedCodePage_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<int>("fallback");
    QTest::addColumn<int>("expected"); // the code page a file that follows its record is read in

    QTest::newRow("936 under 1252") << QByteArray("CodePage=936") << 1252 << 936;
    QTest::newRow("936 under 950") << QByteArray("CodePage=936") << 950 << 936;
    // The record is read by the usual rules: name in any case, blanks around the equals sign,
    // quotes removed.
    QTest::newRow("950 under 936, name in other case")
        << QByteArray("codepage = \"950\"") << 936 << 950;
    QTest::newRow("1252 under 936") << QByteArray("CodePage=1252") << 936 << 1252;
    QTest::newRow("no record: the fallback") << QByteArray("Other=936") << 950 << 950;
    // A number the program has no code page for counts as no record.
    QTest::newRow("unknown record: the fallback") << QByteArray("CodePage=65001") << 936 << 936;
}

void TestProfileStore::followsTheRecordedCodePage()
{
    QFETCH(QByteArray, record);
    QFETCH(int, fallback);
    QFETCH(int, expected);
    const CodePage fallbackPage = *ivr::codePageFromNumber(fallback);
    const CodePage expectedPage = *ivr::codePageFromNumber(expected);
    const QString text = u"中文"_s;
    const QByteArray stored = ivr::encodeText(text, expectedPage);
    // The record stands below the value it governs, so the store has to look for it before it
    // decodes anything above.
    const QByteArray bytes = "[FileName]\r\n12=" + stored + "\r\n[Library]\r\n" + record + "\r\n";
    TemporaryProgramFolder folder;
    folder.writeFile(u"config.ini"_s, bytes);
    const QString path = folder.filePath(u"config.ini"_s);
    ProfileStore store;
    const FileCodePage recorded = FileCodePage::recordedOr(fallbackPage);

    // Alternating with a fixed code page, so a copy parsed for one is never used for the other.
    for (int round = 0; round < 2; ++round) {
        QCOMPARE(store.codePageOf(path, recorded), expectedPage);
        // Compared with the decoded bytes and not with text, because 1252 has no Chinese
        // characters and the file then holds something else.
        QCOMPARE(store.read(path, u"FileName", u"12", QString(), recorded),
                 ivr::decodeText(stored, expectedPage));
        QCOMPARE(store.read(path, u"FileName", u"12", QString(), fallbackPage),
                 ivr::decodeText(stored, fallbackPage));
        // A fixed code page wins over whatever the file records.
        QCOMPARE(store.codePageOf(path, fallbackPage), fallbackPage);
    }
    if (expected == 1252)
        return; // 1252 has no place for the text below
    QVERIFY(store.write(path, u"FileName", u"13", u"中文"_s, recorded));
    // The new value has the same bytes as the old one, which shows that writing follows the record
    // too. The rows without a usable record do not get one here.
    QCOMPARE(folder.readFile(u"config.ini"_s), "[FileName]\r\n12=" + stored + "\r\n13=" + stored +
                                                   "\r\n[Library]\r\n" + record + "\r\n");
}

void TestProfileStore::recordsTheCodePageOfALibraryFile_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("after"); // after [FileName] 12 = value under code page 936

    // In a file made from nothing the record comes first, above the section that was asked for.
    QTest::newRow("new file")
        << QByteArray() << u"中文"_s
        << QByteArray("[Library]\r\nCodePage=936\r\n[FileName]\r\n12=\xd6\xd0\xce\xc4\r\n");
    // Pure ASCII reads alike in each of these code pages, so recording 936 says nothing false
    // about the old content. The record goes to the end, in the file's LF endings.
    QTest::newRow("ASCII file") << QByteArray("[FileName]\n1=a\n") << u"b"_s
                                << QByteArray("[FileName]\n1=a\n12=b\n[Library]\nCodePage=936\n");
    // Older bytes of unknown code page: a record would be a guess, so the file stays without.
    QTest::newRow("file with other bytes") << QByteArray("[FileName]\r\n1=\xd6\xd0\r\n") << u"b"_s
                                           << QByteArray("[FileName]\r\n1=\xd6\xd0\r\n12=b\r\n");
    // The caller asks for 936, but a record that is there is left as it is.
    QTest::newRow("record kept") << QByteArray("[Library]\r\nCodePage=1252\r\n") << u"b"_s
                                 << QByteArray(
                                        "[Library]\r\nCodePage=1252\r\n[FileName]\r\n12=b\r\n");
    // A record that names no known code page is kept too and not replaced by 936.
    QTest::newRow("unknown record kept")
        << QByteArray("[Library]\r\nCodePage=x\r\n") << u"b"_s
        << QByteArray("[Library]\r\nCodePage=x\r\n[FileName]\r\n12=b\r\n");
}

void TestProfileStore::recordsTheCodePageOfALibraryFile()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, value);
    QFETCH(QByteArray, after);
    TemporaryProgramFolder folder;
    if (!before.isEmpty())
        folder.writeFile(u"config.ini"_s, before);
    const QString path = folder.filePath(u"config.ini"_s);
    ProfileStore store;

    QVERIFY(store.write(path, u"FileName", u"12", value, FileCodePage::libraryFile(CodePage::Gbk)));
    QCOMPARE(folder.readFile(u"config.ini"_s), after);
    // Files that only follow a record, or have a fixed code page, never get one.
    const QByteArray unchanged = folder.readFile(u"config.ini"_s);
    // The same value is written again, so any difference in the bytes could only come from the
    // record.
    QVERIFY(store.write(path, u"FileName", u"12", value, FileCodePage::recordedOr(CodePage::Gbk)));
    QCOMPARE(folder.readFile(u"config.ini"_s), unchanged);
    // A second, empty folder, because the file above may already have its record; here a new file
    // must come out without one.
    TemporaryProgramFolder fixedFolder;
    const QString fixedPath = fixedFolder.filePath(u"config.ini"_s);
    QVERIFY(store.write(fixedPath, u"FileName", u"12", u"b"_s,
                        FileCodePage::recordedOr(CodePage::Gbk)));
    QVERIFY(store.write(fixedPath, u"FileName", u"13", u"b"_s, CodePage::Gbk));
    QCOMPARE(fixedFolder.readFile(u"config.ini"_s), QByteArray("[FileName]\r\n12=b\r\n13=b\r\n"));
}

void TestProfileStore::listsSectionsAndKeys()
{
    TemporaryProgramFolder folder;
    folder.writeFile(u"config.ini"_s, windowsFile);
    const QString path = folder.filePath(u"config.ini"_s);
    ProfileStore store;
    // Sections are listed in file order and as spelled there, so the two that differ in case both
    // appear, though a lookup finds only the first.
    QCOMPARE(store.sections(path, CodePage::Western),
             (QStringList{u"ListView"_s, u"FileName"_s, u"listview"_s}));
    // Only the first section of the name is used. layer1 stands in it twice but is listed once,
    // and the comment and the line without an equals sign are left out.
    QCOMPARE(store.keys(path, u"LISTVIEW", CodePage::Western),
             (QStringList{u"root"_s, u"Class1"_s, u"layer1"_s}));
    QCOMPARE(store.keys(path, u"none", CodePage::Western), QStringList());
}

// Written out instead of using a Qt Test macro, because this program also runs as its own child
// process. The application object comes first, as startWriter asks it for the program's path.
int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    // Program name, option, file, prefix and count make five. Any other command line goes on to Qt
    // Test, so its usual options still work.
    if (argc == 5 && qstrcmp(argv[1], writeKeysOption) == 0)
        return writeKeys(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                         QByteArray(argv[4]).toInt());
    TestProfileStore test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_profilestore.moc"
