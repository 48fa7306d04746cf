/*
 * Takes whole voice sets through importVoiceSet and checks the library that results, or that a
 * failure leaves nothing behind. The round trip makes random libraries, plans and writes their
 * files, imports them under a new name and compares the plan of the copy with the first one. The
 * other tests import small sets, and two of them compare hashes of the folder tree before and
 * after. Settings works on the library an Installation has as its current one, so the round trip
 * switches that field between its two plans. Its seeds share one program folder; the other tests
 * make their own.
 */
#include "catalogue/catalogue.h"
#include "catalogue/libraryfolders.h"
#include "editor/keyoperations.h"
#include "editor/menutree.h"
#include "editor/otherparameters.h"
#include "editor/segmentconfig.h"
#include "editor/systemsettings.h"
#include "settings/conversions.h"
#include "settings/error.h"
#include "settings/settings.h"
#include "support/programfolder.h"
#include "voiceset/openedlibraryplan.h"
#include "voiceset/voicesetimport.h"
#include "voiceset/voicesetwriter.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace ivr;
using ivr::test::ProgramData;
using ivr::test::TemporaryProgramFolder;

namespace {

// name -> kind and bytes of every file a plan writes.
QMap<QString, QString> planContents(const VoiceSetPlan& plan)
{
    // Bytes are compared instead of source paths because an import may store a prompt under a new
    // name. The kind in front can tell apart two entries whose bytes are both empty.
    QMap<QString, QString> contents;
    for (const VoiceSetEntry& entry : plan.entries) {
        const QByteArray bytes =
            entry.isCopy() ? test::fileContents(entry.sourcePath) : QByteArray();
        contents.insert(entry.fileName, QString::number(int(entry.kind)) + u':' +
                                            QString::fromLatin1(bytes.toHex()));
    }
    return contents;
}

// An empty result means that no entry has a problem, which is what the callers test for.
QString firstProblem(const VoiceSetPlan& plan)
{
    for (const VoiceSetEntry& entry : plan.entries) {
        if (!entry.problem.isEmpty())
            return entry.problem;
    }
    return QString();
}

// Path -> hash of every file below folder, links and folders included, leaving out the names
// in skip (relative paths that start a skipped subtree).
QMap<QString, QByteArray> folderHashes(const QString& folder, const QStringList& skip = {})
{
    QMap<QString, QByteArray> hashes;
    // Hidden and System bring in dot files and broken links, so that such leftovers of an import
    // are noticed as well. Links to folders are listed but not entered.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo entry(it.next());
        const QString relative = QDir(folder).relativeFilePath(entry.filePath());
        // Matches the name itself or what lies below it: New leaves out New/src, but not a
        // neighbour called Newer.
        if (std::any_of(skip.cbegin(), skip.cend(), [&](const QString& s) {
                return relative == s || relative.startsWith(s + u'/');
            }))
            continue;
        // A folder has no bytes to hash; the fixed mark makes an added or removed folder show up
        // even when it is empty.
        hashes.insert(relative, entry.isDir()
                                    ? QByteArray("dir")
                                    : QCryptographicHash::hash(test::fileContents(entry.filePath()),
                                                               QCryptographicHash::Sha256));
    }
    return hashes;
}

// Draws from the caller's generator, so the contents repeat for the same seed.
QByteArray randomBytes(QRandomGenerator& random, int size)
{
    QByteArray bytes(size, '\0');
    for (char& byte : bytes)
        byte = char(random.bounded(256));
    return bytes;
}

// A random menu-tree library made the way the editor makes one: the model's template, a random
// tree under the editable roots, random choices picked in the node pane's lists, random prompts.
class RandomMenuLibrary
{
public:
    // Keeps a copy of the installation but a reference to the generator, which must outlive this
    // object and moves on with each draw made here.
    RandomMenuLibrary(const Installation& installation, QRandomGenerator& random)
        : m_installation(installation), m_settings(m_installation), m_random(random)
    {
    }

    // The order matters. The digit lists are written before MenuTree reads them, and the extension
    // limits are set and FillNoDialCodes is called before nodes are selected and choices picked
    // from the lists.
    void fill()
    {
        const Settings& settings = m_settings;
        for (const QString& root :
             splitCommaList(settings.ReadLibraryValue(u"ListView"_s, u"root"_s, {}))) {
            const int rootClass =
                ByteNumber(settings.ReadLibraryValue(u"ListView"_s, u"class"_s + root, u"0"_s));
            // Roots of class 0 get a random tree; roots of another class keep the nodes their
            // template gives them.
            if (rootClass == 0)
                growTree(root, WholeNumber(settings.ReadLibraryValue(u"ListView"_s,
                                                                     u"layer"_s + root, u"1"_s)));
        }
        MenuTree tree;
        tree.BuildMenuTree(settings);
        const SystemSettingsState shown = LoadSystemSettings(settings);
        KeyOperations operations(settings);
        operations.setExtensionLimits(shown.extMaxNum, shown.groupMaxNum);
        operations.FillNoDialCodes();
        for (const QString& key : tree.collectionOrder()) {
            const int rootClass = MenuTree::rootClassOf(settings, key);
            // A node that cannot be selected is left without choices. A key of one character is a
            // root.
            if (!operations.selectNode(key, rootClass, key.size() == 1))
                continue;
            pickChoices(operations, KeyOperations::Trio::Key);
            // About one in four of the nodes with a key of up to three characters also gets
            // no-dial choices. The tick is set before the picks are made in that trio's lists, and
            // half of these nodes get a prompt of their own.
            if (key.size() <= 3 && m_random.bounded(4) == 0) {
                operations.setNoDialTicked(true);
                pickChoices(operations, KeyOperations::Trio::NoDial);
                if (m_random.bounded(2) == 0)
                    settings.WriteNoDialValue(key, addPrompt());
            }
            if (m_random.bounded(3) == 0)
                settings.WriteFileNameValue(key, addPrompt());
        }
        // The two counts run from 0 to 8, which a name writes one higher as a single digit. The
        // three values between them stay within the delivered lists of 3, 4 and 2 entries, since
        // the import refuses a position past a list.
        settings.WriteSysValue(u"operErrCnt"_s, QString::number(m_random.bounded(9)));
        settings.WriteSysValue(u"RingDealMode"_s, QString::number(m_random.bounded(3)));
        settings.WriteSysValue(u"FollowMe"_s, QString::number(m_random.bounded(4)));
        settings.WriteSysValue(u"CuiGua"_s, QString::number(m_random.bounded(2)));
        settings.WriteSysValue(u"WaitDialTime"_s, QString::number(m_random.bounded(9)));
        // Runs from 0 to 39, past the 31 that one character can hold. A time of 35 is written as %
        // and comes back as 32: the setting differs, but the file name, which is what the test
        // compares, does not.
        settings.WriteSysValue(u"HoldTime"_s, QString::number(m_random.bounded(40)));
        settings.WriteSysValue(u"NoAnsTime"_s, QString::number(m_random.bounded(32)));
        // Written whatever the model, although these bytes reach file names in model 2 alone.
        for (int row = 0; row < otherParameterRowCount; ++row)
            settings.WriteSysValue(otherParameterKey(row), HexByte(quint8(m_random.bounded(256))));
    }

private:
    // A key is its root character followed by digits. Growth ends once the key has as many
    // characters as layer allows, or four: with layer 3 a root A can lead to A1 and A12, and A12
    // gets an empty list.
    void growTree(const QString& key, int layer)
    {
        QStringList digits;
        if (key.size() < layer && key.size() < 4) {
            for (int digit = 0; digit < 10; ++digit) {
                // Each digit has a chance of one in four under a root and one in eight further
                // down, on average 2.5 children and then 1.25, which keeps the trees small.
                if (m_random.bounded(key.size() == 1 ? 4 : 8) == 0)
                    digits << QString::number(digit);
            }
        }
        // Leaves are written too, so that an empty list stands where the template may have had
        // digits.
        m_settings.WriteListValue(key, digits.join(u','));
        for (const QString& digit : std::as_const(digits))
            growTree(key + digit, layer);
    }

    void pickChoices(KeyOperations& operations, KeyOperations::Trio trio)
    {
        for (int member = 0; member < 3; ++member) {
            // Fetched anew for each member, because the pick before it can change what the next
            // list offers. Stopping at a hidden or empty list also keeps a limit of 0 away from
            // bounded().
            const OperationListState& list = operations.list(trio, member);
            if (!list.visible || list.captions.isEmpty())
                return;
            operations.select(trio, member, int(m_random.bounded(qsizetype(list.captions.size()))));
        }
    }

    // The counter runs through the whole library, so no two nodes share a prompt. Sizes go from 0
    // to 39 bytes, which lets empty recordings take part.
    QString addPrompt()
    {
        const QString name = u"prompt%1.mp3"_s.arg(++m_prompts);
        QFile file(m_installation.libraryFolder(m_installation.currentLibrary) + u"/src/"_s + name);
        if (file.open(QIODevice::WriteOnly))
            file.write(randomBytes(m_random, int(m_random.bounded(40))));
        return name;
    }

    // Declared ahead of m_settings, which is constructed from it; members are initialised in the
    // order of their declaration.
    Installation m_installation;
    Settings m_settings;
    QRandomGenerator& m_random;
    int m_prompts = 0;
};

void fillRandomSegments(const Installation& installation, QRandomGenerator& random, int seed)
{
    const Settings settings(installation);
    const int model = int(random.bounded(4));
    // The model stored here is the one used below to limit the key values.
    settings.WritePbxModel(QString::number(model));
    for (int s = 0; s < SegmentCount; ++s) {
        QString name;
        if (random.bounded(3) != 0) {
            // Segment libraries keep their prompts in one shared folder. The seed in the name
            // stops a later library from overwriting the prompts of an earlier one.
            name = u"seed%1-%2.mp3"_s.arg(seed).arg(s);
            QFile file(installation.ogmSourceFolder() + u'/' + name);
            if (file.open(QIODevice::WriteOnly))
                file.write(randomBytes(random, 1 + int(random.bounded(40))));
        }
        const bool ticked = random.bounded(3) != 0;
        // Tick and name are drawn separately, so a ticked segment may lack a name and an unticked
        // one may have one. Segment 0 of seed 5 may read "1,seed5-0.mp3", "0,seed5-0.mp3", "1," or
        // "0,".
        settings.WriteFileNameValue(segmentSettingsKey(s),
                                    (ticked ? u"1,"_s : u"0,"_s) +
                                        (random.bounded(5) ? name : QString()));
    }
    for (int k = 0; k < KeyCount; ++k) {
        const int type = int(random.bounded(KeyTypeCount));
        // The value is an index from 0 to count - 1 and so stays inside the model's list. A type
        // without values has count 0 and is stored with 0, as bounded() needs a limit above 0.
        const int count = keyValueCount(type, model);
        settings.WriteFileNameValue(keySettingsKey(k),
                                    u"%1,%2"_s.arg(type).arg(count ? random.bounded(count) : 0));
    }
}

} // namespace

class TestVoiceSetImport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void makeImportPlanGivesTheSameFiles();
    void importReportsWhatItCannotReadAndWritesOnlyTheNewLibrary();
    void failedImportLeavesNoLibrary();
    void finishedImportLeavesNoImportRecords();
    void modelIsTheFirstOfThoseThatReadEqually_data();
    void modelIsTheFirstOfThoseThatReadEqually();

private:
    // Created in initTestCase because TMPDIR must be set first. It holds the orig and copy
    // libraries of the round trip side by side.
    std::unique_ptr<TemporaryProgramFolder> m_program;
};

void TestVoiceSetImport::initTestCase()
{
    // Every settings write is synced to disk; the thousands the round trip makes run on a
    // memory file system where there is one.
    if (QFileInfo(u"/dev/shm"_s).isWritable())
        qputenv("TMPDIR", "/dev/shm");
    // Comes after qputenv, since the variable matters when the temporary path is chosen. It stays
    // set for the process and so applies to folders of later tests too.
    m_program = std::make_unique<TemporaryProgramFolder>(ProgramData::Installed);
}

void TestVoiceSetImport::makeImportPlanGivesTheSameFiles()
{
    // Both kinds, several models; each seed is one library, so a failure names its seed.
    constexpr int libraries = 60;
    for (int seed = 0; seed < libraries; ++seed) {
        // The generator depends on the seed alone: seed 0 starts it with 1 and seed 1 with 7920,
        // so a failing library can be made again.
        QRandomGenerator random(quint32(seed) * 7919u + 1u);
        // Seeds with remainder 2 become segment libraries. Of the 60 seeds, 20 are segment
        // libraries and 40 are menu trees, the latter split evenly between models 0 and 2.
        const bool menu = seed % 3 != 2;
        const QString original = u"orig%1"_s.arg(seed);
        Installation installation = m_program->installation(original);
        // For a segment library the 0 merely serves to create the folder; fillRandomSegments then
        // stores a model of its own.
        const int model = menu ? (seed % 2 == 0 ? 0 : 2) : 0;
        createLibraryFolder(installation, original, model);
        if (menu)
            RandomMenuLibrary(installation, random).fill();
        else
            fillRandomSegments(installation, random, seed);
        const int type = menu ? Ordinary : MultiSegment;
        // The plan holds source paths, not contents. planContents opens them after the import, so
        // the original library has to be intact until then.
        const VoiceSetPlan made = openedLibraryPlan(Settings(installation), type);
        QVERIFY2(firstProblem(made).isEmpty(), qPrintable(firstProblem(made)));
        writeVoiceSet(made);

        const QString copy = u"copy%1"_s.arg(seed);
        // A menu set is imported with its model given. For a segment set the model is left to the
        // import, which may settle on another one than the random draw; what counts is that the
        // same files come out.
        const ImportReport report = importVoiceSet(installation, made.outputFolder, copy,
                                                   menu ? std::optional<int>(model) : std::nullopt);
        QStringList refused;
        for (const DecodeNote& note : report.notImported)
            refused << note.fileName + u": "_s + note.reason;
        QVERIFY2(refused.isEmpty(), qPrintable(u"seed %1: "_s.arg(seed) + refused.join(u'\n')));

        // The second plan must be made from the copy, so the switch has to come before Settings is
        // constructed.
        installation.currentLibrary = copy;
        const VoiceSetPlan again = openedLibraryPlan(Settings(installation), type);
        QVERIFY2(firstProblem(again).isEmpty(), qPrintable(firstProblem(again)));
        const QMap<QString, QString> before = planContents(made);
        const QMap<QString, QString> after = planContents(again);
        if (before != after) {
            QStringList lines;
            for (auto it = before.cbegin(); it != before.cend(); ++it) {
                // A name absent from the copy yields an empty string here. That differs from any
                // entry, because planContents stores at least the kind and a colon.
                if (after.value(it.key()) != it.value())
                    lines << u"made only or other: "_s + it.key();
            }
            for (auto it = after.cbegin(); it != after.cend(); ++it) {
                // The loop above cannot see names that exist in the copy alone, so they are
                // collected separately.
                if (!before.contains(it.key()))
                    lines << u"imported only: "_s + it.key();
            }
            QFAIL(qPrintable(u"seed %1:\n"_s.arg(seed) + lines.join(u'\n')));
        }
    }
}

void TestVoiceSetImport::importReportsWhatItCannotReadAndWritesOnlyTheNewLibrary()
{
    const TemporaryProgramFolder program(ProgramData::Installed);
    const QString set = program.filePath(u"set"_s);
    program.writeFile(u"set/SFTONE.wav"_s, "tone");
    program.writeFile(u"set/Y30105AP.mp3"_s, "");
    program.writeFile(u"set/1%%%%%G%%.mp3"_s, "recording"); // no: key 1 is digits-first, see below
    program.writeFile(u"set/11%%%G%%.mp3"_s, "day key 1");  // node 11: G
    program.writeFile(u"set/11%%%N%%.mp3"_s, "day key 1 again"); // a second meaning of node 11
    program.writeFile(u"set/U0@C@C%%.mp3"_s, ""); // group file, only model 2 writes it
    program.writeFile(u"set/readme.txt"_s, "foreign");
    const QMap<QString, QByteArray> setBefore = folderHashes(set);
    // The set lies inside the program folder and is covered by this map too. Left out are the
    // catalogue and the new library, the two places the import is expected to change.
    const QMap<QString, QByteArray> programBefore =
        folderHashes(program.path(), {u"config/kvt.mdb"_s, u"New"_s});

    const ImportReport report = importVoiceSet(program.installation(), set, u"New"_s, 0);

    QMap<QString, QString> refused;
    for (const DecodeNote& note : report.notImported)
        refused.insert(note.fileName, note.reason);
    QVERIFY2(refused.contains(u"readme.txt"_s), qPrintable(refused.keys().join(u' ')));
    QVERIFY(refused.contains(u"U0@C@C%%.mp3"_s));
    QVERIFY(refused.contains(u"11%%%N%%.mp3"_s));
    QVERIFY(refused.contains(u"1%%%%%G%%.mp3"_s));
    // Exactly four also means that SFTONE.wav passes without being reported.
    QCOMPARE(refused.size(), 4);
    // One prompt for two readable day key recordings: the refused second one must not be copied
    // into the library.
    QCOMPARE(report.prompts, QStringList{u"New/src/day-menu-key-1.mp3"_s});
    QCOMPARE(program.readFile(u"New/src/day-menu-key-1.mp3"_s), QByteArray("day key 1"));

    QCOMPARE(folderHashes(set), setBefore);
    QCOMPARE(folderHashes(program.path(), {u"config/kvt.mdb"_s, u"New"_s}), programBefore);
    const Catalogue catalogue(program.installation().cataloguePath());
    QCOMPARE(catalogue.GetLibraryType(u"New"_s), std::optional<int>(Ordinary));
}

void TestVoiceSetImport::failedImportLeavesNoLibrary()
{
    const TemporaryProgramFolder program(ProgramData::Installed);
    program.writeFile(u"set/Y30105AP.mp3"_s, "");
    program.writeFile(u"set/A%%%%G%%.mp3"_s, "");
    program.writeFile(u"segments/A%%%%G%%.mp3"_s, "greeting");
    program.writeFile(u"segments/0A%%%EZ0.mp3"_s, "");
    // Taken without a skip list, so the catalogue file counts as well and a row left in it by a
    // failed import would be noticed.
    const QMap<QString, QByteArray> before = folderHashes(program.path());

    // A name that is taken, a folder that is no voice file set, a model that does not exist,
    // and a copy that fails half-way (the shared prompt folder is a file).
    QVERIFY_THROWS_EXCEPTION(
        Error, importVoiceSet(program.installation(), program.filePath(u"set"_s), u"Default"_s, 0));
    QVERIFY_THROWS_EXCEPTION(
        Error, importVoiceSet(program.installation(), program.filePath(u"config"_s), u"New"_s, 0));
    QVERIFY_THROWS_EXCEPTION(
        Error, importVoiceSet(program.installation(), program.filePath(u"set"_s), u"New"_s, 99));
    QCOMPARE(folderHashes(program.path()), before);

    // The catalogue refuses the row after the prompts were copied into the shared prompt
    // folder, as when another process holds it: they go again with the library.
    {
        // The enclosing block destroys the database handle before removeDatabase runs, which must
        // not happen while the connection is still in use.
        QSqlDatabase database = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"refusing"_s);
        database.setDatabaseName(program.installation().cataloguePath());
        QVERIFY(database.open());
        // The trigger aborts an insert into RecordBase, so the import gets as far as listing the
        // library and fails there.
        QVERIFY(QSqlQuery(database).exec(u"create trigger refuse before insert on RecordBase "
                                         u"begin select raise(abort, 'no new rows'); end"_s));
    }
    QSqlDatabase::removeDatabase(u"refusing"_s);
    // Hashed anew, because creating the trigger has changed the catalogue file.
    const QMap<QString, QByteArray> beforeRefusal = folderHashes(program.path());
    QVERIFY_THROWS_EXCEPTION(Error, importVoiceSet(program.installation(),
                                                   program.filePath(u"segments"_s), u"New"_s, 2));
    QCOMPARE(folderHashes(program.path()), beforeRefusal);

    QVERIFY(QDir(program.filePath(u"ogm/src"_s)).removeRecursively());
    // A plain file where the folder was makes copying a prompt into it fail.
    program.writeFile(u"ogm/src"_s, "not a folder");
    const QMap<QString, QByteArray> beforeCopy = folderHashes(program.path());
    QVERIFY_THROWS_EXCEPTION(Error, importVoiceSet(program.installation(),
                                                   program.filePath(u"segments"_s), u"New"_s, 2));
    QCOMPARE(folderHashes(program.path()), beforeCopy);
}

// The records of an import in progress (its lock, the shared prompts it made or used) are gone
// once the library is listed: the library is the user's, and no later clean-up takes it for an
// import's.
void TestVoiceSetImport::finishedImportLeavesNoImportRecords()
{
    const TemporaryProgramFolder program(ProgramData::Installed);
    program.writeFile(u"segments/A%%%%G%%.mp3"_s, "greeting");
    program.writeFile(u"segments/0A%%%EZ0.mp3"_s, "");
    program.writeFile(u"menu/Y30105AP.mp3"_s, "");
    program.writeFile(u"menu/11%%%G%%.mp3"_s, "day key 1");
    // Both kinds are imported because they store prompts in different places: a menu set in the
    // library's own src folder, a segment set in the shared one.
    const QStringList names{u"Segments"_s, u"Menu"_s};
    for (const QString& name : names) {
        const QString set = program.filePath(name == u"Menu"_s ? u"menu"_s : u"segments"_s);
        const ImportReport report = importVoiceSet(program.installation(), set, name, 0);
        QCOMPARE(report.library, name);
        // Hidden has to be among the filters: the two record names start with a dot, and without
        // it the checks below would pass even if the files were there.
        const QStringList inside =
            QDir(program.filePath(name))
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        QVERIFY2(!inside.contains(u".import.lock"_s), qPrintable(name));
        QVERIFY2(!inside.contains(u".shared-files"_s), qPrintable(name));
        // Without this check an empty list would let the loop below pass without looking at a
        // file.
        QVERIFY(!report.prompts.isEmpty());
        for (const QString& prompt : report.prompts)
            QVERIFY2(QFileInfo(program.filePath(prompt)).isFile(), qPrintable(prompt));
    }
}

void TestVoiceSetImport::modelIsTheFirstOfThoseThatReadEqually_data()
{
    QTest::addColumn<QString>("library");
    QTest::newRow("new library of model 0") << u"Fresh"_s;
    QTest::newRow("delivered library of model 0") << u"Default"_s;
}

// The templates of several models read a set of model 0 equally well; the lowest index is taken,
// the model the set most likely came from.
void TestVoiceSetImport::modelIsTheFirstOfThoseThatReadEqually()
{
    QFETCH(QString, library);
    // Made anew for each row, which leaves the name Copy free for both.
    const TemporaryProgramFolder program(ProgramData::Installed);
    Installation installation = program.installation(library);
    // Default is part of the installed data, while Fresh has to be created first.
    if (!QFileInfo::exists(installation.libraryFolder(library)))
        createLibraryFolder(installation, library, 0);
    const VoiceSetPlan made = openedLibraryPlan(Settings(installation), Ordinary);
    QVERIFY2(firstProblem(made).isEmpty(), qPrintable(firstProblem(made)));
    writeVoiceSet(made);

    const ImportReport report =
        importVoiceSet(installation, made.outputFolder, u"Copy"_s, std::nullopt);
    QCOMPARE(report.modelIndex, 0);
    QVERIFY(report.notImported.isEmpty());
    // Taking one of several equal models is not a failure, so it is looked for among the notes and
    // not in notImported, which must be empty.
    QVERIFY(std::any_of(report.notes.cbegin(), report.notes.cend(), [](const DecodeNote& note) {
        return note.reason.contains(u"M408J-TQ (model 0) was taken"_s);
    }));
}

// A QCoreApplication is enough here. The SQL driver used above is loaded as a plugin and needs an
// application object, but no display.
QTEST_GUILESS_MAIN(TestVoiceSetImport)
#include "tst_voicesetimport.moc"
