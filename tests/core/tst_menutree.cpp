/*
 * Builds menu trees from small settings files written to a temporary folder and checks both sides
 * of every change: the nodes held in memory and the text left in the file. A node's key is its
 * parent's key followed by an item of the parent's [ListView] list, so item 10 below 1 is node
 * 110. The tests of Add and Delete first call BuildMenuTree(), then compare the result code, the
 * stored lists and the tree. Where a stored list has to be proved readable, a second tree is built
 * from the same file and compared with the first.
 */
#include "editor/menutree.h"
#include "settings/installation.h"
#include "settings/profilestore.h"
#include "settings/settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using ivr::MenuTree;

namespace {

// A program folder with an English language file and one library "lib" whose settings file
// holds the given text.
class LibraryFixture
{
public:
    // The body runs after m_settings was constructed from the still blank m_installation; the
    // folder, language and library names are filled in here, before a test can ask for a setting.
    explicit LibraryFixture(const QByteArray& libraryIni)
    {
        // Both folders have to exist before write() runs, because QFile::open() creates a file but
        // not the folder around it.
        QDir(m_dir.path()).mkpath(u"config"_s);
        QDir(m_dir.path()).mkpath(u"lib"_s);
        // Captions come from these entries: root1=2001 turns into "Day menu", and 2004 is the text
        // put before a child's digit, as in "Key #5". Entry 1 is there to show that a root without
        // a caption id does not pick up a neighbour's text.
        write(u"config/english.lng"_s, "[frmMain]\r\n2001=Day menu\r\n2004=Key #\r\n"
                                       "1=Root one\r\n");
        write(u"lib/config.ini"_s, libraryIni);
        m_installation.programFolder = m_dir.path();
        m_installation.languageIndex = 0;
        m_installation.currentLibrary = u"lib"_s;
        m_installation.defaultLibrary = u"lib"_s;
    }

    const ivr::Settings& settings() const { return m_settings; }
    QString settingsPath() const { return m_dir.filePath(u"lib/config.ini"_s); }
    // Reads the raw bytes from disk, past the settings classes, so a test sees a rewrite even
    // where the values stay equal. A file that cannot be opened gives an empty array.
    QByteArray settingsBytes() const
    {
        QFile file(settingsPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Names of the keys present in [ListView], needed to tell a key that was never written from
    // one whose value is empty.
    QStringList listKeys() const
    {
        return ivr::ProfileStore::shared().keys(settingsPath(), u"ListView",
                                                ivr::CodePage::Western);
    }
    // The default "<missing>" keeps an absent list apart from an empty one: after 12 is deleted
    // its list must read as empty text, not as "<missing>".
    QString list(const QString& key) const
    {
        return m_settings.ReadLibraryValue(u"ListView"_s, key, u"<missing>"_s);
    }

private:
    // A failing QVERIFY leaves just this helper and marks the test as failed; the constructor that
    // called it carries on. The file is closed when the QFile goes out of scope, so the bytes are
    // on disk before anything reads them.
    void write(const QString& relativePath, const QByteArray& bytes)
    {
        QFile file(m_dir.filePath(relativePath));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Members are destroyed in reverse order, so the folder is removed last. m_settings has to
    // stay below m_installation, from which it is initialised.
    QTemporaryDir m_dir;
    ivr::Installation m_installation;
    ivr::Settings m_settings{m_installation};
};

// Root 1 (class 0, layer 4) with children 1, 2, 10 and below 12 the children 0 and 1, where
// 121 has a child of its own; root 2 (class 1) with one child.
const QByteArray sampleTree = "[ListView]\r\n"
                              "root=1,2\r\n"
                              "root1=2001\r\n"
                              "class1=0\r\n"
                              "layer1=4\r\n"
                              "class2=1\r\n"
                              "1=2,1,10\r\n"
                              "12=0,1\r\n"
                              "121=5\r\n"
                              "2=7\r\n"
                              "[FileName]\r\n"
                              "12=hello.mp3\r\n"
                              "12_c0=A\r\n";

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data fills the table for its
// namesake, which then runs once per row. Each test makes its own fixture and so has its own
// folder; nothing written by one is read by another.
class TestMenuTree : public QObject
{
    Q_OBJECT

private slots:
    void buildsNodesInCollectionOrder_data();
    void buildsNodesInCollectionOrder();
    void captionsFollowRootClass();
    void childrenSortedByCaption();
    void fullPathJoinsCaptions();
    void buildingWritesNothing();
    void acceptsChildBelowLayer_data();
    void acceptsChildBelowLayer();
    void layerDefaultsToOne();
    void addReadsDigitFromAnswer_data();
    void addReadsDigitFromAnswer();
    void addRefusesWithoutWriting_data();
    void addRefusesWithoutWriting();
    void addStopsAtTheValueLimit();
    void addKeepsSortingAndOrder();
    void deleteClearsListsOfNodesWithChildren();
    void deleteThenAddAgainKeepsOldValues();
    void deleteRefusesRoot();
    void deleteTheFileDoesNotTakeChangesNothing();
    void editMenuCondition_data();
    void editMenuCondition();
    void unreadableClassBehavesAsNonEditable();
};

// The order is depth first with list items as stored, not sorted: 1=2,1,10 gives 12, then
// everything below 12 (120, 121, 1215), then 11 and 110, and only then root 2 with 27.
void TestMenuTree::buildsNodesInCollectionOrder_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QStringList>("roots");
    QTest::addColumn<QStringList>("order");

    // An empty file is a valid library without menus: no roots and no nodes, not an error.
    QTest::newRow("no settings file section") << QByteArray() << QStringList() << QStringList();
    QTest::newRow("roots with stored child order")
        << sampleTree << QStringList{u"1"_s, u"2"_s}
        << QStringList{u"1"_s,  u"12"_s,  u"120"_s, u"121"_s, u"1215"_s,
                       u"11"_s, u"110"_s, u"2"_s,   u"27"_s};
    // A repeated item names the same node again and an empty item names its parent: both
    // would loop or duplicate a subtree, so they are passed over.
    QTest::newRow("repeated and empty items")
        << QByteArray("[ListView]\r\nroot=1,,1,3\r\n1=4,4,,5\r\n14=,1\r\n")
        << QStringList{u"1"_s, u"3"_s} << QStringList{u"1"_s, u"14"_s, u"141"_s, u"15"_s, u"3"_s};
}

void TestMenuTree::buildsNodesInCollectionOrder()
{
    QFETCH(QByteArray, ini);
    QFETCH(QStringList, roots);
    QFETCH(QStringList, order);
    LibraryFixture fixture(ini);

    MenuTree tree;
    tree.BuildMenuTree(fixture.settings());

    QCOMPARE(tree.rootKeys(), roots);
    QCOMPARE(tree.collectionOrder(), order);
    // Comparing the count with the expected order catches a node that is held in the tree but left
    // out of collectionOrder().
    QCOMPARE(tree.nodeCount(), order.size());
}

// Below a class-0 root a child shows "Key #" and its own item; below a class-1 root it shows its
// whole key.
void TestMenuTree::captionsFollowRootClass()
{
    LibraryFixture fixture(sampleTree);
    MenuTree tree;
    tree.BuildMenuTree(fixture.settings());

    QCOMPARE(tree.node(u"1"_s)->caption, u"Day menu"_s);
    // Just the last item is shown: 1215 is item 5 of 121, hence "Key #5".
    QCOMPARE(tree.node(u"1215"_s)->caption, u"Key #5"_s);
    // Root 2 has no caption key: its id is looked up ("Root one" belongs to key 1, so the
    // missing key 2 gives an empty caption); its children show their keys.
    QCOMPARE(tree.node(u"2"_s)->caption, QString());
    QCOMPARE(tree.node(u"27"_s)->caption, u"27"_s);
    // The file gives a class to roots only, so 27 has to take its 1 from class2.
    QCOMPARE(tree.node(u"27"_s)->rootClass, 1);
    QVERIFY(tree.node(u"2"_s)->isRoot());
    QCOMPARE(tree.node(u"27"_s)->parentKey, u"2"_s);
}

// The children of a node are sorted by caption, while collectionOrder() keeps the order of the
// file; the stored list here is 2,1,10.
void TestMenuTree::childrenSortedByCaption()
{
    LibraryFixture fixture(sampleTree);
    MenuTree tree;
    tree.BuildMenuTree(fixture.settings());

    // "Key #1" < "Key #10" < "Key #2": alphabetical, not numeric.
    QCOMPARE(tree.node(u"1"_s)->children, (QStringList{u"11"_s, u"110"_s, u"12"_s}));
    // The index is zero-based and counts in the sorted list, where "Key #2" stands last of three.
    QCOMPARE(tree.childIndex(u"1"_s, u"12"_s), 2);
}

// Captions are joined from the root down with a backslash between them. The empty caption of root
// 2 still takes its place, so the path of 27 begins with the separator.
void TestMenuTree::fullPathJoinsCaptions()
{
    LibraryFixture fixture(sampleTree);
    MenuTree tree;
    tree.BuildMenuTree(fixture.settings());

    QCOMPARE(tree.fullPath(u"1215"_s), u"Day menu\\Key #2\\Key #1\\Key #5"_s);
    QCOMPARE(tree.fullPath(u"1"_s), u"Day menu"_s);
    QCOMPARE(tree.fullPath(u"27"_s), u"\\27"_s);
}

void TestMenuTree::buildingWritesNothing()
{
    LibraryFixture fixture(sampleTree);
    const QByteArray before = fixture.settingsBytes();
    MenuTree tree;
    tree.BuildMenuTree(fixture.settings());
    // The second build meets a tree that is already filled, and it must leave the file alone just
    // as the first did.
    tree.BuildMenuTree(fixture.settings());
    QCOMPARE(fixture.settingsBytes(), before);
}

void TestMenuTree::acceptsChildBelowLayer_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("accepts");

    // layer1=3: root and children take children, grandchildren do not.
    QTest::newRow("root") << u"1"_s << true;
    // Keys of one and two characters are below the limit of 3; 121 has reached it and 1215 is past
    // it.
    QTest::newRow("child") << u"12"_s << true;
    QTest::newRow("grandchild") << u"121"_s << false;
    QTest::newRow("deeper than the limit") << u"1215"_s << false;
}

void TestMenuTree::acceptsChildBelowLayer()
{
    QFETCH(QString, key);
    QFETCH(bool, accepts);
    LibraryFixture fixture("[ListView]\r\nroot=1\r\nlayer1=3\r\n");
    // The file has a limit for root 1 only, so a key such as 1215 has to find layer1 through its
    // root. No tree is built, as both calls are static.
    const qint16 layer = MenuTree::layerLimit(fixture.settings(), key);
    QCOMPARE(layer, qint16(3));
    QCOMPARE(MenuTree::acceptsChild(key, layer), accepts);
}

// With no layer entry the limit is 1, which the root itself already reaches, so such a menu takes
// no children at all.
void TestMenuTree::layerDefaultsToOne()
{
    LibraryFixture fixture("[ListView]\r\nroot=1\r\n");
    const qint16 layer = MenuTree::layerLimit(fixture.settings(), u"1"_s);
    QCOMPARE(layer, qint16(1));
    QVERIFY(!MenuTree::acceptsChild(u"1"_s, layer));
}

// White space around the digit is dropped, and 0 is a digit like the others.
void TestMenuTree::addReadsDigitFromAnswer_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("digit");

    QTest::newRow("one digit") << u"5"_s << u"5"_s;
    QTest::newRow("zero") << u"0"_s << u"0"_s;
    QTest::newRow("blanks around") << u" 7 "_s << u"7"_s;
    QTest::newRow("tab before") << u"\t4"_s << u"4"_s;
}

void TestMenuTree::addReadsDigitFromAnswer()
{
    QFETCH(QString, answer);
    QFETCH(QString, digit);
    // There is no class1 entry, yet the new child is captioned "Key #" and its digit: a missing
    // class counts as class 0.
    LibraryFixture fixture("[ListView]\r\nroot=1\r\nlayer1=3\r\n1=9\r\n");
    MenuTree tree;
    tree.BuildMenuTree(fixture.settings());

    QString childKey;
    QCOMPARE(tree.Add(fixture.settings(), u"1"_s, answer, &childKey), MenuTree::AddResult::Added);
    QCOMPARE(childKey, u"1"_s + digit);
    QCOMPARE(tree.node(childKey)->caption, u"Key #"_s + digit);
    QCOMPARE(tree.node(childKey)->parentKey, u"1"_s);
    // The list gets the cleaned digit and not the answer as typed: " 7 " turns "9" into "9,7".
    QCOMPARE(fixture.list(u"1"_s), u"9,"_s + digit);
}

// Only a single plain digit that the parent does not have yet is taken. Answers that start with a
// usable digit, such as "3x" or "2.5", are refused whole instead of being read up to the first odd
// character.
void TestMenuTree::addRefusesWithoutWriting_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<MenuTree::AddResult>("result");

    // Only the truly empty answer counts as Cancelled; the row with blanks only is Refused, so the
    // two have to be told apart before white space is dropped.
    QTest::newRow("empty answer") << QString() << MenuTree::AddResult::Cancelled;
    QTest::newRow("existing digit") << u"2"_s << MenuTree::AddResult::Refused;
    // Lists in the file may hold items such as 10, but Add() takes one digit at a time.
    QTest::newRow("two digits") << u"12"_s << MenuTree::AddResult::Refused;
    QTest::newRow("negative") << u"-3"_s << MenuTree::AddResult::Refused;
    QTest::newRow("no number") << u"abc"_s << MenuTree::AddResult::Refused;
    QTest::newRow("leading zero") << u"07"_s << MenuTree::AddResult::Refused;
    QTest::newRow("fraction") << u"2.5"_s << MenuTree::AddResult::Refused;
    QTest::newRow("digit and text") << u"3x"_s << MenuTree::AddResult::Refused;
    QTest::newRow("blanks only") << u"   "_s << MenuTree::AddResult::Refused;
    // U+FF17 is a digit to Unicode, so a test for digits in general would let it through.
    QTest::newRow("full-width digit") << u"\uFF17"_s << MenuTree::AddResult::Refused;
    // 40000 lies beyond 16 bits and has to come back as Refused, not as an exception.
    QTest::newRow("too large for a whole number") << u"40000"_s << MenuTree::AddResult::Refused;
}

void TestMenuTree::addRefusesWithoutWriting()
{
    QFETCH(QString, answer);
    QFETCH(MenuTree::AddResult, result);
    LibraryFixture fixture(sampleTree);
    const QByteArray before = fixture.settingsBytes();
    MenuTree tree;
    tree.BuildMenuTree(fixture.settings());
    const QStringList orderBefore = tree.collectionOrder();

    QCOMPARE(tree.Add(fixture.settings(), u"1"_s, answer), result);
    QCOMPARE(fixture.settingsBytes(), before);
    QCOMPARE(tree.collectionOrder(), orderBefore);
}

// A list longer than one value would come back cut after reopening: the Add that would pass
// 254 bytes is refused before anything is written.
void TestMenuTree::addStopsAtTheValueLimit()
{
    // 252 bytes: "10" and 125 more items "2", which name one node.
    QByteArray list = "10";
    // Each round adds two bytes: 2 + 125 * 2 = 252.
    for (int n = 0; n < 125; ++n)
        list += ",2";
    LibraryFixture fixture("[ListView]\r\nroot=1\r\nlayer1=3\r\n1=" + list + "\r\n");
    MenuTree tree;
    tree.BuildMenuTree(fixture.settings());

    // ",5" brings the list to exactly 254 bytes, which still fits; ",6" would make it 256 and is
    // turned down.
    QCOMPARE(tree.Add(fixture.settings(), u"1"_s, u"5"_s), MenuTree::AddResult::Added);
    QCOMPARE(fixture.list(u"1"_s).size(), 254);
    const QByteArray full = fixture.settingsBytes();
    const QStringList order = tree.collectionOrder();
    QCOMPARE(tree.Add(fixture.settings(), u"1"_s, u"6"_s), MenuTree::AddResult::ListFull);
    QCOMPARE(fixture.settingsBytes(), full);
    QCOMPARE(tree.collectionOrder(), order);

    // A second tree sees only what the file holds, so a list cut short on reading would show here
    // as a missing node 15.
    MenuTree reopened;
    reopened.BuildMenuTree(fixture.settings());
    QCOMPARE(reopened.node(u"1"_s)->children, tree.node(u"1"_s)->children);
    QCOMPARE(reopened.node(u"1"_s)->children, (QStringList{u"110"_s, u"12"_s, u"15"_s}));
}

void TestMenuTree::addKeepsSortingAndOrder()
{
    LibraryFixture fixture(sampleTree);
    MenuTree tree;
    tree.BuildMenuTree(fixture.settings());

    // 12 had the stored list 0,1; a node without a list gets just the digit.
    QCOMPARE(tree.Add(fixture.settings(), u"12"_s, u"5"_s), MenuTree::AddResult::Added);
    // Key 110 has three characters and layer1 is 4, so it still takes a child.
    QCOMPARE(tree.Add(fixture.settings(), u"110"_s, u"3"_s), MenuTree::AddResult::Added);
    QCOMPARE(tree.Add(fixture.settings(), u"1"_s, u"0"_s), MenuTree::AddResult::Added);

    QCOMPARE(fixture.list(u"12"_s), u"0,1,5"_s);
    QCOMPARE(fixture.list(u"110"_s), u"3"_s);
    QCOMPARE(fixture.list(u"1"_s), u"2,1,10,0"_s);
    // Item 0 is stored last, in "2,1,10,0", but "Key #0" sorts first. Node 10 is item 0 of root 1;
    // node 110 is item 10.
    QCOMPARE(tree.node(u"1"_s)->children, (QStringList{u"10"_s, u"11"_s, u"110"_s, u"12"_s}));
    QCOMPARE(tree.node(u"12"_s)->children, (QStringList{u"120"_s, u"121"_s, u"125"_s}));
    // Added nodes go to the end of the collection in the order they were added, not next to their
    // parents; that is the difference from a fresh build.
    const QStringList order = tree.collectionOrder();
    QCOMPARE(order.mid(order.size() - 3), (QStringList{u"125"_s, u"1103"_s, u"10"_s}));
}

// Deleting 12 takes its item out of the parent's list and empties the lists of 12 and 121, the
// nodes in the subtree that have children. Without that, adding 12 again would bring the old
// children back.
void TestMenuTree::deleteClearsListsOfNodesWithChildren()
{
    LibraryFixture fixture(sampleTree);
    MenuTree tree;
    tree.BuildMenuTree(fixture.settings());

    QCOMPARE(tree.Delete(fixture.settings(), u"12"_s), MenuTree::DeleteResult::Deleted);

    QCOMPARE(fixture.list(u"1"_s), u"1,10"_s);
    QCOMPARE(fixture.list(u"12"_s), QString());
    QCOMPARE(fixture.list(u"121"_s), QString());
    // Leaves had no list and get none.
    const QStringList keys = fixture.listKeys();
    QVERIFY(!keys.contains(u"120"_s, Qt::CaseInsensitive));
    QVERIFY(!keys.contains(u"1215"_s, Qt::CaseInsensitive));
    // Only [ListView] is changed; what other sections store for the deleted node stays.
    QCOMPARE(fixture.settings().ReadLibraryValue(u"FileName"_s, u"12"_s, {}), u"hello.mp3"_s);

    QCOMPARE(tree.node(u"12"_s), nullptr);
    QCOMPARE(tree.node(u"1215"_s), nullptr);
    QCOMPARE(tree.node(u"1"_s)->children, (QStringList{u"11"_s, u"110"_s}));
    QCOMPARE(tree.collectionOrder(), (QStringList{u"1"_s, u"11"_s, u"110"_s, u"2"_s, u"27"_s}));
}

void TestMenuTree::deleteThenAddAgainKeepsOldValues()
{
    LibraryFixture fixture(sampleTree);
    MenuTree tree;
    tree.BuildMenuTree(fixture.settings());
    QCOMPARE(tree.Delete(fixture.settings(), u"12"_s), MenuTree::DeleteResult::Deleted);

    QCOMPARE(tree.Add(fixture.settings(), u"1"_s, u"2"_s), MenuTree::AddResult::Added);
    // The node returns without children because its list was emptied, while its [FileName] values,
    // which Delete() left in place, apply to it again.
    QVERIFY(tree.node(u"12"_s)->children.isEmpty());
    QCOMPARE(fixture.settings().ReadLibraryValue(u"FileName"_s, u"12_c0"_s, {}), u"A"_s);

    // Opened again, the library shows the same tree.
    MenuTree reopened;
    reopened.BuildMenuTree(fixture.settings());
    // The new item was appended to "1,10", giving "1,10,2", so 12 now follows 110 instead of
    // leading the list.
    QCOMPARE(reopened.collectionOrder(),
             (QStringList{u"1"_s, u"11"_s, u"110"_s, u"12"_s, u"2"_s, u"27"_s}));
}

void TestMenuTree::deleteRefusesRoot()
{
    LibraryFixture fixture(sampleTree);
    const QByteArray before = fixture.settingsBytes();
    MenuTree tree;
    tree.BuildMenuTree(fixture.settings());

    QCOMPARE(tree.Delete(fixture.settings(), u"1"_s), MenuTree::DeleteResult::RootRefused);
    QCOMPARE(fixture.settingsBytes(), before);
    // The nine nodes are 1, 12, 120, 121, 1215, 11, 110, 2 and 27.
    QCOMPARE(tree.nodeCount(), 9);
}

// The file cannot be written (here a folder has taken its place): the tree keeps the subtree, so
// what is shown is what the file holds.
void TestMenuTree::deleteTheFileDoesNotTakeChangesNothing()
{
    LibraryFixture fixture(sampleTree);
    MenuTree tree;
    tree.BuildMenuTree(fixture.settings());
    const QStringList order = tree.collectionOrder();
    const QString moved = fixture.settingsPath() + u".kept"_s;
    // Renaming the file away and making a folder of the same name makes any attempt to open that
    // path for writing fail, whatever rights the test runs with.
    QVERIFY(QFile::rename(fixture.settingsPath(), moved));
    QVERIFY(QDir().mkdir(fixture.settingsPath()));

    QCOMPARE(tree.Delete(fixture.settings(), u"12"_s), MenuTree::DeleteResult::NotWritten);
    QCOMPARE(tree.collectionOrder(), order);
    QVERIFY(QFileInfo(fixture.settingsPath()).isDir());
    // The folder must still be there and be empty: the failed write may neither replace it nor
    // leave a file inside.
    QVERIFY(QDir(fixture.settingsPath()).isEmpty());
}

// The menu needs all of this at once: the right button, a selection, a click on that same node,
// and a root of class 0. Each row that expects false breaks one of these.
void TestMenuTree::editMenuCondition_data()
{
    QTest::addColumn<bool>("rightButton");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("context");
    QTest::addColumn<bool>("shows");

    QTest::newRow("selected node of a class-0 root") << true << u"12"_s << u"12"_s << true;
    QTest::newRow("class-0 root itself") << true << u"1"_s << u"1"_s << true;
    QTest::newRow("left button") << false << u"12"_s << u"12"_s << false;
    QTest::newRow("another node than the selected") << true << u"12"_s << u"11"_s << false;
    QTest::newRow("empty space") << true << u"12"_s << QString() << false;
    QTest::newRow("nothing selected") << true << QString() << u"12"_s << false;
    QTest::newRow("class 1") << true << u"27"_s << u"27"_s << false;
    QTest::newRow("class 2") << true << u"3"_s << u"3"_s << false;
    QTest::newRow("class 3") << true << u"4"_s << u"4"_s << false;
}

// No tree is built and the file lists no children, so the class of 12 or 27 has to come from the
// root in its key.
void TestMenuTree::editMenuCondition()
{
    QFETCH(bool, rightButton);
    QFETCH(QString, selected);
    QFETCH(QString, context);
    QFETCH(bool, shows);
    LibraryFixture fixture("[ListView]\r\nroot=1,2,3,4\r\nclass1=0\r\nclass2=1\r\nclass3=2\r\n"
                           "class4=3\r\n");
    QCOMPARE(MenuTree::showsEditMenu(fixture.settings(), rightButton, selected, context), shows);
}

// 99999 does not fit 16 bits. Unlike a missing class it must not count as 0: the child shows its
// bare key, the edit menu stays away, and building the tree does not fail.
void TestMenuTree::unreadableClassBehavesAsNonEditable()
{
    LibraryFixture fixture("[ListView]\r\nroot=1\r\nclass1=99999\r\n1=4\r\n");
    MenuTree tree;
    tree.BuildMenuTree(fixture.settings());
    QCOMPARE(tree.node(u"14"_s)->caption, u"14"_s);
    QVERIFY(!MenuTree::showsEditMenu(fixture.settings(), true, u"1"_s, u"1"_s));
}

// Supplies a main() with a QCoreApplication, so no display is needed. The moc file is included
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestMenuTree)
#include "tst_menutree.moc"
