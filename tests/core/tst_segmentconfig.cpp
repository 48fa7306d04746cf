/*
 * Checks the editing model of a multi-segment library: how stored entries become segments, keys
 * and value lists, how edits affect one another, and what Save writes back. A Fixture writes the
 * settings and language files first; a SegmentConfig is then built on its settings, and load has
 * to run before anything is read or changed. Edits stay in memory until Save, so tests compare the
 * config with what Fixture::stored reads from the library. The last tests cover finding a
 * segment's prompt for preview and copying a picked one into the prompt folder.
 */
#include "catalogue/pbxmodels.h"
#include "editor/segmentconfig.h"
#include "editor/segmentprompt.h"
#include "settings/error.h"
#include "settings/profilestore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace ivr;

namespace {

// A program folder with three models, English texts and one library whose settings file holds
// the given lines.
class Fixture
{
public:
    // The library lines land under [FileName]; a test that needs a model opens a further section
    // within them, as in "ogm0_0=2,5\n[PbxType]\njx=1\n". Entries for [FileName] must therefore
    // come first.
    explicit Fixture(const QByteArray& libraryLines = QByteArray(),
                     const QByteArray& globalLines = "num=2\np0=M0\np1=M1\np2=M2\n")
    {
        installation.programFolder = m_folder.path();
        installation.currentLibrary = u"Ogm"_s;
        QDir(m_folder.path()).mkpath(u"config"_s);
        QDir(m_folder.path()).mkpath(u"Ogm"_s);
        // The library folder is Ogm, the prompt folder ogm/src. On a case-sensitive file system
        // these are two separate trees, and both have to exist before files are written into them.
        QDir(m_folder.path()).mkpath(u"ogm/src"_s);
        // num is the highest index, not the number of models: 2 stands for p0, p1 and p2.
        write(u"config/config.ini"_s, "[PbxType]\n" + globalLines);
        QByteArray texts = "[frmMainMode1]\n";
        // Texts are numbered so that the expected ones can be told from the index: 1020 holds
        // "Type 0" and 1024 "Type 4". The value texts of key type 1 follow the same scheme from
        // 1030 on.
        for (int key = 1020; key <= 1024; ++key)
            texts +=
                "" + QByteArray::number(key) + "=Type " + QByteArray::number(key - 1020) + "\n";
        for (int key = 1030; key <= 1034; ++key)
            texts += QByteArray::number(key) + "=Value " + QByteArray::number(key - 1030) + "\n";
        write(u"config/english.lng"_s, texts);
        write(u"Ogm/config.ini"_s, "[FileName]\n" + libraryLines);
        // The files were written past the shared store, which may still hold values from an
        // earlier test, so it is cleared once all of them are in place.
        ProfileStore::shared().clear();
    }

    // Replaces a file that exists but creates no folder. If opening fails, QVERIFY records it and
    // leaves only this helper, so the calling test goes on.
    void write(const QString& relativePath, const QByteArray& bytes) const
    {
        QFile file(installation.pathBelow(relativePath));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    QString stored(const QString& section, const QString& key) const
    {
        // The default is a text no entry uses, which keeps a missing key apart from one stored
        // with an empty value.
        return settings.ReadLibraryValue(section, key, u"<missing>"_s);
    }

    Installation installation;
    // Members are initialised in the order of declaration, so installation has to stand above this
    // one. Its paths are filled in only later, in the constructor body, and settings has to see
    // them then.
    Settings settings{installation};

private:
    QTemporaryDir m_folder;
};

} // namespace

class TestSegmentConfig : public QObject
{
    Q_OBJECT

private slots:
    void valueCountByTypeAndModel_data();
    void valueCountByTypeAndModel();
    void valueTexts();
    void modelListFromGlobalSettings();
    void untickingSegmentOneCascades();
    void segmentFourHasNoSection();
    void loadAppliesSegmentsInOrder();
    void storedEntries_data();
    void storedEntries();
    void openKeyEntries_data();
    void openKeyEntries();
    void openSegmentEntries_data();
    void openSegmentEntries();
    void modelChangeResetsKeysButNotSegments();
    void sameModelReloadsFromFile();
    void storedModelOutsideList_data();
    void storedModelOutsideList();
    void saveWritesExactlyTheModelAndThirtySevenKeys();
    void saveKeepsDisabledValues();
    void previewPath_data();
    void previewPath();
    void pickedPromptIsCopiedIntoSourceFolder();
    void pickedPromptInSourceFolderIsNotCopied();
};

void TestSegmentConfig::valueCountByTypeAndModel_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("count");
    // Zero entries is the answer both for type 0 and for an unknown type; neither is an error.
    QTest::newRow("type 0 has no list") << 0 << 0 << 0;
    QTest::newRow("type 1, model 0") << 1 << 0 << 5;
    QTest::newRow("type 1, model 2: one entry") << 1 << 2 << 1;
    // The count is one more than the highest stored value, because values are stored from 0 while
    // the list shows numbers from 1: of 255 entries the last is stored as 254 and shown as "255".
    QTest::newRow("type 2, model 0: 1-255") << 2 << 0 << 255;
    QTest::newRow("type 2, model 1: 1-32") << 2 << 1 << 32;
    QTest::newRow("type 2, model 2: 1-8") << 2 << 2 << 8;
    // Model 5 gets the same list for type 2 as model 2, though the fixture's own list of models
    // ends at 2.
    QTest::newRow("type 2, model 5: 1-8") << 2 << 5 << 8;
    QTest::newRow("type 3, model 0: 1-32") << 3 << 0 << 32;
    QTest::newRow("type 3, model 2: 1-2") << 3 << 2 << 2;
    QTest::newRow("type 4, model 2: 1-2") << 4 << 2 << 2;
    QTest::newRow("type 4, model 3: 1-32") << 4 << 3 << 32;
    QTest::newRow("unknown type 5") << 5 << 0 << 0;
}

void TestSegmentConfig::valueCountByTypeAndModel()
{
    QFETCH(int, type);
    QFETCH(int, model);
    QFETCH(int, count);
    QCOMPARE(keyValueCount(type, model), count);
}

void TestSegmentConfig::valueTexts()
{
    Fixture fixture;
    // The texts of type 1 come from the language file, those of types 2 and 3 are plain numbers
    // counted from 1.
    QCOMPARE(keyValueTexts(fixture.installation, 1, 0),
             QStringList({u"Value 0"_s, u"Value 1"_s, u"Value 2"_s, u"Value 3"_s, u"Value 4"_s}));
    // The model shortens the list from its end: of the five texts only the first is left.
    QCOMPARE(keyValueTexts(fixture.installation, 1, 2), QStringList({u"Value 0"_s}));
    QCOMPARE(keyValueTexts(fixture.installation, 3, 2), QStringList({u"1"_s, u"2"_s}));
    const QStringList numbers = keyValueTexts(fixture.installation, 2, 0);
    QCOMPARE(numbers.size(), 255);
    QCOMPARE(numbers.first(), u"1"_s);
    QCOMPARE(numbers.last(), u"255"_s);
    QCOMPARE(keyTypeTexts(fixture.installation).last(), u"Type 4"_s);
}

void TestSegmentConfig::modelListFromGlobalSettings()
{
    // p2 is left out although num=2 calls for it, so the third name is the built-in one for that
    // index.
    Fixture fixture(QByteArray(), "num=2\np0=First\np1=Second\n");
    QCOMPARE(pbxModelNames(fixture.settings),
             QStringList({u"First"_s, u"Second"_s, u"M408J-TQ"_s}));
}

void TestSegmentConfig::untickingSegmentOneCascades()
{
    Fixture fixture("ogm1=1,b.mp3\nogm2=1,c.mp3\n");
    SegmentConfig config(fixture.settings);
    config.load();
    QVERIFY(config.segment(2).ticked);
    QVERIFY(config.sectionEnabled(2));

    // Segment 2 depends on segment 1: unticking 1 also unticks 2 and disables its check box,
    // title, box and section.
    config.setTicked(1, false);
    QVERIFY(!config.segment(1).titleEnabled);
    QVERIFY(!config.segment(1).boxEnabled);
    QVERIFY(!config.sectionEnabled(1));
    QVERIFY(!config.segment(2).ticked);
    QVERIFY(!config.segment(2).checkEnabled);
    QVERIFY(!config.segment(2).titleEnabled);
    QVERIFY(!config.segment(2).boxEnabled);
    QVERIFY(!config.sectionEnabled(2));
    QCOMPARE(config.segment(2).fileName, u"c.mp3"_s); // disabling never clears a value

    // Ticking segment 1 again gives back the check box of segment 2 but not its tick, so section 2
    // stays disabled until it is ticked anew.
    config.setTicked(1, true);
    QVERIFY(config.sectionEnabled(1));
    QVERIFY(config.segment(2).checkEnabled);
    QVERIFY(!config.segment(2).ticked);
    QVERIFY(!config.sectionEnabled(2));
}

void TestSegmentConfig::segmentFourHasNoSection()
{
    // "1," is a ticked segment with an empty file name. With only segment 0 ticked, section 0
    // alone is enabled at the start.
    Fixture fixture("ogm0=1,\nogm1=0,\nogm2=0,\n");
    SegmentConfig config(fixture.settings);
    config.load();
    QVERIFY(!config.segment(4).titleEnabled);
    // Sections 0 to 2 follow segments 0 to 2. Segment 4 has only a title and a box to switch, so
    // the sections must stay as they were both when it is ticked and when it is unticked.
    config.setTicked(4, true);
    QVERIFY(config.segment(4).titleEnabled);
    QVERIFY(config.segment(4).boxEnabled);
    QVERIFY(config.sectionEnabled(0));
    QVERIFY(!config.sectionEnabled(1));
    QVERIFY(!config.sectionEnabled(2));
    config.setTicked(4, false);
    QVERIFY(!config.segment(4).boxEnabled);
    QVERIFY(config.sectionEnabled(0));
}

void TestSegmentConfig::loadAppliesSegmentsInOrder()
{
    // Segment 1 is applied first and disables the check box of segment 2; then the stored 1 of
    // segment 2 ticks it and enables its box and section. Loading can thus show a ticked segment 2
    // under an unticked segment 1, which setTicked(1, false) never leaves behind.
    Fixture fixture("ogm1=0,b.mp3\nogm2=1,c.mp3\n");
    SegmentConfig config(fixture.settings);
    config.load();
    QVERIFY(!config.segment(1).ticked);
    QVERIFY(!config.sectionEnabled(1));
    QVERIFY(config.segment(2).ticked);
    QVERIFY(!config.segment(2).checkEnabled);
    QVERIFY(config.segment(2).boxEnabled);
    QVERIFY(config.sectionEnabled(2));
}

void TestSegmentConfig::storedEntries_data()
{
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<int>("segment");
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<QString>("fileName");
    // Keys are numbered through all sections, ten to each: ogm1_4 is key 14 and ogm2_9 is key 29.
    QTest::addColumn<int>("k");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("value");
    QTest::newRow("ogm3 1,intro.mp3; ogm1_4 3,5 on model 0")
        << QByteArray("ogm3=1,intro.mp3\nogm1_4=3,5\n[PbxType]\njx=0\n") << 3 << true
        << u"intro.mp3"_s << 14 << 3 << 5;
    // Without an entry a key starts as type 2 with value 0, not as type 0.
    QTest::newRow("nothing stored: unticked, key type 2, first value")
        << QByteArray() << 0 << false << QString() << 0 << 2 << 0;
    // The stored 7 is not shown: type 0 has no list, so the value reads -1.
    QTest::newRow("type 0 hides the value")
        << QByteArray("ogm2_9=0,7\n[PbxType]\njx=0\n") << 6 << false << QString() << 29 << 0 << -1;
    // 254 is the last of the 255 zero-based values, so it is still shown; 255 would be outside.
    QTest::newRow("255th extension on model 0") << QByteArray("ogm0_0=2,254\n[PbxType]\njx=0\n")
                                                << 0 << false << QString() << 0 << 2 << 254;
}

void TestSegmentConfig::storedEntries()
{
    QFETCH(QByteArray, lines);
    QFETCH(int, segment);
    QFETCH(bool, ticked);
    QFETCH(QString, fileName);
    QFETCH(int, k);
    QFETCH(int, type);
    QFETCH(int, value);
    Fixture fixture(lines);
    SegmentConfig config(fixture.settings);
    config.load();
    QCOMPARE(config.segment(segment).ticked, ticked);
    QCOMPARE(config.segment(segment).fileName, fileName);
    QCOMPARE(config.key(k).type, type);
    QCOMPARE(config.key(k).value, value);
    // The value list is visible just when the key has a type above 0.
    QCOMPARE(config.valueListVisible(k), type > 0);
}

void TestSegmentConfig::openKeyEntries_data()
{
    // Each row gives a raw entry, what the editor shows for it, and what Save writes. A type or
    // value of -1 means that it cannot be shown; the entry itself is then carried through
    // unchanged, so opening and saving does not lose it.
    QTest::addColumn<QByteArray>("entry"); // "" leaves the key out of the file
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("saved");
    QTest::newRow("missing key: type 2, first value") << QByteArray() << 2 << 2 << 0 << u"2,0"_s;
    // A missing value part is read as 0 and is written out on saving, so "3" becomes "3,0".
    QTest::newRow("no value part: first value") << QByteArray("3") << 0 << 3 << 0 << u"3,0"_s;
    // The value shows as -1 because type 0 has no list, yet it is saved as 0.
    QTest::newRow("type 0 without value part") << QByteArray("0") << 0 << 0 << -1 << u"0,0"_s;
    // 2.5 lies midway between 2 and 3 and goes to the even one, 2; ordinary rounding would give 3.
    QTest::newRow("fraction rounds half to even") << QByteArray("2,2.5") << 2 << 2 << 2 << u"2,2"_s;
    // When the type is unknown the value cannot be judged either, so both read -1.
    QTest::newRow("type above 4 is kept") << QByteArray("7,1") << 0 << -1 << -1 << u"7,1"_s;
    QTest::newRow("negative type is kept") << QByteArray("-1,0") << 0 << -1 << -1 << u"-1,0"_s;
    QTest::newRow("type that does not fit is kept")
        << QByteArray("99999,0") << 0 << -1 << -1 << u"99999,0"_s;
    // Eight entries take the values 0 to 7, so 8 is the first one outside. The type is still
    // shown; only the value is not.
    QTest::newRow("value beyond 1-8 on model 2 is kept")
        << QByteArray("2,8") << 2 << 2 << -1 << u"2,8"_s;
    // The same entry "1,4" is valid on model 0, as the last row shows: whether a value can be
    // shown depends on the model.
    QTest::newRow("value beyond the one entry of type 1 on model 2 is kept")
        << QByteArray("1,4") << 2 << 1 << -1 << u"1,4"_s;
    QTest::newRow("negative value is kept") << QByteArray("3,-2") << 0 << 3 << -1 << u"3,-2"_s;
    QTest::newRow("value 4 of type 1 on model 0") << QByteArray("1,4") << 0 << 1 << 4 << u"1,4"_s;
}

void TestSegmentConfig::openKeyEntries()
{
    QFETCH(QByteArray, entry);
    QFETCH(int, model);
    QFETCH(int, type);
    QFETCH(int, value);
    QFETCH(QString, saved);
    // Key 13 is stored as ogm1_3. An empty entry leaves the line out altogether, which is not the
    // same as storing an empty value.
    QByteArray lines = entry.isEmpty() ? QByteArray() : "ogm1_3=" + entry + "\n";
    lines += "[PbxType]\njx=" + QByteArray::number(model) + "\n";
    Fixture fixture(lines);
    SegmentConfig config(fixture.settings);
    config.load();
    QCOMPARE(config.key(13).type, type);
    QCOMPARE(config.key(13).value, value);
    QCOMPARE(config.keyEntry(13), saved);
    // keyEntry gives the text before anything is written; after Save the file must hold that same
    // text.
    config.Save();
    QCOMPARE(fixture.stored(u"FileName"_s, u"ogm1_3"_s), saved);
}

void TestSegmentConfig::openSegmentEntries_data()
{
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<QString>("fileName");
    QTest::newRow("no comma, ticked") << QByteArray("1") << true << QString();
    // Without a comma the whole text is the state. It is not "1", so the segment is unticked, and
    // it is not taken for a file name.
    QTest::newRow("no comma, a name only") << QByteArray("intro.mp3") << false << QString();
    // Only the first comma separates; everything after it belongs to the name.
    QTest::newRow("comma inside the name") << QByteArray("1,a,b.mp3") << true << u"a,b.mp3"_s;
    QTest::newRow("blanks kept") << QByteArray("1,  a.mp3") << true << u"  a.mp3"_s;
    // Only state 1 means ticked; the name is kept all the same.
    QTest::newRow("state 2 is not ticked") << QByteArray("2,a.mp3") << false << u"a.mp3"_s;
}

void TestSegmentConfig::openSegmentEntries()
{
    QFETCH(QByteArray, entry);
    QFETCH(bool, ticked);
    QFETCH(QString, fileName);
    Fixture fixture("ogm5=" + entry + "\n");
    SegmentConfig config(fixture.settings);
    config.load();
    QCOMPARE(config.segment(5).ticked, ticked);
    QCOMPARE(config.segment(5).fileName, fileName);
}

void TestSegmentConfig::modelChangeResetsKeysButNotSegments()
{
    Fixture fixture("ogm0=1,a.mp3\nogm0_0=2,100\nogm2_9=3,1\n[PbxType]\njx=0\n");
    SegmentConfig config(fixture.settings);
    config.load();
    QCOMPARE(config.modelSelection(), 0);
    // Picking another model sets every key to type 0, since the values were chosen from the old
    // model's lists. Segments do not depend on the model and keep tick and name.
    config.selectModel(2);
    QCOMPARE(config.modelSelection(), 2);
    QCOMPARE(config.modelIndex(), 2);
    for (int k = 0; k < KeyCount; ++k) {
        QCOMPARE(config.key(k).type, 0);
        QVERIFY(!config.valueListVisible(k));
    }
    QVERIFY(config.segment(0).ticked);
    QCOMPARE(config.segment(0).fileName, u"a.mp3"_s);
    // Nothing is written before Save.
    QCOMPARE(fixture.stored(u"FileName"_s, u"ogm0_0"_s), u"2,100"_s);
    QCOMPARE(fixture.stored(u"PbxType"_s, u"jx"_s), u"0"_s);

    config.setKeyType(0, 2);
    QCOMPARE(config.valueCount(0), 8); // the lists follow the new model
}

void TestSegmentConfig::sameModelReloadsFromFile()
{
    Fixture fixture("ogm0=1,a.mp3\nogm0_0=2,5\n[PbxType]\njx=1\n");
    SegmentConfig config(fixture.settings);
    config.load();
    config.setFileName(0, u"edited.mp3"_s);
    config.setTicked(0, false);
    config.setKeyType(0, 4);
    // Model 1 is already the current one. Choosing it again does not reset the keys but loads the
    // library anew, so the three edits above are lost.
    config.selectModel(1);
    QVERIFY(config.segment(0).ticked);
    QCOMPARE(config.segment(0).fileName, u"a.mp3"_s);
    QCOMPARE(config.key(0).type, 2);
    QCOMPARE(config.key(0).value, 5);
}

void TestSegmentConfig::storedModelOutsideList_data()
{
    // listsOf is the model whose value lists are used, which can differ from the stored number
    // when that number is not in the list of models.
    QTest::addColumn<QByteArray>("jx");
    QTest::addColumn<int>("listsOf");
    QTest::addColumn<int>("value");
    // 7 is beyond the three models but is still used for the lists; a negative or too large number
    // falls back to model 2.
    QTest::newRow("beyond the list keeps its lists") << QByteArray("7") << 7 << 7;
    QTest::newRow("negative uses the default lists") << QByteArray("-3") << 2 << 7;
    QTest::newRow("too large for a number") << QByteArray("70000") << 2 << 7;
}

void TestSegmentConfig::storedModelOutsideList()
{
    QFETCH(QByteArray, jx);
    QFETCH(int, listsOf);
    QFETCH(int, value);
    // Value 7 is the last of a list of eight, so it also shows that the lists in use reach that
    // far.
    Fixture fixture("ogm0_1=2,7\n[PbxType]\njx=" + jx + "\n");
    SegmentConfig config(fixture.settings);
    config.load();
    // -1 means that no model of the list is selected, while modelIndex still gives one for the
    // value lists.
    QCOMPARE(config.modelSelection(), -1);
    QCOMPARE(config.modelIndex(), listsOf);
    QCOMPARE(config.key(1).value, value);
    config.Save();
    // Saving without a choice of model writes the stored text back as it was and does not replace
    // it by the fallback.
    QCOMPARE(fixture.stored(u"PbxType"_s, u"jx"_s), QString::fromLatin1(jx));

    config.selectModel(0); // choosing a model from the list resets the keys
    QCOMPARE(config.key(1).type, 0);
    config.Save();
    QCOMPARE(fixture.stored(u"PbxType"_s, u"jx"_s), u"0"_s);
}

void TestSegmentConfig::saveWritesExactlyTheModelAndThirtySevenKeys()
{
    Fixture fixture;
    SegmentConfig config(fixture.settings);
    config.load();
    QCOMPARE(config.modelSelection(), 2); // this editor's default model
    // The model has to be chosen before the keys are set, because changing it resets them.
    config.selectModel(0);
    config.setTicked(3, true);
    config.setFileName(3, u" intro.mp3"_s);
    config.setKeyType(12, 2);
    // 200 fits the 255 values of type 2 on model 0 but not the 8 of model 2. The type is set
    // before the value, as the type decides which list the value belongs to.
    config.setKeyValue(12, 200);
    config.setKeyType(29, 3);
    // 31 is the last of the 32 values of type 3 on model 0.
    config.setKeyValue(29, 31);
    config.Save();

    const QString file = fixture.installation.librarySettingsPath();
    ProfileStore& store = ProfileStore::shared();
    // Besides the code page that the first save records in a library file without it.
    QCOMPARE(store.sections(file, CodePage::Western),
             QStringList({u"FileName"_s, u"Library"_s, u"PbxType"_s}));
    QCOMPARE(store.keys(file, u"Library", CodePage::Western), QStringList({u"CodePage"_s}));
    // Comparing string lists depends on order, so the segment entries have to come before the key
    // entries in the file, each group by rising index.
    QStringList expectedKeys;
    for (int s = 0; s < SegmentCount; ++s)
        expectedKeys << segmentSettingsKey(s);
    for (int k = 0; k < KeyCount; ++k)
        expectedKeys << keySettingsKey(k);
    QCOMPARE(expectedKeys.size(), 37);
    QCOMPARE(store.keys(file, u"FileName", CodePage::Western), expectedKeys);
    QCOMPARE(store.keys(file, u"PbxType", CodePage::Western), QStringList({u"jx"_s}));

    QCOMPARE(fixture.stored(u"PbxType"_s, u"jx"_s), u"0"_s);
    QCOMPARE(fixture.stored(u"FileName"_s, u"ogm0"_s), u"0,"_s);
    // The blank before the name is written as typed; saving does not trim file names.
    QCOMPARE(fixture.stored(u"FileName"_s, u"ogm3"_s), u"1, intro.mp3"_s);
    // An untouched key still gets an entry, here "0,0", because the change of model had set it to
    // type 0.
    QCOMPARE(fixture.stored(u"FileName"_s, u"ogm0_0"_s), u"0,0"_s);
    QCOMPARE(fixture.stored(u"FileName"_s, u"ogm1_2"_s), u"2,200"_s);
    QCOMPARE(fixture.stored(u"FileName"_s, u"ogm2_9"_s), u"3,31"_s);
}

void TestSegmentConfig::saveKeepsDisabledValues()
{
    Fixture fixture("ogm1=1,b.mp3\nogm2=1,c.mp3\nogm2_4=3,1\n");
    SegmentConfig config(fixture.settings);
    config.load();
    config.setTicked(1, false);
    config.Save();
    QCOMPARE(fixture.stored(u"FileName"_s, u"ogm1"_s), u"0,b.mp3"_s);
    // Segment 2 was unticked only through segment 1, and that is saved as its own state; its file
    // name stays.
    QCOMPARE(fixture.stored(u"FileName"_s, u"ogm2"_s), u"0,c.mp3"_s);
    // The key belongs to section 2, which is disabled by now, and still keeps its type and value.
    QCOMPARE(fixture.stored(u"FileName"_s, u"ogm2_4"_s), u"3,1"_s);
}

void TestSegmentConfig::previewPath_data()
{
    QTest::addColumn<QString>("boxText");
    QTest::addColumn<QString>("found"); // relative to ogm/src, "" for nothing
    QTest::newRow("exact name") << u"intro.mp3"_s << u"intro.mp3"_s;
    QTest::newRow("blanks around") << u"  intro.mp3 "_s << u"intro.mp3"_s;
    QTest::newRow(".mp3 appended") << u"intro"_s << u"intro.mp3"_s;
    // The path ends in the spelling found on disk, not in the one typed.
    QTest::newRow("other letter case") << u"INTRO.Mp3"_s << u"intro.mp3"_s;
    QTest::newRow("empty") << u"   "_s << QString();
    QTest::newRow("missing") << u"outro.mp3"_s << QString();
    QTest::newRow("a path is no name") << u"../config/config.ini"_s << QString();
    QTest::newRow("a folder is no prompt") << u"folder.mp3"_s << QString();
}

void TestSegmentConfig::previewPath()
{
    QFETCH(QString, boxText);
    QFETCH(QString, found);
    Fixture fixture;
    fixture.write(u"ogm/src/intro.mp3"_s, "ID3");
    // A folder with a prompt file's name, so that the last row fails for what it is and not
    // because it is missing.
    QDir(fixture.installation.ogmSourceFolder()).mkdir(u"folder.mp3"_s);
    // A hit is given as the prompt folder plus the file's name, a miss as an empty string.
    const QString expected =
        found.isEmpty() ? QString() : fixture.installation.ogmSourceFolder() + u'/' + found;
    QCOMPARE(segmentPreviewPath(fixture.installation, boxText), expected);
}

void TestSegmentConfig::pickedPromptIsCopiedIntoSourceFolder()
{
    Fixture fixture;
    QTemporaryDir elsewhere;
    const QString picked = elsewhere.filePath(u"hello.mp3"_s);
    {
        // The inner block closes the file, so its bytes are on disk before the copy reads them.
        QFile file(picked);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("new prompt");
    }
    // A prompt of the same name is already there with other bytes; the copy has to replace it.
    fixture.write(u"ogm/src/hello.mp3"_s, "old prompt");
    // The result is the bare file name without a folder, the form in which a segment stores its
    // prompt.
    QCOMPARE(copyPromptIntoOgmSource(fixture.installation, picked), u"hello.mp3"_s);
    QFile copied(fixture.installation.ogmSourceFolder() + u"/hello.mp3"_s);
    QVERIFY(copied.open(QIODevice::ReadOnly));
    QCOMPARE(copied.readAll(), QByteArray("new prompt"));
    QCOMPARE(QDir(fixture.installation.ogmSourceFolder()).entryList(QDir::Files),
             QStringList({u"hello.mp3"_s}));

    // A picked file that does not exist is reported by an exception and not by an empty name.
    QVERIFY_THROWS_EXCEPTION(
        Error, copyPromptIntoOgmSource(fixture.installation, elsewhere.filePath(u"gone.mp3"_s)));
}

void TestSegmentConfig::pickedPromptInSourceFolderIsNotCopied()
{
    Fixture fixture;
    fixture.write(u"ogm/src/here.mp3"_s, "prompt");
    const QString inside = fixture.installation.ogmSourceFolder() + u"/here.mp3"_s;
    // The same file through another spelling of its folder must not be replaced by itself.
    const QString otherSpelling =
        fixture.installation.programFolder + u"/ogm/../ogm/src/here.mp3"_s;
    // Both spellings give the same bare name, and the bytes are read again after each call to show
    // that the file was left as it was.
    for (const QString& picked : {inside, otherSpelling}) {
        QCOMPARE(copyPromptIntoOgmSource(fixture.installation, picked), u"here.mp3"_s);
        QFile file(inside);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("prompt"));
    }
}

// The test class is defined in this source file, so its moc output has to be included below it.
QTEST_GUILESS_MAIN(TestSegmentConfig)
#include "tst_segmentconfig.moc"
