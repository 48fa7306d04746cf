// Library archives: export and import through ivrdesk-cli between two program folders, and a
// table of hostile archives that must be refused without leaving anything behind.

#include "archive/libraryexport.h"
#include "archive/libraryimport.h"
#include "catalogue/catalogue.h"
#include "catalogue/libraryfolders.h"
#include "settings/codepage.h"
#include "settings/error.h"
#include "settings/settings.h"
#include "support/clirun.h"
#include "support/programfolder.h"
#include "support/ziparchive.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace ivr;
using ivr::test::CliResult;
using ivr::test::folderSnapshot;
using ivr::test::ProgramData;
using ivr::test::runCliAt;
using ivr::test::TemporaryProgramFolder;
using ivr::test::ZipEntry;

namespace {

// Names outside ASCII make the catalogue, the settings file and the archive carry text that
// depends on the code page.
const QString chineseLibrary = u"销售部"_s;
const QString chinesePrompt = u"欢迎光临.mp3"_s;

// Each line of plan as name, kind and the bytes of the file a copy is made of.
QStringList plannedFiles(const QString& home, const QStringList& options, const QString& library)
{
    // The options come before the command word, as they apply to the program as a whole, for
    // example --codepage 936.
    const CliResult result =
        runCliAt(home, options + QStringList{u"plan"_s, u"--library"_s, library});
    // A failure is returned as a list of one line, because Qt Test's checking macros cannot return
    // from a function that has a result. The caller's comparison then prints this text.
    if (result.exitCode != 0)
        return {u"plan failed: "_s + result.err};
    QStringList files;
    for (const QString& line : result.outLines()) {
        const QStringList fields = line.split(u'\t');
        if (fields.size() != 3)
            return {u"bad line: "_s + line};
        // The path of a prompt differs between two program folders, so the contents stand in for
        // it, as hex to keep the line printable. Other kinds get an empty last field.
        const QString bytes = fields[1] == u"copy"_s
                                  ? QString::fromLatin1(ivr::test::fileContents(fields[2]).toHex())
                                  : QString();
        files.append(fields[0] + u'\t' + fields[1] + u'\t' + bytes);
    }
    return files;
}

void addChineseLibrary(const TemporaryProgramFolder& folder)
{
    // Language index 1 selects code page 936, which the names need and which matches the
    // --codepage option of the runs that use this library.
    Installation installation = folder.installation(QString(), 1);
    createLibraryFolder(installation, chineseLibrary, 0);
    Catalogue(installation.cataloguePath()).AddLibrary(chineseLibrary);
    folder.writeFile(chineseLibrary + u"/src/"_s + chinesePrompt, "ID3 chinese welcome");
    // Has to be set before the writes below, which go into the current library's settings file.
    installation.currentLibrary = chineseLibrary;
    const Settings settings(installation);
    settings.WriteFileNameValue(u"1"_s, chinesePrompt);
    settings.WriteFileNameValue(u"1_c0"_s, u"G"_s);
}

// A manifest that an import accepts. Rows alter it with replace() on its exact spelling, such as
// "pbxModel":0 without blanks, so a change of layout here would turn those replacements into no
// change at all. Text in fields is joined before the closing brace and must begin with a comma.
QByteArray manifest(const QString& fields = QString())
{
    QString json = u"{\"format\":\"ivrdesk voice library\",\"formatVersion\":1,"
                   u"\"library\":\"Imported\",\"libraryType\":0,\"pbxModel\":0,"
                   u"\"pbxModelName\":\"M408J-TQ\",\"codePage\":1252,"
                   u"\"programVersion\":\"1.0.0\",\"exported\":\"2026-01-01T00:00:00Z\""_s;
    return (json + fields + u'}').toUtf8();
}

// The delivered settings template from folder 0, which goes with the "pbxModel":0 of the manifest
// above.
QByteArray templateSettings()
{
    return ivr::test::fileContents(QStringLiteral(IVR_PROGRAM_FOLDER) + u"/config/0/config.ini"_s);
}

// The archive that the table rows vary by one thing each. It has four entries, as the folder entry
// counts too. damage() searches the finished file for the marker in the prompt, so the marker must
// stand there uncompressed.
QList<ZipEntry> goodEntries()
{
    return {{u"manifest.json"_s, manifest()},
            {u"config.ini"_s, templateSettings()},
            {u"prompts/"_s, {}, ZipEntry::Folder},
            {u"prompts/welcome.mp3"_s, "ID3 MARKER-OF-THE-PROMPT"}};
}

// Appends without looking for the name, so a name already in the list ends up in the archive
// twice.
QList<ZipEntry> withEntry(ZipEntry extra)
{
    QList<ZipEntry> entries = goodEntries();
    entries.append(extra);
    return entries;
}

// A name that matches no entry changes nothing. The archive then stays good, and the row fails
// because the import succeeds.
QList<ZipEntry> replaced(const QString& name, const QByteArray& data)
{
    QList<ZipEntry> entries = goodEntries();
    for (ZipEntry& entry : entries) {
        if (entry.name == name)
            entry.data = data;
    }
    return entries;
}

QList<ZipEntry> without(const QString& name)
{
    QList<ZipEntry> entries = goodEntries();
    entries.removeIf([&name](const ZipEntry& entry) { return entry.name == name; });
    return entries;
}

// Changes made to the finished zip file, as opposed to rows that build the archive from unusual
// entries.
enum class Damage
{
    None,
    CutInHalf,
    FlipPromptByte,
    NotAZip
};

// A failed check in here returns only from this helper. Qt Test records the failure, but the
// calling test goes on.
void damage(const QString& path, Damage how)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    switch (how) {
    case Damage::None:
        return;
    case Damage::CutInHalf:
        // A zip file keeps its central directory at the end, so the first half has none.
        bytes.truncate(bytes.size() / 2);
        break;
    case Damage::FlipPromptByte: {
        // Only one letter of the prompt changes, MARKER to XARKER. Sizes and structure stay valid,
        // so the entry's checksum is what gives the damage away.
        const qsizetype at = bytes.indexOf("MARKER");
        QVERIFY(at > 0);
        bytes[at] = 'X';
        break;
    }
    case Damage::NotAZip:
        // 4096 equal letters contain no zip signature anywhere.
        bytes = QByteArray(4096, 'z');
        break;
    }
    // Reading left the position at the end of the file. Without the seek after the resize, the
    // write would start there and leave a gap of zero bytes in front.
    QVERIFY(file.resize(0));
    QVERIFY(file.seek(0));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

// These types are columns of the tables below, and Qt Test stores column values through the
// meta-type system.
Q_DECLARE_METATYPE(Damage)
Q_DECLARE_METATYPE(ArchiveLimits)
Q_DECLARE_METATYPE(ZipEntry)

class TestLibraryArchive : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs these slots in order, each _data slot filling the table for the slot it is
    // named after. The tests create their own program folders and share no state, so they can also
    // be run singly.
    void roundTripKeepsWhatMakeWrites_data();
    void roundTripKeepsWhatMakeWrites();
    void importedLibraryUsesItsOwnFolders();
    void soundIsStoredAndTextDeflated();
    void hostileArchiveIsRefused_data();
    void hostileArchiveIsRefused();
    void entryLimitCountsEveryEntry_data();
    void entryLimitCountsEveryEntry();
    void sharedPromptWithOtherContentIsNotReplaced();
    void takenNameIsRefused();
    void exportNeverReplacesAFileFromTheCommandLine();
    void killedExportAndImportLeaveNothingHalf();
    void withoutTheArchiveModuleNothingIsWritten_data();
    void withoutTheArchiveModuleNothingIsWritten();
};

void TestLibraryArchive::roundTripKeepsWhatMakeWrites_data()
{
    QTest::addColumn<QString>("library");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("expectedType");
    QTest::newRow("menu tree") << u"Default"_s << QStringList() << int(Ordinary);
    QTest::newRow("multi-segment") << u"MultiSegment"_s << QStringList() << int(MultiSegment);
    // The code page option goes to every command line run of the row, so export, import and plan
    // read the names in the same way.
    QTest::newRow("chinese names in code page 936")
        << chineseLibrary << QStringList{u"--codepage"_s, u"936"_s} << int(Ordinary);
}

// Exported from one installation and imported into another under a new name, a library plans
// the same files from the same prompt bytes.
void TestLibraryArchive::roundTripKeepsWhatMakeWrites()
{
    QFETCH(QString, library);
    QFETCH(QStringList, options);
    QFETCH(int, expectedType);
    const TemporaryProgramFolder from(ProgramData::Installed);
    const TemporaryProgramFolder to(ProgramData::Installed);
    if (library == chineseLibrary)
        addChineseLibrary(from);
    // The shared prompts must come from the archive, not from the delivered data.
    QVERIFY(QDir(to.filePath(u"ogm/src"_s)).removeRecursively());
    // The archive lies outside both program folders, and the folder is removed when the test ends.
    const QTemporaryDir outside;
    const QString archive = outside.filePath(u"library.zip"_s);

    const CliResult exported =
        runCliAt(from.path(),
                 options + QStringList{u"export"_s, u"--library"_s, library, u"--out"_s, archive});
    QVERIFY2(exported.exitCode == 0, qPrintable(exported.err));
    // The target installation already has the delivered libraries, so the copy needs a name of its
    // own, for example "Default 2".
    const QString newName = library + u" 2"_s;
    const CliResult imported = runCliAt(
        to.path(), options + QStringList{u"import-archive"_s, archive, u"--name"_s, newName});
    QVERIFY2(imported.exitCode == 0, qPrintable(imported.err));
    // On success the command prints the name of the new library, and nothing else, to standard
    // output.
    QCOMPARE(imported.out.trimmed(), newName);

    const QStringList before = plannedFiles(from.path(), options, library);
    const QStringList after = plannedFiles(to.path(), options, newName);
    QCOMPARE(after, before);
    QVERIFY(before.filter(u"\tcopy\t"_s).size() > 1); // prompts travelled, not only the tone
    // The type must travel with the archive: a multi-segment library has to be listed as one
    // again.
    QCOMPARE(Catalogue(to.installation().cataloguePath()).GetLibraryType(newName), expectedType);
    if (library == chineseLibrary) {
        QVERIFY(QFileInfo(to.filePath(newName + u"/src/"_s + chinesePrompt)).isFile());
        // The settings file must hold the prompt name in GBK bytes, and the comparison after this
        // one shows that the whole file arrived without being encoded anew.
        QVERIFY(to.readFile(newName + u"/config.ini"_s)
                    .contains(encodeText(chinesePrompt, CodePage::Gbk)));
        QCOMPARE(to.readFile(newName + u"/config.ini"_s),
                 from.readFile(library + u"/config.ini"_s));
    }
}

// Stored folders of the exported library would make the copy read the original's prompts and
// let its Make empty the original's output folder.
void TestLibraryArchive::importedLibraryUsesItsOwnFolders()
{
    const TemporaryProgramFolder folder(ProgramData::Installed);
    Installation installation = folder.installation(u"Default"_s);
    const Settings settings(installation);
    // Paths 0 and 1 are the ones read back below under the keys src and des. Both are absolute and
    // point into Default, so copying them unchanged would tie the copy to the original.
    settings.WriteFilePath(0, folder.filePath(u"Default/src"_s));
    settings.WriteFilePath(1, folder.filePath(u"Default/RAZUDUZU"_s));
    const QTemporaryDir outside;
    const QString archive = outside.filePath(u"default.zip"_s);
    // The string is the library's name, while the plain Default after it is its type.
    exportLibrary(installation, u"Default"_s, Default, archive);
    Catalogue catalogue(installation.cataloguePath());
    // Exported as type Default, the library becomes an Ordinary one when it is imported under
    // another name.
    QCOMPARE(importLibraryArchive(installation, catalogue, archive, u"Copy"_s), int(Ordinary));

    // settings was built from this installation before the change and is expected to follow it. It
    // must therefore refer to the object and not outlive it.
    installation.currentLibrary = u"Copy"_s;
    QCOMPARE(settings.ReadLibraryValue(u"FilePath"_s, u"src"_s, QString()),
             folder.filePath(u"Copy/src"_s));
    QCOMPARE(settings.ReadLibraryValue(u"FilePath"_s, u"des"_s, QString()),
             folder.filePath(u"Copy/RAZUDUZU"_s));
    QVERIFY(QFileInfo(folder.filePath(u"Copy/src/welcome.mp3"_s)).isFile());
    QVERIFY(QFileInfo(folder.filePath(u"Copy/RAZUDUZU"_s)).isDir());
    // The import makes the source and output folders but no history folder.
    QVERIFY(!QFileInfo::exists(folder.filePath(u"Copy/history"_s)));
}

// Recorded sound does not shrink: an export stores it as it is and deflates only the text.
void TestLibraryArchive::soundIsStoredAndTextDeflated()
{
    const TemporaryProgramFolder folder(ProgramData::Installed);
    // 4096 equal letters would deflate to a few bytes, so storing them must follow from the file
    // name and not from the contents. The upper-case extension shows that case does not matter.
    folder.writeFile(u"Default/src/take.WAV"_s, QByteArray(4096, 'w'));
    const QTemporaryDir outside;
    const QString archive = outside.filePath(u"default.zip"_s);
    exportLibrary(folder.installation(u"Default"_s), u"Default"_s, Default, archive);

    // The central directory: each entry's method (0 stored, 8 deflated) and name.
    const QByteArray zip = ivr::test::fileContents(archive);
    // Zip numbers are little-endian, so the loop starts at the highest byte: the bytes 08 00 give
    // 0 first, then 0 << 8 | 8 = 8.
    const auto number = [&zip](qsizetype at, int bytes) {
        quint32 value = 0;
        for (int i = bytes - 1; i >= 0; --i)
            value = value << 8 | quint8(zip.at(at + i));
        return value;
    };
    QMap<QString, quint32> methods;
    // This signature marks entries of the central directory. The local header in front of each
    // file's data has a different one, so an entry is met once.
    const QByteArray entrySignature("PK\x01\x02");
    // In a central directory entry the method is at offset 10, the length of the name at 28, and
    // the name itself follows the 46 fixed bytes. The search goes on behind the four bytes of the
    // signature just found.
    for (qsizetype at = zip.indexOf(entrySignature); at >= 0;
         at = zip.indexOf(entrySignature, at + 4))
        methods.insert(QString::fromUtf8(zip.mid(at + 46, number(at + 28, 2))),
                       number(at + 10, 2));
    // Without this, a search that found no entries would let the loop below pass unused.
    QVERIFY(methods.size() > 3);
    int sound = 0;
    for (auto it = methods.cbegin(); it != methods.cend(); ++it) {
        const bool isSound = it.key().endsWith(u".mp3"_s, Qt::CaseInsensitive) ||
                             it.key().endsWith(u".wav"_s, Qt::CaseInsensitive);
        sound += isSound;
        QVERIFY2(it.value() == (isSound ? 0u : 8u), qPrintable(it.key()));
    }
    // At least the take.WAV written above and one delivered prompt must have been seen, so that
    // both spellings of an extension are covered.
    QVERIFY(sound > 1);
    // What is stored still comes back byte for byte.
    Installation installation = folder.installation();
    Catalogue catalogue(installation.cataloguePath());
    QCOMPARE(importLibraryArchive(installation, catalogue, archive, u"Copy"_s), int(Ordinary));
    QCOMPARE(folder.readFile(u"Copy/src/take.WAV"_s), QByteArray(4096, 'w'));
    QCOMPARE(folder.readFile(u"Copy/src/welcome.mp3"_s),
             folder.readFile(u"Default/src/welcome.mp3"_s));
}

void TestLibraryArchive::hostileArchiveIsRefused_data()
{
    QTest::addColumn<QList<ZipEntry>>("entries");
    QTest::addColumn<Damage>("damage");
    QTest::addColumn<ArchiveLimits>("limits");
    QTest::addColumn<QString>("reason");
    const ArchiveLimits normal;
    ArchiveLimits small;
    // 1 MiB for a single entry and 3 MiB for all together, small enough to be exceeded with little
    // data.
    small.entryBytes = 1024 * 1024;
    small.totalBytes = 3 * 1024 * 1024;
    ArchiveLimits tiny;
    tiny.archiveBytes = 100;
    ArchiveLimits few;
    // One fewer than the four entries of goodEntries().
    few.entries = 3;
    // The reason column holds a part of the error message. It proves that a row was refused for
    // the cause it is about and not for some other one.
    const QString outside = u"land outside the library folder"_s;

    // The name begins like a proper prompt. The first .. only leads back to the top, and the
    // second one leads out.
    QTest::newRow("dot-dot in a prompt name")
        << withEntry({u"prompts/../../evil.mp3"_s, "x"}) << Damage::None << normal << outside;
    QTest::newRow("dot-dot at the top")
        << withEntry({u"../evil.ini"_s, "x"}) << Damage::None << normal << outside;
    // The target is a place that can really be written to, so the test can look there afterwards.
    QTest::newRow("absolute path")
        << withEntry({QDir::tempPath() + u"/evil.mp3"_s, "x"}) << Damage::None << normal << outside;
    // Backslashes are ordinary characters in Linux file names, yet they must be taken as
    // separators here and give the same refusal as slashes.
    QTest::newRow("backslashes") << withEntry({u"prompts\\..\\..\\evil.mp3"_s, "x"}) << Damage::None
                                 << normal << outside;
    // The name itself would be acceptable, so the refusal has to come from the kind of entry.
    QTest::newRow("symbolic link")
        << withEntry({u"prompts/link.mp3"_s, {}, ZipEntry::Symlink, u"/etc/passwd"_s})
        << Damage::None << normal << u"is a link"_s;
    // 2 << 20 is 2 MiB of zeros, twice the limit for one entry, though it can be packed very
    // small.
    QTest::newRow("huge entry") << withEntry({u"prompts/big.mp3"_s, QByteArray(2 << 20, '\0')})
                                << Damage::None << small << u"unpacks to more than"_s;
    // Each of the four prompts is 900 KiB and stays below the 1024 KiB for one entry. Together
    // they are 3600 KiB, more than the 3072 KiB allowed in total, so only the sum can be the
    // reason.
    QList<ZipEntry> many = goodEntries();
    for (char letter : {'a', 'b', 'c', 'd'})
        many.append({u"prompts/%1.mp3"_s.arg(QLatin1Char(letter)), QByteArray(900 << 10, letter)});
    QTest::newRow("huge in total") << many << Damage::None << small << u"unpacks to more than"_s;
    QTest::newRow("archive file too large")
        << goodEntries() << Damage::None << tiny << u"larger than 100 bytes"_s;
    QTest::newRow("too many entries")
        << goodEntries() << Damage::None << few << u"more than 3 entries"_s;
    QTest::newRow("cut in half") << goodEntries() << Damage::CutInHalf << normal << u"damaged"_s;
    QTest::newRow("prompt damaged")
        << goodEntries() << Damage::FlipPromptByte << normal << u"damaged"_s;
    QTest::newRow("not a zip file") << goodEntries() << Damage::NotAZip << normal << u"damaged"_s;
    QTest::newRow("unknown entry") << withEntry({u"readme.txt"_s, "hello"}) << Damage::None
                                   << normal << u"no part of a voice library"_s;
    QTest::newRow("prompt in a sub-folder")
        << withEntry({u"prompts/sub/a.mp3"_s, "x"}) << Damage::None << normal
        << u"no part of a voice library"_s;
    // goodEntries() already has this prompt with other contents, so accepting both would leave it
    // open which one wins.
    QTest::newRow("entry twice") << withEntry({u"prompts/welcome.mp3"_s, "again"}) << Damage::None
                                 << normal << u"there twice"_s;
    QTest::newRow("no manifest") << without(u"manifest.json"_s) << Damage::None << normal
                                 << u"no manifest.json"_s;
    // Readable text, but not JSON, so parsing itself has to fail.
    QTest::newRow("manifest not JSON") << replaced(u"manifest.json"_s, "library=Imported")
                                       << Damage::None << normal << u"manifest is not usable"_s;
    QTest::newRow("manifest of something else")
        << replaced(u"manifest.json"_s, manifest().replace("voice library", "photo album"))
        << Damage::None << normal << u"does not describe a voice library"_s;
    QTest::newRow("manifest of a newer format")
        << replaced(u"manifest.json"_s,
                    manifest().replace("\"formatVersion\":1", "\"formatVersion\":2"))
        << Damage::None << normal << u"newer program"_s;
    QTest::newRow("unknown library type")
        << replaced(u"manifest.json"_s,
                    manifest().replace("\"libraryType\":0", "\"libraryType\":7"))
        << Damage::None << normal << u"libraryType"_s;
    QTest::newRow("PBX model this installation does not have")
        << replaced(u"manifest.json"_s, manifest().replace("\"pbxModel\":0", "\"pbxModel\":9"))
        << Damage::None << normal << u"does not have"_s;
    // QJsonValue::toInt gives its default of 0 for 0.5, and 0 is a valid model. The fraction must
    // be noticed before such a conversion.
    QTest::newRow("PBX model with a fraction")
        << replaced(u"manifest.json"_s, manifest().replace("\"pbxModel\":0", "\"pbxModel\":0.5"))
        << Damage::None << normal << u"\"pbxModel\" is not a whole number"_s;
    QTest::newRow("library type with a fraction")
        << replaced(u"manifest.json"_s,
                    manifest().replace("\"libraryType\":0", "\"libraryType\":0.5"))
        << Damage::None << normal << u"\"libraryType\" is not a whole number"_s;
    // The number 0 alone would fit. The model's name has to match as well, since a number may
    // stand for different models in different installations.
    QTest::newRow("PBX model under another name")
        << replaced(u"manifest.json"_s, manifest().replace("M408J-TQ", "X100")) << Damage::None
        << normal << u"does not have"_s;
    // The manifest now says 950, while the settings added below record 1252.
    QList<ZipEntry> otherCodePage = replaced(u"manifest.json"_s, manifest().replace("1252", "950"));
    for (ZipEntry& entry : otherCodePage) {
        // The leading line break keeps the section header on a line of its own, whatever the
        // template ends with.
        if (entry.name == u"config.ini"_s)
            entry.data += "\r\n[Library]\r\nCodePage=1252\r\n";
    }
    QTest::newRow("settings recording another code page than the manifest")
        << otherCodePage << Damage::None << normal << u"records code page 1252"_s;
    QTest::newRow("no settings file")
        << without(u"config.ini"_s) << Damage::None << normal << u"no settings file"_s;
    // Unlike the row before, the file is there, but its 300 control bytes contain no section or
    // key.
    QTest::newRow("settings file without settings")
        << replaced(u"config.ini"_s, QByteArray(300, '\x01')) << Damage::None << normal
        << u"holds no settings"_s;
    // Only the settings change. The manifest still names model 0, so the refusal rests on
    // comparing the two.
    QTest::newRow("settings of another model")
        << replaced(u"config.ini"_s, templateSettings().replace("jx=0", "jx=3")) << Damage::None
        << normal << u"not for the PBX model"_s;
}

// Every refusal names its reason and leaves the program folder, the catalogue and the places a
// hostile name points at exactly as they were.
void TestLibraryArchive::hostileArchiveIsRefused()
{
    QFETCH(QList<ZipEntry>, entries);
    // This local hides the helper function of the same name, which is why the call below is
    // written with a leading ::.
    QFETCH(Damage, damage);
    QFETCH(ArchiveLimits, limits);
    QFETCH(QString, reason);
    const TemporaryProgramFolder folder(ProgramData::Installed);
    const Installation installation = folder.installation();
    const QTemporaryDir outside;
    const QString archive = outside.filePath(u"hostile.zip"_s);
    ivr::test::writeZip(archive, entries);
    ::damage(archive, damage);
    // Taken once the archive is finished and before the catalogue is opened, so opening it must
    // not change the folder either.
    const auto before = folderSnapshot(folder.path());
    // The temporary folder is shared with other programs and may already have a file of this name,
    // so the state is compared instead of expecting no file.
    const bool evilBefore = QFileInfo::exists(QDir::tempPath() + u"/evil.mp3"_s);
    {
        // The enclosing block ends the catalogue's life before the second snapshot is taken.
        Catalogue catalogue(installation.cataloguePath());
        try {
            importLibraryArchive(installation, catalogue, archive, u"Imported"_s, limits);
            QFAIL("the archive was imported");
        } catch (const Error& error) {
            // The message must give the reason and also name the archive, in the path style of the
            // platform.
            QVERIFY2(error.description().contains(reason), qPrintable(error.description()));
            QVERIFY(error.description().contains(QDir::toNativeSeparators(archive)));
        }
        // The result is an optional, so this asks whether the name is listed at all, not whether
        // its type is 0.
        QVERIFY(!catalogue.GetLibraryType(u"Imported"_s));
    }
    QCOMPARE(folderSnapshot(folder.path()), before);
    QCOMPARE(QFileInfo::exists(QDir::tempPath() + u"/evil.mp3"_s), evilBefore);
    QVERIFY(!QFileInfo::exists(QFileInfo(folder.path()).absolutePath() + u"/evil.mp3"_s));

    // The same archive, undamaged and within the limits, is a good one: the row failed for its
    // own reason only.
    if (reason == u"larger than 100 bytes"_s || reason == u"more than 3 entries"_s) {
        // This import writes into the folder, so it has to come after the snapshots are compared.
        // Without the last argument the default limits apply.
        Catalogue catalogue(installation.cataloguePath());
        importLibraryArchive(installation, catalogue, archive, u"Imported"_s);
        QCOMPARE(folder.readFile(u"Imported/src/welcome.mp3"_s), "ID3 MARKER-OF-THE-PROMPT");
    }
}

// An archive with as many entries as the limit allows is imported; one entry more is refused.
void TestLibraryArchive::entryLimitCountsEveryEntry_data()
{
    QTest::addColumn<int>("limit");
    QTest::addColumn<bool>("imported");
    // Counted from the list itself, so the rows stay right when an entry is added. With four
    // entries the limits are 4 and 3, and the folder entry counts as one.
    const int entries = int(goodEntries().size());
    QTest::newRow("exactly the limit") << entries << true;
    QTest::newRow("one entry more than the limit") << entries - 1 << false;
}

void TestLibraryArchive::entryLimitCountsEveryEntry()
{
    QFETCH(int, limit);
    QFETCH(bool, imported);
    const TemporaryProgramFolder folder(ProgramData::Installed);
    const QTemporaryDir outside;
    const QString archive = outside.filePath(u"limit.zip"_s);
    ivr::test::writeZip(archive, goodEntries());
    ArchiveLimits limits;
    limits.entries = limit;
    Catalogue catalogue(folder.installation().cataloguePath());
    try {
        importLibraryArchive(folder.installation(), catalogue, archive, u"Imported"_s, limits);
        // Both rows share this body: reaching this line is a failure for the refused row, and
        // reaching the catch block is one for the imported row.
        QVERIFY2(imported, "the archive was imported");
        QCOMPARE(folder.readFile(u"Imported/src/welcome.mp3"_s), "ID3 MARKER-OF-THE-PROMPT");
    } catch (const Error& error) {
        QVERIFY2(!imported, qPrintable(error.description()));
        // The message has to state the limit in force, here "more than 3 entries".
        QVERIFY2(error.description().contains(u"more than %1 entries"_s.arg(limit)),
                 qPrintable(error.description()));
    }
}

void TestLibraryArchive::sharedPromptWithOtherContentIsNotReplaced()
{
    const TemporaryProgramFolder from(ProgramData::Installed);
    const TemporaryProgramFolder to(ProgramData::Installed);
    // Prompts in ogm/src are shared by the libraries of an installation. Replacing this one would
    // change what others play, so the import has to stop at the difference.
    to.writeFile(u"ogm/src/greeting.mp3"_s, "another greeting");
    const QTemporaryDir outside;
    const QString archive = outside.filePath(u"multi.zip"_s);
    exportLibrary(from.installation(), u"MultiSegment"_s, MultiSegment, archive);
    // Taken after the different greeting is written, so that its contents are part of what must
    // survive. The comparison at the end also rules out a half-made library "Second".
    const auto before = folderSnapshot(to.path());
    Catalogue catalogue(to.installation().cataloguePath());
    try {
        importLibraryArchive(to.installation(), catalogue, archive, u"Second"_s);
        QFAIL("a shared prompt was replaced");
    } catch (const Error& error) {
        QVERIFY2(error.description().contains(u"greeting.mp3"_s), qPrintable(error.description()));
    }
    QCOMPARE(folderSnapshot(to.path()), before);
}

void TestLibraryArchive::takenNameIsRefused()
{
    const TemporaryProgramFolder folder(ProgramData::Installed);
    const QTemporaryDir outside;
    const QString archive = outside.filePath(u"default.zip"_s);
    exportLibrary(folder.installation(), u"Default"_s, Default, archive);
    // The manifest carries the name Default, which the delivered data already uses, so the run
    // without --name below has to collide.
    QCOMPARE(readArchiveManifest(archive).libraryName, u"Default"_s);
    // No library of this name is in the catalogue, but a file occupies the place where its folder
    // would go.
    folder.writeFile(u"Loose file"_s, "not a library");
    const auto before = folderSnapshot(folder.path());

    // Without a name the command line takes the manifest's, which is taken here.
    const CliResult result = runCliAt(folder.path(), {u"import-archive"_s, archive});
    QCOMPARE(result.exitCode, 1);
    // The message must point to the option that solves the collision.
    QVERIFY2(result.err.contains(u"--name"_s), qPrintable(result.err));
    Catalogue catalogue(folder.installation().cataloguePath());
    // A listed library, a name blocked by a file, and a name with a path separator are each
    // refused by an exception.
    for (const QString& name : {u"Default"_s, u"Loose file"_s, u"bad/name"_s}) {
        QVERIFY_THROWS_EXCEPTION(
            Error, importLibraryArchive(folder.installation(), catalogue, archive, name));
    }
    QCOMPARE(folderSnapshot(folder.path()), before);
}

void TestLibraryArchive::exportNeverReplacesAFileFromTheCommandLine()
{
    const TemporaryProgramFolder folder(ProgramData::Installed);
    folder.writeFile(u"keep.zip"_s, "precious");
    const CliResult result = runCliAt(folder.path(), {u"export"_s, u"--library"_s, u"Default"_s,
                                                      u"--out"_s, folder.filePath(u"keep.zip"_s)});
    QCOMPARE(result.exitCode, 1);
    QCOMPARE(folder.readFile(u"keep.zip"_s), "precious");
    // Without --library the run exports Default, as the manifest read below confirms through its
    // type. It also shows that the refusal above was due to the existing file.
    QCOMPARE(
        runCliAt(folder.path(), {u"export"_s, u"--out"_s, folder.filePath(u"new.zip"_s)}).exitCode,
        0);
    QVERIFY(readArchiveManifest(folder.filePath(u"new.zip"_s)).libraryType == Default);
}

// Export and import killed at random moments: an archive is there whole or not at all, a library
// folder is there whole or not at all and listed only when whole, and nothing else changed. The
// staging folder a killed import leaves is gone once the next import has run.
void TestLibraryArchive::killedExportAndImportLeaveNothingHalf()
{
    const TemporaryProgramFolder from(ProgramData::Installed);
    const TemporaryProgramFolder to(ProgramData::Installed);
    QByteArray big(8 << 20, '\0');
    // Each of the 2048 blocks of 4096 bytes starts with a value different from its neighbours,
    // wrapping after 256. A lost or shifted block therefore shows when the files are compared,
    // which plain zeros would hide.
    for (qsizetype i = 0; i < big.size(); i += 4096)
        big[i] = char(i / 4096);
    from.writeFile(u"Default/src/long.mp3"_s, big);
    const QTemporaryDir outside;
    // The kills are aimed across the time a whole run takes here and now, the first at once, so
    // that every round kills a run at another moment and some always land while one runs.
    constexpr int rounds = 12;
    const QString measured = outside.filePath(u"measured.zip"_s);
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(
        runCliAt(from.path(), {u"export"_s, u"--library"_s, u"Default"_s, u"--out"_s, measured})
            .exitCode,
        0);
    // restart() returns the time of the export and starts timing the import in the same step.
    const qint64 exportMs = clock.restart();
    QCOMPARE(
        runCliAt(to.path(), {u"import-archive"_s, measured, u"--name"_s, u"Measured"_s}).exitCode,
        0);
    const qint64 importMs = clock.elapsed();
    // Spreads the rounds evenly: for a run of 600 ms, round 0 kills after 0 ms, round 1 after 50
    // ms and round 11 after 550 ms. Multiplying before dividing keeps the integer steps from being
    // lost.
    const auto killAt = [](qint64 wholeRunMs, int round) {
        return int(wholeRunMs * round / rounds);
    };
    // Taken after the measuring import, so the library Measured belongs to the state that must not
    // change.
    const auto toBefore = folderSnapshot(to.path());
    // Removes what the rounds may change: their own libraries K0 to K11, staging folders and the
    // catalogue with its journal. The parameter is a copy, so toBefore stays complete. Anything
    // else starting with K at the top of the folder would escape the comparison.
    const auto unchangedPart = [](QMap<QString, QByteArray> snapshot) {
        snapshot.removeIf([](const auto& entry) {
            // A kill inside a catalogue transaction leaves SQLite's journal, which the next
            // open of the catalogue rolls back.
            return entry.key().startsWith(u"K"_s) || entry.key().startsWith(u".import-"_s) ||
                   entry.key().startsWith(u"config/kvt.mdb"_s);
        });
        return snapshot;
    };
    const QStringList sourceFiles = QDir(from.filePath(u"Default/src"_s)).entryList(QDir::Files);

    int killedExports = 0;
    int killedImports = 0;
    for (int round = 0; round < rounds; ++round) {
        const QString archive = outside.filePath(u"a%1.zip"_s.arg(round));
        // The result adds one when the run was still going as the kill came, and nothing when it
        // had already finished.
        killedExports += ivr::test::killCliAt(
            from.path(), {u"export"_s, u"--library"_s, u"Default"_s, u"--out"_s, archive},
            killAt(exportMs, round));
        // If an archive is there, its manifest must be readable. Otherwise an undisturbed export
        // makes it now, so the import below has a whole archive in every round.
        if (QFileInfo::exists(archive))
            QCOMPARE(readArchiveManifest(archive).libraryName, u"Default"_s);
        else
            QCOMPARE(runCliAt(from.path(), {u"export"_s, u"--out"_s, archive}).exitCode, 0);

        const QString name = u"K%1"_s.arg(round);
        killedImports += ivr::test::killCliAt(
            to.path(), {u"import-archive"_s, archive, u"--name"_s, name}, killAt(importMs, round));
        const bool listed =
            Catalogue(to.installation().cataloguePath()).GetLibraryType(name).has_value();
        if (QFileInfo::exists(to.filePath(name))) {
            // A folder under the final name must be complete: the same settings, the same list of
            // prompts and the same bytes in each, including the 8 MiB one.
            QCOMPARE(to.readFile(name + u"/config.ini"_s), from.readFile(u"Default/config.ini"_s));
            QCOMPARE(QDir(to.filePath(name + u"/src"_s)).entryList(QDir::Files), sourceFiles);
            for (const QString& file : sourceFiles) {
                QCOMPARE(to.readFile(name + u"/src/"_s + file),
                         from.readFile(u"Default/src/"_s + file));
            }
        } else {
            // A whole folder may still be unlisted, if the kill came between the two steps. A
            // listed library without its folder is the state that must not occur.
            QVERIFY(!listed);
        }
        QCOMPARE(unchangedPart(folderSnapshot(to.path())), unchangedPart(toBefore));
        // At most the killed import's own: each import removes those of the imports before it.
        QVERIFY2(to.stagingLeftovers().size() <= 1, qPrintable(to.stagingLeftovers().join(u' ')));
    }
    qInfo("%d exports and %d imports of %d were killed while running", killedExports, killedImports,
          rounds);
    // If every run had finished before its kill, the rounds would have proved nothing, so at least
    // one export and one import must have been hit.
    QVERIFY(killedExports > 0);
    QVERIFY(killedImports > 0);
    // a0.zip exists whatever happened in round 0, because that round made the archive again if the
    // kill had prevented it. This import runs to its end and has to clear the last staging folder.
    const QString archive = outside.filePath(u"a0.zip"_s);
    QCOMPARE(runCliAt(to.path(), {u"import-archive"_s, archive, u"--name"_s, u"Last"_s}).exitCode,
             0);
    QCOMPARE(to.stagingLeftovers(), QStringList());
}

void TestLibraryArchive::withoutTheArchiveModuleNothingIsWritten_data()
{
    // ARCHIVE stands for an archive of the library Default, NEW for a file that is not there.
    QTest::addColumn<QStringList>("arguments");

    QTest::newRow("export") << QStringList{u"export"_s, u"--library"_s, u"Default"_s, u"--out"_s,
                                           u"NEW"_s};
    QTest::newRow("import under a name given")
        << QStringList{u"import-archive"_s, u"ARCHIVE"_s, u"--name"_s, u"Copied"_s};
    QTest::newRow("import under the manifest's name")
        << QStringList{u"import-archive"_s, u"ARCHIVE"_s};
}

// An installation whose archive module is gone refuses export and import with a message that
// says so, and changes nothing: not even the staging folder a killed import left, which any
// import that gets as far as staging tidies away.
void TestLibraryArchive::withoutTheArchiveModuleNothingIsWritten()
{
    QFETCH(QStringList, arguments);
    const TemporaryProgramFolder folder(ProgramData::Installed);
    const QString cli = folder.filePath(u"ivrdesk-cli"_s);
    // A copy of the program is run from inside the temporary folder, so that it looks for its
    // module there and the built one is left alone.
    QVERIFY(QFile::copy(QStringLiteral(IVR_CLI_EXECUTABLE), cli));
    const QString module = folder.filePath(u"lib/libivrdesk_archive.so"_s);
    // The check also proves that the module was there before, so its absence is what the run
    // meets.
    QVERIFY(QFile::remove(module));
    folder.makeFolder(u".import-0123456789abcdef"_s);
    const QTemporaryDir outside;
    const QString archive = outside.filePath(u"default.zip"_s);
    // This runs inside the test program and not through the copied one, so the removed module does
    // not hinder it.
    exportLibrary(folder.installation(), u"Default"_s, Default, archive);
    // The paths are known only now, so the placeholders of the table are filled in here, in this
    // row's own copy of the list.
    for (QString& argument : arguments) {
        if (argument == u"ARCHIVE"_s)
            argument = archive;
        else if (argument == u"NEW"_s)
            argument = outside.filePath(u"new.zip"_s);
    }
    // Both snapshots come after all preparation. The outside folder is watched too, because a
    // new.zip of the export row would appear there.
    const auto programBefore = folderSnapshot(folder.path());
    const auto outsideBefore = folderSnapshot(outside.path());

    const CliResult result =
        ivr::test::runCliCopy(cli, QStringList{u"--home"_s, folder.path()} + arguments);
    QCOMPARE(result.exitCode, 1);
    // The message has to give the full path of the module, which shows that it was looked for in
    // this program folder.
    QVERIFY2(result.err.contains(u"A part of the program is missing: \""_s + module +
                                 u"\". Reinstall the program."_s),
             qPrintable(result.err));
    QCOMPARE(folderSnapshot(folder.path()), programBefore);
    QCOMPARE(folderSnapshot(outside.path()), outsideBefore);
}

QTEST_GUILESS_MAIN(TestLibraryArchive)
#include "tst_libraryarchive.moc"
