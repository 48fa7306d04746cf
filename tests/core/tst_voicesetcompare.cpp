// What diff reads from the names of a folder: every name Make writes says in words what it sets,
// and only two names of one setting are one change.
#include "archive/libraryexport.h"
#include "catalogue/catalogue.h"
#include "editor/keyoperations.h"
#include "editor/menutree.h"
#include "editor/segmentconfig.h"
#include "settings/profilestore.h"
#include "settings/settings.h"
#include "support/programfolder.h"
#include "voiceset/madelisting.h"
#include "voiceset/openedlibraryplan.h"
#include "voiceset/segmentplan.h"
#include "voiceset/voicesetcompare.h"
#include "voiceset/voicesetwriter.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTest>
#include <functional>

using namespace Qt::Literals::StringLiterals;
using namespace ivr;
using ivr::test::ProgramData;
using ivr::test::TemporaryProgramFolder;

namespace {

using Trio = KeyOperations::Trio;
using Kind = VoiceSetDifference::Kind;

// Picks in the node pane's lists what reaches every code a trio can give: each first and second
// choice, and of a third list its first and its last position (where the numbered series end).
// After each pick, collect() is called with the choice stored.
void pickAcrossTheLists(KeyOperations& operations, Trio trio, const std::function<void()>& collect)
{
    const auto shown = [&](int member) {
        const OperationListState& list = operations.list(trio, member);
        return list.visible ? int(list.captions.size()) : 0;
    };
    for (int p0 = 0; p0 < shown(0); ++p0) {
        operations.select(trio, 0, p0);
        if (shown(1) == 0) {
            collect();
            continue;
        }
        for (int p1 = 0; p1 < shown(1); ++p1) {
            operations.select(trio, 1, p1);
            if (shown(2) == 0) {
                collect();
                continue;
            }
            for (const int p2 : {0, shown(2) - 1}) {
                operations.select(trio, 2, p2);
                collect();
            }
        }
    }
}

QString differenceLine(const VoiceSetDifference& difference)
{
    return u"%1 %2 -> %3: \"%4\""_s.arg(int(difference.kind))
        .arg(difference.oldFileName, difference.fileName, difference.meaning);
}

// The set Make writes now into folder, and an empty file for each of the names that it does not
// write; those are left in names.
void makeSetWithExtraNames(const Settings& settings, int libraryType, const QString& folder,
                           QSet<QString>& names)
{
    VoiceSetPlan plan = openedLibraryPlan(settings, libraryType);
    plan.outputFolder = folder;
    QVERIFY2(plan.firstProblem().isEmpty(), qPrintable(plan.firstProblem()));
    writeVoiceSet(plan);
    for (const VoiceSetEntry& entry : std::as_const(plan.entries))
        names.remove(entry.fileName);
    for (const QString& name : std::as_const(names)) {
        QFile file(folder + u'/' + name);
        QVERIFY2(file.open(QIODevice::NewOnly), qPrintable(name));
    }
}

// Each difference has words, and each extra name is among the differences.
void requireMeanings(const QList<VoiceSetDifference>& differences, const QSet<QString>& extra)
{
    QSet<QString> seen;
    for (const VoiceSetDifference& difference : differences) {
        QVERIFY2(!difference.meaning.isEmpty(), qPrintable(differenceLine(difference)));
        seen << difference.fileName << difference.oldFileName;
    }
    for (const QString& name : extra)
        QVERIFY2(seen.contains(name), qPrintable(name));
}

} // namespace

class TestVoiceSetCompare : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init() { ProfileStore::shared().clear(); }
    void everyMenuNameMakeWritesHasAMeaning();
    void everySegmentNameHasAMeaning();
    void aNameThatReadsAsNoSettingIsNeverPaired();
    void onlyAChangeOfBytesIsFlaggedAsOne();
};

void TestVoiceSetCompare::initTestCase()
{
    // Every pick in the lists is a settings write synced to disk; the hundreds made here run on
    // a memory file system where there is one.
    if (QFileInfo(u"/dev/shm"_s).isWritable())
        qputenv("TMPDIR", "/dev/shm");
}

// Each node's choices across its lists as wide as the editor can show them, made while the system
// page allowed the numbers, which were lowered since: Make still writes every one of them.
void TestVoiceSetCompare::everyMenuNameMakeWritesHasAMeaning()
{
    const TemporaryProgramFolder program(ProgramData::Installed);
    const Installation installation = program.installation(u"Default"_s);
    const Settings settings(installation);
    MenuTree tree;
    tree.BuildMenuTree(settings);
    KeyOperations operations(settings);
    operations.setExtensionLimits(256, 32);
    operations.FillNoDialCodes();

    const QByteArray delivered = program.readFile(u"Default/config.ini"_s);

    QSet<QString> names;
    const auto collect = [&] {
        for (const VoiceSetEntry& entry : openedLibraryPlan(settings, Default).entries) {
            if (entry.problem.isEmpty())
                names << entry.fileName;
        }
    };
    QSet<QString> editableRoots;
    for (const QString& key : tree.collectionOrder()) {
        const int rootClass = MenuTree::rootClassOf(settings, key);
        // The codes of an editable menu are the same for every node of its root.
        if (rootClass == 0 && editableRoots.contains(key.left(1)))
            continue;
        if (!operations.selectNode(key, rootClass, key.size() == 1))
            continue;
        if (rootClass == 0)
            editableRoots << key.left(1);
        pickAcrossTheLists(operations, Trio::Key, collect);
    }
    QVERIFY(operations.selectNode(u"12"_s, 0, false));
    operations.setNoDialTicked(true);
    pickAcrossTheLists(operations, Trio::NoDial, collect);

    // The delivered choices again, with the system page's numbers lowered since.
    program.writeFile(u"Default/config.ini"_s, delivered);
    ProfileStore::shared().clear();
    QVERIFY(settings.WriteSysValue(u"extMaxNum"_s, u"8"_s));
    QVERIFY(settings.WriteSysValue(u"groupMaxNum"_s, u"2"_s));
    const QString folder = program.filePath(u"compared"_s);
    makeSetWithExtraNames(settings, Default, folder, names);
    // Far more than the set itself: each node's choices across its lists.
    QVERIFY2(names.size() > 200, qPrintable(QString::number(names.size())));
    requireMeanings(compareWithFolder(settings, Default, folder), names);
}

// The key files of every type and value any model offers, and every segment's prompt names.
void TestVoiceSetCompare::everySegmentNameHasAMeaning()
{
    const TemporaryProgramFolder program(ProgramData::Installed);
    const Installation installation = program.installation(u"MultiSegment"_s);
    const Settings settings(installation);
    QSet<QString> names;
    for (int s = 0; s < SegmentCount; ++s) {
        for (const QString& name : segmentPromptFileNames(s))
            names << name;
    }
    for (const int k : {0, KeyCount - 1}) {
        for (int type = 1; type < KeyTypeCount; ++type) {
            for (int model = 0; model < 4; ++model) {
                for (int value = 0; value < keyValueCount(type, model); ++value)
                    names << segmentKeyFileName(k, segmentKeyCode(type, value));
            }
        }
    }
    const QString folder = program.filePath(u"compared"_s);
    makeSetWithExtraNames(settings, MultiSegment, folder, names);
    requireMeanings(compareWithFolder(settings, MultiSegment, folder), names);
}

// A name this library reads as nothing (a foreign file, or a name read with the lists of another
// model) is no setting: added or removed, never one side of a change.
void TestVoiceSetCompare::aNameThatReadsAsNoSettingIsNeverPaired()
{
    const TemporaryProgramFolder program(ProgramData::Installed);
    const Installation installation = program.installation(u"Default"_s);
    const Settings settings(installation);
    const QString folder = program.filePath(u"compared"_s);
    QSet<QString> foreign{u"notes.mp3"_s};
    makeSetWithExtraNames(settings, Default, folder, foreign);
    VoiceSetPlan plan = openedLibraryPlan(settings, Default);
    // Model 0 has no root A.
    VoiceSetEntry unread = plan.entries.back();
    unread.fileName = u"1A%%%E%%.mp3"_s;
    unread.content = VoiceSetEntry::Content::Empty;
    unread.sourcePath.clear();
    plan.entries.append(unread);

    const QList<VoiceSetDifference> differences =
        comparePlanWithFolder(settings, Default, plan, folder);
    QStringList lines;
    for (const VoiceSetDifference& difference : differences)
        lines << differenceLine(difference);
    QVERIFY2(differences.size() == 2, qPrintable(lines.join(u'\n')));
    QCOMPARE(differences[0].kind, Kind::Add);
    QCOMPARE(differences[0].fileName, u"1A%%%E%%.mp3"_s);
    QCOMPARE(differences[0].meaning, QString());
    QCOMPARE(differences[1].kind, Kind::Remove);
    QCOMPARE(differences[1].fileName, u"notes.mp3"_s);
}

// Other bytes under the same name are a change flagged as such, in a folder and in a list of
// made files; a setting's file under a new name is a change too, but not of bytes.
void TestVoiceSetCompare::onlyAChangeOfBytesIsFlaggedAsOne()
{
    const TemporaryProgramFolder program(ProgramData::Installed);
    const Installation installation = program.installation(u"Default"_s);
    const Settings settings(installation);
    const QString folder = program.filePath(u"compared"_s);
    QSet<QString> none;
    makeSetWithExtraNames(settings, Default, folder, none);
    const QString greeting = u"1%%%%G%%.mp3"_s;
    QVERIFY(QFileInfo::exists(folder + u'/' + greeting));
    const QByteArray listed = madeListingText(openedLibraryPlan(settings, Default),
                                              libraryPromptFolder(settings, Default));
    QVERIFY(compareWithFolder(settings, Default, folder).isEmpty());
    QVERIFY(compareWithMadeListing(settings, Default, parseMadeListing(listed),
                                   libraryPromptFolder(settings, Default))
                .isEmpty());

    program.writeFile(u"compared/"_s + greeting, "other bytes than the prompt's");
    const QString wait = settings.ReadLibraryValue(u"SYS"_s, u"WaitDialTime"_s, u"2"_s);
    QVERIFY(settings.WriteSysValue(u"WaitDialTime"_s, wait == u"4"_s ? u"5"_s : u"4"_s));
    const auto check = [&](const QList<VoiceSetDifference>& differences) {
        QStringList lines;
        for (const VoiceSetDifference& difference : differences)
            lines << differenceLine(difference) + (difference.otherBytes ? u" bytes"_s : QString());
        QVERIFY2(differences.size() == 2, qPrintable(lines.join(u'\n')));
        for (const VoiceSetDifference& difference : differences) {
            QCOMPARE(difference.kind, Kind::Change);
            QVERIFY2(!difference.meaning.isEmpty(), qPrintable(differenceLine(difference)));
            const bool sameName = difference.oldFileName.isEmpty();
            QCOMPARE(difference.fileName == greeting, sameName);
            QCOMPARE(difference.otherBytes, sameName);
        }
    };
    check(compareWithFolder(settings, Default, folder));

    // The list that the set was made by, with other bytes for the greeting.
    QByteArray otherListing;
    for (const QByteArray& line : listed.split('\n')) {
        if (line.isEmpty())
            continue;
        otherListing += line.startsWith(greeting.toUtf8() + '\t')
                            ? greeting.toUtf8() + "\t29:0123456789abcdef0123456789abcdef\n"
                            : line + '\n';
    }
    QVERIFY(otherListing != listed);
    check(compareWithMadeListing(settings, Default, parseMadeListing(otherListing),
                                 libraryPromptFolder(settings, Default)));
}

QTEST_GUILESS_MAIN(TestVoiceSetCompare)
#include "tst_voicesetcompare.moc"
