#include "settings/profilestore.h"
#include "support/programfolder.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using ivr::CodePage;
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
    qint64 writeData(const char* data, qint64 length) override
    {
        if (length > m_bytesLeft) {
            QSaveFile::writeData(data, m_bytesLeft);
            return -1;
        }
        m_bytesLeft -= length;
        return QSaveFile::writeData(data, length);
    }

private:
    qint64 m_bytesLeft;
};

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
                               "[listview]\r\n"
                               "root=second section loses\r\n"
                               "extra=only here\r\n";

} // namespace

class TestProfileStore : public QObject
{
    Q_OBJECT

private slots:
    void readsByTheProfileRules_data();
    void readsByTheProfileRules();
    void readsFileWithoutLastLineEnding();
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

    void everyReadSeesTheFileOnDisk();
    void rereadsAfterCodePageChange();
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
    QTest::newRow("blanks around = and value trimmed")
        << u"ListView"_s << u"class1"_s << u"d"_s << u"3"_s;
    QTest::newRow("first key wins, comment skipped")
        << u"ListView"_s << u"layer1"_s << u"d"_s << u"4"_s;
    QTest::newRow("line without = is no entry")
        << u"ListView"_s << u"a line without equals"_s << u"d"_s << u"d"_s;
    QTest::newRow("key of a later same-named section")
        << u"ListView"_s << u"extra"_s << u"d"_s << u"d"_s;
    QTest::newRow("lines before the first section")
        << u"ListView"_s << u"stray"_s << u"d"_s << u"d"_s;
    QTest::newRow("blanks inside section brackets")
        << u"FileName"_s << u"empty"_s << u"d"_s << QString();
    QTest::newRow("double quotes removed, inner blanks kept")
        << u"FileName"_s << u"quoted"_s << u"d"_s << u"  with blanks  "_s;
    QTest::newRow("single quotes removed") << u"FileName"_s << u"single"_s << u"d"_s << u"x"_s;
    QTest::newRow("quotes that do not match stay")
        << u"FileName"_s << u"mixed"_s << u"d"_s << u"\"x'"_s;
    QTest::newRow("one quote alone stays") << u"FileName"_s << u"lone"_s << u"d"_s << u"\""_s;
    QTest::newRow("empty value beats default")
        << u"FileName"_s << u"empty"_s << u"d"_s << QString();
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
    folder.writeFile(u"config.ini"_s, "[SYS]\r\nHoldTime=12");
    ProfileStore store;
    QCOMPARE(store.read(folder.filePath(u"config.ini"_s), u"SYS", u"HoldTime", u"10"_s,
                        CodePage::Western),
             u"12"_s);
}

void TestProfileStore::missingFileGivesDefault()
{
    TemporaryProgramFolder folder;
    ProfileStore store;
    QCOMPARE(store.read(folder.filePath(u"none.ini"_s), u"PbxType", u"p0", u"M408J-TQ  "_s,
                        CodePage::Western),
             u"M408J-TQ"_s);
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
    QTest::newRow("127 double-byte characters whole")
        << 936 << chinese.repeated(127) << chinese.repeated(127);
    QTest::newRow("no half character at the cut")
        << 936 << u"a"_s + chinese.repeated(127) << u"a"_s + chinese.repeated(126);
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
    folder.writeFile(u"config.ini"_s,
                     "[FileName]\r\nlong=" + ivr::encodeText(stored, page) + "\r\n");
    ProfileStore store;
    const QString path = folder.filePath(u"config.ini"_s);
    QCOMPARE(store.read(path, u"FileName", u"long", QString(), page), expected);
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

    QCOMPARE(store.read(path, u"FileName", u"bad", QString(), CodePage::Gbk), u"a\ufffd"_s);
    QCOMPARE(store.read(path, u"FileName", u"last", QString(), CodePage::Gbk), u"\ufffd"_s);
    QVERIFY(store.write(path, u"FileName", u"good", u"2", CodePage::Gbk));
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

    QTest::newRow("new file uses CRLF") << QByteArray() << u"SYS"_s << u"HoldTime"_s << u"10"_s
                                        << QByteArray("[SYS]\r\nHoldTime=10\r\n");
    QTest::newRow("replace first entry, other lines untouched")
        << QByteArray(";c\r\n[SYS]\nk=1\r\nk=2\r\n[X]\r\nk=3\r\n") << u"sys"_s << u"K"_s << u"9"_s
        << QByteArray(";c\r\n[SYS]\nk=9\r\nk=2\r\n[X]\r\nk=3\r\n");
    QTest::newRow("blank after = kept") << QByteArray("[S]\r\nk = old value \r\n") << u"S"_s
                                        << u"k"_s << u"new"_s << QByteArray("[S]\r\nk = new\r\n");
    QTest::newRow("empty value keeps key=")
        << QByteArray("[S]\r\nk=1\r\nj=2\r\n") << u"S"_s << u"k"_s << QString()
        << QByteArray("[S]\r\nk=\r\nj=2\r\n");
    QTest::newRow("empty value after blank")
        << QByteArray("[S]\nk = 1\n") << u"S"_s << u"k"_s << QString() << QByteArray("[S]\nk =\n");
    QTest::newRow("new key after the last entry of its section")
        << QByteArray("[S]\r\na=1\r\nno equals\r\nb=2\r\n\r\n;next\r\n[T]\r\nc=3\r\n") << u"s"_s
        << u"new"_s << u"v"_s
        << QByteArray("[S]\r\na=1\r\nno equals\r\nb=2\r\nnew=v\r\n\r\n;next\r\n[T]\r\nc=3\r\n");
    QTest::newRow("new key in an empty section")
        << QByteArray("[S]\n[T]\n") << u"S"_s << u"k"_s << u"v"_s << QByteArray("[S]\nk=v\n[T]\n");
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
    QTest::newRow("stored key name kept")
        << QByteArray("[ListView]\r\nRoot=1\r\n") << u"listview"_s << u"root"_s << u"1,2"_s
        << QByteArray("[ListView]\r\nRoot=1,2\r\n");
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
    if (!before.isEmpty())
        folder.writeFile(u"config.ini"_s, before);
    const QString path = folder.filePath(u"config.ini"_s);
    ProfileStore store;

    QVERIFY(store.write(path, section, key, value, CodePage::Western));
    QCOMPARE(folder.readFile(u"config.ini"_s), after);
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

    QTest::newRow("line break in value") << u"S"_s << u"k"_s << u"1\r\n[SYS]\r\nx=2"_s << 1252;
    QTest::newRow("LF in value") << u"S"_s << u"k"_s << u"a\nb"_s << 1252;
    QTest::newRow("NUL in value") << u"S"_s << u"k"_s << u"a\u0000b"_s << 1252;
    QTest::newRow("= in key") << u"S"_s << u"a=b"_s << u"v"_s << 1252;
    QTest::newRow("key that reads as section") << u"S"_s << u"[T]"_s << u"v"_s << 1252;
    QTest::newRow("key that reads as comment") << u"S"_s << u";k"_s << u"v"_s << 1252;
    QTest::newRow("empty key") << u"S"_s << u"  "_s << u"v"_s << 1252;
    QTest::newRow("] in section") << u"S]x"_s << u"k"_s << u"v"_s << 1252;
    QTest::newRow("empty section") << QString() << u"k"_s << u"v"_s << 1252;
    QTest::newRow("Chinese in Western file") << u"S"_s << u"k"_s << u"中"_s << 1252;
    QTest::newRow("Traditional-only in GBK") << u"S"_s << u"k"_s << u"€𝄞"_s << 936;
    QTest::newRow("Simplified in Big5") << u"S"_s << u"k"_s << u"欢"_s << 950;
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

    QVERIFY(!store.write(path, section, key, value, *ivr::codePageFromNumber(codePage)));
    QCOMPARE(folder.readFile(u"config.ini"_s), original);
}

void TestProfileStore::writeIntoMissingFolderIsLost()
{
    TemporaryProgramFolder folder;
    ProfileStore store;
    const QString path = folder.filePath(u"NoSuchLibrary/config.ini"_s);
    QVERIFY(!store.write(path, u"SYS", u"HoldTime", u"10", CodePage::Western));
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
    QVERIFY(QFileInfo(path).isDir());
    QCOMPARE(store.read(path, u"SYS", u"HoldTime", u"d"_s, CodePage::Western), u"d"_s);
}

void TestProfileStore::failedWriteLeavesOldFile_data()
{
    QTest::addColumn<qint64>("bytesBeforeFailure");
    QTest::newRow("nothing written") << qint64(0);
    QTest::newRow("midway") << qint64(20);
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
    ProfileStore store([bytesBeforeFailure](const QString& filePath) {
        return std::make_unique<FailingSaveFile>(filePath, bytesBeforeFailure);
    });

    QCOMPARE(store.read(path, u"SYS", u"HoldTime", QString(), CodePage::Western), u"10"_s);
    QVERIFY(!store.write(path, u"SYS", u"HoldTime", u"1000", CodePage::Western));
    QCOMPARE(folder.readFile(u"Lib/config.ini"_s), original);
    QCOMPARE(QDir(folder.filePath(u"Lib"_s)).entryList(QDir::Files), QStringList{u"config.ini"_s});
    QCOMPARE(store.read(path, u"SYS", u"HoldTime", QString(), CodePage::Western), u"10"_s);
}

void TestProfileStore::everyReadSeesTheFileOnDisk()
{
    TemporaryProgramFolder folder;
    const QString path = folder.filePath(u"config.ini"_s);
    ProfileStore store;
    const auto holdTime = [&] {
        return store.read(path, u"SYS", u"HoldTime", u"none"_s, CodePage::Western);
    };

    folder.writeFile(u"config.ini"_s, "[SYS]\r\nHoldTime=10\r\n");
    QCOMPARE(holdTime(), u"10"_s);
    // Rewritten in place with the same size, most likely within the same clock tick.
    folder.writeFile(u"config.ini"_s, "[SYS]\r\nHoldTime=20\r\n");
    QCOMPARE(holdTime(), u"20"_s);
    folder.writeFile(u"config.ini"_s, "[SYS]\r\nHoldTime=300\r\n");
    QCOMPARE(holdTime(), u"300"_s);
    QVERIFY(store.write(path, u"SYS", u"HoldTime", u"40", CodePage::Western));
    QCOMPARE(holdTime(), u"40"_s);
    folder.writeFile(u"config.ini"_s, "[SYS]\r\nHoldTime=50\r\n");
    QCOMPARE(holdTime(), u"50"_s);
    QVERIFY(QFile::remove(path));
    QCOMPARE(holdTime(), u"none"_s);
}

void TestProfileStore::rereadsAfterCodePageChange()
{
    TemporaryProgramFolder folder;
    folder.writeFile(u"config.ini"_s, "[S]\r\nk=\xa4\xa4\r\n");
    const QString path = folder.filePath(u"config.ini"_s);
    ProfileStore store;
    QCOMPARE(store.read(path, u"S", u"k", QString(), CodePage::Big5), u"中"_s);
    QCOMPARE(store.read(path, u"S", u"k", QString(), CodePage::Western), u"¤¤"_s);
}

void TestProfileStore::listsSectionsAndKeys()
{
    TemporaryProgramFolder folder;
    folder.writeFile(u"config.ini"_s, windowsFile);
    const QString path = folder.filePath(u"config.ini"_s);
    ProfileStore store;
    QCOMPARE(store.sections(path, CodePage::Western),
             (QStringList{u"ListView"_s, u"FileName"_s, u"listview"_s}));
    QCOMPARE(store.keys(path, u"LISTVIEW", CodePage::Western),
             (QStringList{u"root"_s, u"Class1"_s, u"layer1"_s}));
    QCOMPARE(store.keys(path, u"none", CodePage::Western), QStringList());
}

QTEST_GUILESS_MAIN(TestProfileStore)
#include "tst_profilestore.moc"
