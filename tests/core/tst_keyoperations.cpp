/*
 * Checks the model behind the editor's operation lists: two trios of lists, one for a node's key
 * operation and one for its no-dial handling, where the choice in one list decides what the next
 * one offers. A test writes a small library, shows a node with selectNode, picks with select, and
 * compares the lists with what the library's config.ini then holds. The rule behind many of the
 * tests is that showing a node writes nothing, whatever is stored for it, while a pick stores the
 * choice together with the defaults of the lists below it. Stored values that fit no option must
 * stay visible through a placeholder and remain in the file until the user picks something else.
 */
#include "editor/keyoperations.h"
#include "settings/filestamp.h"
#include "settings/settings.h"
#include "support/programfolder.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using ivr::KeyOperations;
using Trio = ivr::KeyOperations::Trio;

namespace {

// The numbers in the library's [Oper] and [Tips] entries are keys of this section. The texts from
// 6040 on are the placeholders shown when a list has no current option. Some series numbers, such
// as 4116, have no text here, and their options appear as bare numbers.
const QByteArray englishTexts = "[frmMain]\r\n"
                                "4101=Transfer\r\n"
                                "4102=Group\r\n"
                                "4107=Hang up\r\n"
                                "4108=Ext\r\n"
                                "4109=Announce\r\n"
                                "4110=Dial\r\n"
                                "4114=Box\r\n"
                                "4121=At once\r\n"
                                "4122=After goodbye\r\n"
                                "4130=Ring all\r\n"
                                "4131=Ring in turn\r\n"
                                "4170=Length\r\n"
                                "4180=Priority\r\n"
                                "4181=First digit\r\n"
                                "4190=Tip of node 1\r\n"
                                "4201=Code A\r\n"
                                "4202=Code B\r\n"
                                "6040=Nothing chosen\r\n"
                                "6041=%1: not in this list (largest %2)\r\n"
                                "6042=Stored value %1: not in this list\r\n"
                                "6043=Stored operation %1: not offered\r\n";

// Roots: 1 (class 0, no-dial offered), P (class 0, no code list), K (class 3), S (class 2),
// T (class 3, one-option second list), Z (class 4, no no-dial offer).
const QByteArray fixtureLibrary = "[ListView]\r\n"
                                  "root=1,P,K,S,T,Z\r\n"
                                  "codeNoDial=A,B\r\n"
                                  "class1=0\r\nnoDial1=1\r\ncode1=E,N,Q,X\r\n"
                                  "classP=0\r\nnoDialP=1\r\n"
                                  "classK=3\r\n"
                                  "classS=2\r\n"
                                  "classT=3\r\n"
                                  "classZ=4\r\ncodeZ=N,E\r\n"
                                  "[Oper]\r\n"
                                  "A=4201\r\nB=4202\r\n"
                                  "E=4101\r\nN=4109\r\nQ=4107\r\nX=4102\r\n"
                                  "E1=4101,%%%4108\r\n"
                                  "E11=%\r\n"
                                  "E13=4121,4122\r\n"
                                  "E1%=4130,4131\r\n"
                                  "N1=%%%4115\r\n"
                                  "N1%=%%%4118\r\n"
                                  "Q_2=4121,4122\r\n"
                                  "B1=4121,4122\r\n"
                                  "B11=%%%4114\r\n"
                                  "K_S=4170,%%%4116\r\n"
                                  "K_S1=4180,4181,4121\r\n"
                                  "S1_S=%%%4124\r\n"
                                  "S1_S1=4121,4122\r\n"
                                  "T_S=4170,4101\r\n"
                                  "T_S_0=4180\r\n"
                                  "T_S_1=4180,4181\r\n"
                                  "[Tips]\r\n"
                                  "1=4190\r\n"
                                  "[SYS]\r\n";

// One library "Lib" in a program folder of its own, with an English language file, and the
// operations model on it.
class Fixture
{
public:
    // Both files are written after the settings and the model are constructed but before the first
    // call that needs them. The first limit, 3, is what ends the extension series at Ext3.
    // FillNoDialCodes comes last because it needs the library's code list and the captions.
    explicit Fixture(const QByteArray& library = fixtureLibrary)
        : m_installation(m_folder.installation(u"Lib"_s)), m_settings(m_installation),
          m_operations(m_settings)
    {
        m_folder.writeFile(u"config/english.lng"_s, englishTexts);
        m_folder.writeFile(u"Lib/config.ini"_s, library);
        m_operations.setExtensionLimits(3, 2);
        m_operations.FillNoDialCodes();
    }

    // Tests act on the model through this reference, which is valid only as long as the fixture.
    KeyOperations& operations() { return m_operations; }
    const ivr::Settings& settings() const { return m_settings; }

    // The marker tells a key that is not in the file from one stored with an empty value.
    QString stored(const QString& section, const QString& key) const
    {
        return m_settings.ReadLibraryValue(section, key, u"<missing>"_s);
    }
    // A missing choice reads as an empty one, as every reader of the file sees it.
    QStringList storedChoices(const QString& section, const QString& nodeKey) const
    {
        // The three suffixes stand for the first, second and third list, so a result such as E, 3,
        // 1 reads from left to right as the user picks.
        QStringList result;
        for (const QString& suffix : {u"_c0"_s, u"_c1"_s, u"_c2"_s})
            result.append(m_settings.ReadLibraryValue(section, nodeKey + suffix, QString()));
        return result;
    }
    // Puts a value into the file without going through the model, as if it had been there before.
    // A section other than NoDial goes to FileName. It can be const because it changes the file
    // and no member.
    void store(const QString& section, const QString& key, const QString& value) const
    {
        if (section == u"NoDial"_s)
            m_settings.WriteNoDialValue(key, value);
        else
            m_settings.WriteFileNameValue(key, value);
    }
    // The whole file, for tests that must show that no character of it changed, including the form
    // in which a number is written.
    QByteArray bytes() const { return m_folder.readFile(u"Lib/config.ini"_s); }
    // Taken before and after an action; equal stamps show that the action left the file alone.
    // Take the first one after the last call of store, or the preparation itself counts as a
    // change.
    std::optional<ivr::FileStamp> stamp() const
    {
        return ivr::FileStamp::of(m_folder.filePath(u"Lib/config.ini"_s));
    }
    // Members count from 0: 0 is the first list, and 1 and 2 are the lists that depend on it.
    QStringList captions(Trio trio, int member) const
    {
        return m_operations.list(trio, member).captions;
    }
    // Gives -1 when no option is chosen, whether nothing is stored or the stored value fits no
    // option.
    int current(Trio trio, int member) const { return m_operations.list(trio, member).current; }
    QString placeholder(Trio trio, int member) const
    {
        return m_operations.list(trio, member).placeholder;
    }
    bool visible(Trio trio, int member) const { return m_operations.list(trio, member).visible; }

private:
    // The order of these members matters: they are initialised in this order and each is built
    // from the one before it. Destruction runs backwards, so the folder outlives the objects that
    // use its files.
    ivr::test::TemporaryProgramFolder m_folder;
    ivr::Installation m_installation;
    ivr::Settings m_settings;
    KeyOperations m_operations;
};

// Turns the model's cached choices into the type that storedChoices returns, so that the two can
// be compared directly.
QStringList choices(const std::array<QString, 3>& cache)
{
    return {cache[0], cache[1], cache[2]};
}

} // namespace

// A test makes its own fixture, and with it its own folder, so the tests share no state and can
// run in any order or alone.
class TestKeyOperations : public QObject
{
    Q_OBJECT

private slots:
    void firstListsShowCodeCaptions()
    {
        Fixture fixture;
        // The no-dial list is there before a node is selected, since FillNoDialCodes builds it for
        // the library as a whole. The key list follows the root and waits for selectNode.
        QCOMPARE(fixture.captions(Trio::NoDial, 0), (QStringList{u"Code A"_s, u"Code B"_s}));
        QVERIFY(fixture.operations().selectNode(u"1"_s, 0, true));
        // The captions follow the order of code1: E is 4101, N is 4109, Q is 4107 and X is 4102.
        // The codes checked next must line up with them, because a position in the list is
        // translated to the code at the same position.
        QCOMPARE(fixture.captions(Trio::Key, 0),
                 (QStringList{u"Transfer"_s, u"Announce"_s, u"Hang up"_s, u"Group"_s}));
        QCOMPARE(fixture.operations().codes(Trio::Key),
                 (QStringList{u"E"_s, u"N"_s, u"Q"_s, u"X"_s}));
        QVERIFY(fixture.operations().isOperFrameVisible());
        QCOMPARE(fixture.operations().tips(), u"Tip of node 1"_s);
    }

    void noDialCodesDefaultToSixLetters()
    {
        // This library has no codeNoDial entry, and the codes A to F take its place.
        Fixture fixture("[ListView]\r\nroot=1\r\n");
        QCOMPARE(fixture.operations().codes(Trio::NoDial),
                 (QStringList{u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s, u"F"_s}));
    }

    void aNodeWithoutStoredChoicesShowsNoneUntilPicked()
    {
        Fixture fixture;
        const auto before = fixture.stamp();
        // Node 12 belongs to root 1 and uses that root's code list. Nothing is stored for it.
        fixture.operations().selectNode(u"12"_s, 0, false);
        QCOMPARE(fixture.current(Trio::Key, 0), -1);
        QCOMPARE(fixture.placeholder(Trio::Key, 0), u"Nothing chosen"_s);
        QVERIFY(!fixture.visible(Trio::Key, 1));
        QVERIFY(!fixture.visible(Trio::Key, 2));
        // A default shown on opening must not be saved, or merely looking through the menus would
        // give each node an operation.
        QCOMPARE(fixture.stamp(), before);
        QCOMPARE(fixture.storedChoices(u"FileName"_s, u"12"_s),
                 (QStringList{QString(), QString(), QString()}));

        // The pick brings the defaults of the lists below it along, in the same step.
        fixture.operations().select(Trio::Key, 0, 0);
        QCOMPARE(fixture.placeholder(Trio::Key, 0), QString());
        // Transfer, then "Transfer" and Ext 1..3, then the third list of E1%.
        QCOMPARE(fixture.captions(Trio::Key, 1),
                 (QStringList{u"Transfer"_s, u"Ext1"_s, u"Ext2"_s, u"Ext3"_s}));
        // The second choice is at position 0. There is no entry E10 for it, so the third list
        // comes from E1%, the entry for positions without one of their own.
        QCOMPARE(fixture.captions(Trio::Key, 2), (QStringList{u"Ring all"_s, u"Ring in turn"_s}));
        QCOMPARE(fixture.storedChoices(u"FileName"_s, u"12"_s),
                 (QStringList{u"E"_s, u"0"_s, u"0"_s}));
        QCOMPARE(fixture.operations().tag(Trio::Key), u"E"_s);
        // The cache has to follow the file at once, as it holds the choices that the model reports
        // for the node on show.
        QCOMPARE(choices(fixture.operations().cache(Trio::Key)),
                 (QStringList{u"E"_s, u"0"_s, u"0"_s}));
        // Only node 1 has an entry in [Tips], and its tip must not stand for node 12.
        QCOMPARE(fixture.operations().tips(), QString());
    }

    void choosingTheLastSeriesOptionStoresItsPosition()
    {
        Fixture fixture;
        fixture.operations().selectNode(u"12"_s, 0, false);
        fixture.operations().select(Trio::Key, 0, 0);
        // The list is Transfer, Ext1, Ext2, Ext3, so position 3 is Ext3. What is stored is the
        // position in the list, which equals the extension here only because one plain option
        // precedes the series.
        fixture.operations().select(Trio::Key, 1, 3);
        QCOMPARE(fixture.stored(u"FileName"_s, u"12_c1"_s), u"3"_s);
        // Its own third list, starting again at the first option.
        QCOMPARE(fixture.captions(Trio::Key, 2), (QStringList{u"At once"_s, u"After goodbye"_s}));
        QCOMPARE(fixture.stored(u"FileName"_s, u"12_c2"_s), u"0"_s);
        // A pick in the last list has nothing below it to reset and changes its own value only.
        fixture.operations().select(Trio::Key, 2, 1);
        QCOMPARE(fixture.stored(u"FileName"_s, u"12_c2"_s), u"1"_s);
    }

    void percentHidesTheThirdList()
    {
        Fixture fixture;
        fixture.operations().selectNode(u"12"_s, 0, false);
        fixture.operations().select(Trio::Key, 0, 0);
        // At position 0 the third list is on show, so its absence after the next pick is due to
        // that pick.
        QVERIFY(fixture.visible(Trio::Key, 2));
        // E11 is "%" although E1% holds a list.
        fixture.operations().select(Trio::Key, 1, 1);
        QVERIFY(!fixture.visible(Trio::Key, 2));
        // The third choice, stored as 0 by the first pick, is emptied with the list; a leftover
        // position would belong to a list that no longer exists.
        QCOMPARE(fixture.storedChoices(u"FileName"_s, u"12"_s),
                 (QStringList{u"E"_s, u"1"_s, QString()}));
    }

    void storedChoicesAreRestoredWithoutWriting()
    {
        Fixture fixture;
        // E, 3, 1 stands for Transfer, Ext3 and the second option of E13. Each list can be filled
        // only when the choice above it is restored, so the three are restored from left to right.
        fixture.store(u"FileName"_s, u"12_c0"_s, u"E"_s);
        fixture.store(u"FileName"_s, u"12_c1"_s, u"3"_s);
        fixture.store(u"FileName"_s, u"12_c2"_s, u"1"_s);
        const auto before = fixture.stamp();
        fixture.operations().selectNode(u"12"_s, 0, false);
        QCOMPARE(fixture.current(Trio::Key, 0), 0);
        QCOMPARE(fixture.current(Trio::Key, 1), 3);
        QCOMPARE(fixture.current(Trio::Key, 2), 1);
        QCOMPARE(fixture.stamp(), before);
    }

    void aChangedFirstChoiceResetsAndStoresTheOthers()
    {
        Fixture fixture;
        fixture.store(u"FileName"_s, u"12_c0"_s, u"E"_s);
        fixture.store(u"FileName"_s, u"12_c1"_s, u"3"_s);
        fixture.store(u"FileName"_s, u"12_c2"_s, u"1"_s);
        fixture.operations().selectNode(u"12"_s, 0, false);
        // The old positions 3 and 1 would fit the new lists of ten and nine options. They are
        // reset all the same, since they were chosen for operation E and would mean something else
        // under N.
        fixture.operations().select(Trio::Key, 0, 1);
        // N: second list 0..9 of series 4115, third list 1..9 of 4118, both at their first.
        QCOMPARE(fixture.captions(Trio::Key, 1).size(), 10);
        QCOMPARE(fixture.captions(Trio::Key, 2).size(), 9);
        QCOMPARE(fixture.current(Trio::Key, 1), 0);
        QCOMPARE(fixture.current(Trio::Key, 2), 0);
        QCOMPARE(fixture.storedChoices(u"FileName"_s, u"12"_s),
                 (QStringList{u"N"_s, u"0"_s, u"0"_s}));
    }

    void aSecondListFoundByPosition()
    {
        Fixture fixture;
        fixture.operations().selectNode(u"12"_s, 0, false);
        // Q has no Q1; its position 2 finds Q_2, which has no third list.
        fixture.operations().select(Trio::Key, 0, 2);
        QCOMPARE(fixture.captions(Trio::Key, 1), (QStringList{u"At once"_s, u"After goodbye"_s}));
        QVERIFY(!fixture.visible(Trio::Key, 2));
        QCOMPARE(fixture.storedChoices(u"FileName"_s, u"12"_s),
                 (QStringList{u"Q"_s, u"0"_s, QString()}));
        // X has no second list at all: both dependent choices are emptied.
        fixture.operations().select(Trio::Key, 0, 3);
        QVERIFY(!fixture.visible(Trio::Key, 1));
        QVERIFY(!fixture.visible(Trio::Key, 2));
        QCOMPARE(fixture.storedChoices(u"FileName"_s, u"12"_s),
                 (QStringList{u"X"_s, QString(), QString()}));
    }

    void visitingANodeWritesNothing_data()
    {
        QTest::addColumn<QString>("nodeKey");
        QTest::addColumn<int>("rootClass");
        QTest::addColumn<bool>("noDialOn");
        // A complete row makes its choices through the model before the visits are watched; the
        // others leave unset what the row's name says is not stored.
        QTest::addColumn<bool>("complete");

        QTest::newRow("class 0 with three lists") << u"12"_s << 0 << false << true;
        QTest::newRow("class 0, nothing stored") << u"12"_s << 0 << false << false;
        QTest::newRow("class 0 with no-dial handling, nothing else stored")
            << u"12"_s << 0 << true << false;
        QTest::newRow("class 0 with no-dial handling") << u"12"_s << 0 << true << true;
        QTest::newRow("class 3 by positions") << u"K"_s << 3 << false << true;
        QTest::newRow("class 3, nothing stored") << u"K"_s << 3 << false << false;
        // The class belongs to the root, not to the node: S1 is a child and is passed the class of
        // S.
        QTest::newRow("class 2 child by positions") << u"S1"_s << 2 << false << true;
        QTest::newRow("class 4 without no-dial offer") << u"Z"_s << 4 << false << false;
    }

    // Looking at a node, again and again and after another one, never writes.
    void visitingANodeWritesNothing()
    {
        QFETCH(QString, nodeKey);
        QFETCH(int, rootClass);
        QFETCH(bool, noDialOn);
        QFETCH(bool, complete);

        Fixture fixture;
        // The no-dial switch is offered beside N, so the operation has to be stored along with it.
        if (noDialOn) {
            fixture.store(u"FileName"_s, nodeKey + u"_c0"_s, u"N"_s);
            fixture.store(u"FileName"_s, nodeKey + u"_NoDial"_s, u"1"_s);
        }
        if (complete) {
            // A pick stores the choices with their defaults, as the user makes them.
            fixture.operations().selectNode(nodeKey, rootClass, nodeKey.size() == 1);
            // A node with nothing stored needs a pick in the first list. In the no-dial row N is
            // already current, and picking it again would do nothing, so the second list is
            // changed instead.
            if (fixture.current(Trio::Key, 0) < 0)
                fixture.operations().select(Trio::Key, 0, 0);
            else
                fixture.operations().select(Trio::Key, 1, 1);
            // Guards the preparation: without a stored second choice the row would not test a
            // complete node.
            QVERIFY(!fixture.storedChoices(u"FileName"_s, nodeKey).at(1).isEmpty());
            // Stored only because the switch was set above; position 1 is code B, whose second
            // list comes along with its default.
            if (noDialOn)
                fixture.operations().select(Trio::NoDial, 0, 1);
            // Leaves the node, so that the first visit below has to load it from the file again.
            fixture.operations().selectNode(u"1"_s, 0, true);
        }
        // Recorded after the preparation, so that the picks made there do not count as changes.
        const QStringList keyChoices = fixture.storedChoices(u"FileName"_s, nodeKey);
        const QStringList noDialChoices = fixture.storedChoices(u"NoDial"_s, nodeKey);
        const auto before = fixture.stamp();
        // Going to node 1 in between makes each visit a full load instead of a repeated selection
        // of the same node. The last visit stays on the node, because the cache compared below
        // belongs to the node on show.
        for (int visit = 0; visit < 2; ++visit) {
            fixture.operations().selectNode(nodeKey, rootClass, nodeKey.size() == 1);
            fixture.operations().selectNode(u"1"_s, 0, true);
        }
        fixture.operations().selectNode(nodeKey, rootClass, nodeKey.size() == 1);
        QCOMPARE(fixture.stamp(), before);
        QCOMPARE(fixture.storedChoices(u"FileName"_s, nodeKey), keyChoices);
        // Equal stamps alone would miss a model that shows defaults it has not saved. The cache
        // must hold the stored choices, including the empty ones.
        QCOMPARE(choices(fixture.operations().cache(Trio::Key)), keyChoices);
        if (noDialOn)
            QCOMPARE(choices(fixture.operations().cache(Trio::NoDial)), noDialChoices);
        if (complete)
            QVERIFY(fixture.current(Trio::Key, 0) >= 0);
    }

    // A switch stored as on beside a choice that does not allow it stays as it is when looked
    // at; the user sees it ticked and can switch it off.
    void aStoredSwitchBesideAChoiceThatDoesNotAllowItIsShownAsItIs()
    {
        Fixture fixture;
        // E is not an operation that offers the switch, so this pair cannot be made by picking; it
        // stands for a library written in another way.
        fixture.store(u"FileName"_s, u"12_c0"_s, u"E"_s);
        fixture.store(u"FileName"_s, u"12_NoDial"_s, u"1"_s);
        const auto before = fixture.stamp();
        fixture.operations().selectNode(u"12"_s, 0, false);
        QCOMPARE(fixture.stamp(), before);
        // The check box is shown although E does not offer it. Hidden, the user would have no
        // means of finding or clearing the stored switch.
        QVERIFY(fixture.operations().isNoDialCheckVisible());
        QVERIFY(fixture.operations().isNoDialTicked());
        // Unticking is an act of the user and is written at once, as 0 and not by removing the
        // key.
        fixture.operations().setNoDialTicked(false);
        QCOMPARE(fixture.stored(u"FileName"_s, u"12_NoDial"_s), u"0"_s);
    }

    void aChoiceOtherThanNMHGSwitchesNoDialOff()
    {
        Fixture fixture;
        fixture.store(u"FileName"_s, u"12_c0"_s, u"N"_s);
        fixture.store(u"FileName"_s, u"12_NoDial"_s, u"1"_s);
        fixture.store(u"NoDial"_s, u"12"_s, u"Busy.mp3"_s);
        fixture.store(u"NoDial"_s, u"12_c0"_s, u"B"_s);
        fixture.store(u"NoDial"_s, u"12_c1"_s, u"1"_s);
        fixture.store(u"NoDial"_s, u"12_c2"_s, u"4"_s);

        // Connected before the node is selected, since the signal is sent while selectNode runs.
        QSignalSpy pages(&fixture.operations(), &KeyOperations::noDialPageLoaded);
        fixture.operations().selectNode(u"12"_s, 0, false);
        QCOMPARE(pages.size(), 1);
        // The signal carries the no-dial prompt stored for the node itself, which is the key
        // without a suffix.
        QCOMPARE(pages.first().first().toString(), u"Busy.mp3"_s);
        QVERIFY(fixture.operations().isNoDialCheckVisible());
        QVERIFY(fixture.operations().isNoDialTicked());
        QVERIFY(fixture.operations().isTabStripEnabled());
        // B is at position 1 of A,B. Its list B1 has two options, and position 1 there leads to
        // B11, a series of ten, in which the stored 4 is valid.
        QCOMPARE(fixture.current(Trio::NoDial, 0), 1);
        QCOMPARE(fixture.current(Trio::NoDial, 1), 1);
        QCOMPARE(fixture.current(Trio::NoDial, 2), 4);

        // Position 0 is E, which does not offer no-dial handling. The check box, the tick and the
        // tabs all have to follow in this one step.
        fixture.operations().select(Trio::Key, 0, 0);
        QVERIFY(!fixture.operations().isNoDialCheckVisible());
        QVERIFY(!fixture.operations().isNoDialTicked());
        QVERIFY(!fixture.operations().isTabStripEnabled());
        QCOMPARE(fixture.stored(u"FileName"_s, u"12_NoDial"_s), u"0"_s);
        // Only the switch is written. The prompt and its choices stay in the file, so changing the
        // operation by mistake does not cost the user the no-dial settings.
        QCOMPARE(fixture.stored(u"NoDial"_s, u"12"_s), u"Busy.mp3"_s);
        QCOMPARE(fixture.storedChoices(u"NoDial"_s, u"12"_s),
                 (QStringList{u"B"_s, u"1"_s, u"4"_s}));

        // Back to N: the switch is offered again, unticked; ticking shows the kept choices.
        fixture.operations().select(Trio::Key, 0, 1);
        QVERIFY(fixture.operations().isNoDialCheckVisible());
        QVERIFY(!fixture.operations().isNoDialTicked());
        // Ticking loads the page again, which gives the second signal and brings B, 1 and 4 back
        // from the file.
        fixture.operations().setNoDialTicked(true);
        QCOMPARE(fixture.stored(u"FileName"_s, u"12_NoDial"_s), u"1"_s);
        QVERIFY(fixture.operations().isTabStripEnabled());
        QCOMPARE(pages.size(), 2);
        QCOMPARE(fixture.current(Trio::NoDial, 0), 1);
        QCOMPARE(fixture.current(Trio::NoDial, 2), 4);
    }

    void noDialChoicesAreStoredOnlyWhileSwitchedOn()
    {
        Fixture fixture;
        fixture.store(u"FileName"_s, u"12_c0"_s, u"N"_s);
        fixture.operations().selectNode(u"12"_s, 0, false);
        QVERIFY(fixture.operations().isNoDialCheckVisible());
        QVERIFY(!fixture.operations().isTabStripEnabled());
        const auto before = fixture.stamp();
        // The list can be operated while the switch is off, but the pick stays out of the file.
        fixture.operations().select(Trio::NoDial, 0, 1);
        QCOMPARE(fixture.stamp(), before);

        // The page is loaded from the file, where nothing is stored, so the unsaved pick of B is
        // dropped and the first code, A, is taken. A has no entry A1 and hence no second or third
        // choice.
        fixture.operations().setNoDialTicked(true);
        // Ticking loads the page: the first no-dial option is chosen and stored with its lists.
        QCOMPARE(fixture.storedChoices(u"NoDial"_s, u"12"_s),
                 (QStringList{u"A"_s, QString(), QString()}));
        fixture.operations().select(Trio::NoDial, 0, 1);
        QCOMPARE(fixture.captions(Trio::NoDial, 1),
                 (QStringList{u"At once"_s, u"After goodbye"_s}));
        // Up to here the third list was hidden: at position 0 there is neither B10 nor B1%.
        // Position 1 finds B11.
        fixture.operations().select(Trio::NoDial, 1, 1);
        // B11 is a 4114 series, 0 to 9 in a third no-dial list.
        QCOMPARE(fixture.captions(Trio::NoDial, 2).size(), 10);
        QCOMPARE(fixture.storedChoices(u"NoDial"_s, u"12"_s),
                 (QStringList{u"B"_s, u"1"_s, u"0"_s}));
        // Looking at the key-operation lists stored nothing of theirs.
        QCOMPARE(fixture.storedChoices(u"FileName"_s, u"12"_s),
                 (QStringList{u"N"_s, QString(), QString()}));
    }

    void eachNodeGetsItsOwnNoDialLists()
    {
        Fixture fixture;
        // Both nodes get the same operation, switch and first no-dial choice; only the second
        // choice differs. A model that rebuilt its lists just when the first choice changes would
        // fail on this pair.
        for (const QString& node : {u"11"_s, u"12"_s}) {
            fixture.store(u"FileName"_s, node + u"_c0"_s, u"N"_s);
            fixture.store(u"FileName"_s, node + u"_NoDial"_s, u"1"_s);
            fixture.store(u"NoDial"_s, node + u"_c0"_s, u"B"_s);
        }
        fixture.store(u"NoDial"_s, u"11_c1"_s, u"1"_s);
        fixture.store(u"NoDial"_s, u"12_c1"_s, u"0"_s);
        fixture.operations().selectNode(u"11"_s, 0, false);
        QCOMPARE(fixture.current(Trio::NoDial, 1), 1);
        QVERIFY(fixture.visible(Trio::NoDial, 2));
        // Same first choice on the next node: its own second choice, and no third list.
        fixture.operations().selectNode(u"12"_s, 0, false);
        // B is current again, but position 0 has no third list, so the one shown for node 11 has
        // to go.
        QCOMPARE(fixture.current(Trio::NoDial, 0), 1);
        QCOMPARE(fixture.current(Trio::NoDial, 1), 0);
        QVERIFY(!fixture.visible(Trio::NoDial, 2));
    }

    void noDialOffer_data()
    {
        QTest::addColumn<QString>("nodeKey");
        QTest::addColumn<int>("rootClass");
        QTest::addColumn<bool>("offered");

        // The offer depends on two things: the root must have its noDial entry, and the node's key
        // may have at most three characters.
        QTest::newRow("root of a root that offers it") << u"1"_s << 0 << true;
        QTest::newRow("three characters") << u"123"_s << 0 << true;
        QTest::newRow("four characters") << u"1234"_s << 0 << false;
        QTest::newRow("root without noDial") << u"Z"_s << 4 << false;
    }

    void noDialOffer()
    {
        QFETCH(QString, nodeKey);
        QFETCH(int, rootClass);
        QFETCH(bool, offered);

        Fixture fixture;
        // N and a switched-on value are stored in each row, so that the offer is decided by the
        // node and its root alone.
        fixture.store(u"FileName"_s, nodeKey + u"_c0"_s, u"N"_s);
        fixture.store(u"FileName"_s, nodeKey + u"_NoDial"_s, u"1"_s);
        fixture.operations().selectNode(nodeKey, rootClass, nodeKey.size() == 1);
        QCOMPARE(fixture.operations().tag(Trio::Key), u"N"_s);
        // Where the switch is not offered, the check box, tick and tabs are all off even though
        // the file says 1.
        QCOMPARE(fixture.operations().isNoDialCheckVisible(), offered);
        QCOMPARE(fixture.operations().isNoDialTicked(), offered);
        QCOMPARE(fixture.operations().isTabStripEnabled(), offered);
        // Where it is not offered, the stored switch is left alone.
        QCOMPARE(fixture.stored(u"FileName"_s, nodeKey + u"_NoDial"_s), u"1"_s);
    }

    void aTickFromTheNodeBeforeIsNotCarriedOver()
    {
        Fixture fixture;
        fixture.store(u"FileName"_s, u"12_c0"_s, u"N"_s);
        fixture.store(u"FileName"_s, u"12_NoDial"_s, u"1"_s);
        // Node 1234 is too long a key for the offer and has an operation that does not allow it.
        // The tick has to be cleared for display, and that clearing must not reach the file of
        // either node.
        fixture.store(u"FileName"_s, u"1234_c0"_s, u"E"_s);
        fixture.store(u"FileName"_s, u"1234_NoDial"_s, u"1"_s);
        fixture.operations().selectNode(u"12"_s, 0, false);
        QVERIFY(fixture.operations().isNoDialTicked());
        fixture.operations().selectNode(u"1234"_s, 0, false);
        QVERIFY(!fixture.operations().isNoDialTicked());
        QCOMPARE(fixture.stored(u"FileName"_s, u"1234_NoDial"_s), u"1"_s);
        QCOMPARE(fixture.stored(u"FileName"_s, u"12_NoDial"_s), u"1"_s);
    }

    void classThreeStoresPositions()
    {
        Fixture fixture;
        // Under class 3 the first choice is stored as a position, here 2, and not as a code letter
        // as under class 0.
        fixture.store(u"FileName"_s, u"K_c0"_s, u"2"_s);
        fixture.operations().selectNode(u"K"_s, 3, true);
        QCOMPARE(fixture.captions(Trio::Key, 0),
                 (QStringList{u"Length"_s, u"1"_s, u"2"_s, u"3"_s}));
        // The options share one entry, so the code K_S is repeated for each of the four. The code
        // alone cannot tell them apart; only the position can.
        QCOMPARE(fixture.operations().codes(Trio::Key), QStringList(4, u"K_S"_s));
        QCOMPARE(fixture.current(Trio::Key, 0), 2);
        QCOMPARE(fixture.operations().tag(Trio::Key), u"K_S"_s);
        QVERIFY(!fixture.operations().isNoDialCheckVisible());
        // The default of the second list is applied by a pick and not by loading, so with nothing
        // stored the list stays without a choice.
        QCOMPARE(fixture.current(Trio::Key, 1), -1);
        QCOMPARE(fixture.storedChoices(u"FileName"_s, u"K"_s),
                 (QStringList{u"2"_s, QString(), QString()}));
        // A pick starts the second list at its second option under class 3.
        fixture.operations().select(Trio::Key, 0, 3);
        QCOMPARE(fixture.current(Trio::Key, 1), 1);
        QCOMPARE(fixture.stored(u"FileName"_s, u"K_c0"_s), u"3"_s);
        QCOMPARE(fixture.stored(u"FileName"_s, u"K_c1"_s), u"1"_s);
    }

    void classThreeDefaultOnAOneOptionList()
    {
        Fixture fixture;
        fixture.operations().selectNode(u"T"_s, 3, true);
        // Position 0 finds T_S_0, a list with a single option. The class 3 default of 1 would lie
        // past its end, so 0 is chosen and stored.
        fixture.operations().select(Trio::Key, 0, 0);
        QCOMPARE(fixture.captions(Trio::Key, 1), QStringList{u"Priority"_s});
        QCOMPARE(fixture.current(Trio::Key, 1), 0);
        QCOMPARE(fixture.storedChoices(u"FileName"_s, u"T"_s),
                 (QStringList{u"0"_s, u"0"_s, QString()}));
        // T_S_1 has two options and the usual default of 1 fits again.
        fixture.operations().select(Trio::Key, 0, 1);
        QCOMPARE(fixture.current(Trio::Key, 1), 1);
        QCOMPARE(fixture.storedChoices(u"FileName"_s, u"T"_s),
                 (QStringList{u"1"_s, u"1"_s, QString()}));
    }

    void classTwoRootIsDisabledItsChildrenLoad()
    {
        Fixture fixture;
        fixture.store(u"FileName"_s, u"S1_c0"_s, u"7"_s);
        // Gives the lists some content first, so that it can be seen whether selecting root S
        // changes them.
        fixture.operations().selectNode(u"12"_s, 0, false);
        const QStringList shown = fixture.captions(Trio::Key, 0);
        const auto before = fixture.stamp();
        // The false result says that nothing was loaded: the page is disabled and the captions of
        // node 12 stay behind it.
        QVERIFY(!fixture.operations().selectNode(u"S"_s, 2, true));
        QVERIFY(!fixture.operations().isBasePageEnabled());
        QVERIFY(!fixture.operations().isTabStripEnabled());
        QCOMPARE(fixture.captions(Trio::Key, 0), shown);
        QCOMPARE(fixture.stamp(), before);

        // The child of the same root must enable the page again; its list S1_S is the series 0 to
        // 9, where position 7 is valid.
        QVERIFY(fixture.operations().selectNode(u"S1"_s, 2, false));
        QVERIFY(fixture.operations().isBasePageEnabled());
        QCOMPARE(fixture.captions(Trio::Key, 0).size(), 10);
        QCOMPARE(fixture.current(Trio::Key, 0), 7);
        QCOMPARE(fixture.current(Trio::Key, 1), -1);
        QCOMPARE(fixture.stamp(), before);
        // Class 2 starts the second list at its first option.
        fixture.operations().select(Trio::Key, 0, 6);
        QCOMPARE(fixture.storedChoices(u"FileName"_s, u"S1"_s),
                 (QStringList{u"6"_s, u"0"_s, QString()}));
    }

    void aStoredFirstChoiceThatMatchesNoOption()
    {
        Fixture fixture;
        // Fills all three lists for node 12, so that remains of it would show when node 11 has no
        // valid operation.
        fixture.operations().selectNode(u"12"_s, 0, false);
        // W is not among E, N, Q and X. Without a known operation there is no list in which the
        // stored second choice 2 could be looked up.
        fixture.store(u"FileName"_s, u"11_c0"_s, u"W"_s);
        fixture.store(u"FileName"_s, u"11_c1"_s, u"2"_s);
        const auto before = fixture.stamp();
        fixture.operations().selectNode(u"11"_s, 0, false);
        QCOMPARE(fixture.current(Trio::Key, 0), -1);
        QCOMPARE(fixture.placeholder(Trio::Key, 0), u"Stored operation W: not offered"_s);
        // Nothing of the node before stays on show, and nothing is written.
        QVERIFY(!fixture.visible(Trio::Key, 1));
        QVERIFY(!fixture.visible(Trio::Key, 2));
        QCOMPARE(fixture.stamp(), before);
        // Choosing an option then stores it as usual.
        fixture.operations().select(Trio::Key, 0, 0);
        QCOMPARE(fixture.storedChoices(u"FileName"_s, u"11"_s),
                 (QStringList{u"E"_s, u"0"_s, u"0"_s}));
    }

    void aStoredPositionOutsideTheListIsShownAndKept_data()
    {
        // Two stored values go in. The rows then give the position expected in both lists, where
        // -1 stands for none, and the text of the placeholder.
        QTest::addColumn<QString>("storedFirst");
        QTest::addColumn<QString>("storedSecond");
        QTest::addColumn<int>("firstShown");
        QTest::addColumn<int>("secondShown");
        QTest::addColumn<QString>("placeholder");

        // K_S is "Length" and the series 4116 (1 to 3): a position past the end reads as that
        // series carried on.
        QTest::newRow("first beyond the list")
            << u"9"_s << u"1"_s << -1 << -1 << u"9: not in this list (largest 3)"_s;
        QTest::newRow("first one past the end")
            << u"4"_s << u"2"_s << -1 << -1 << u"4: not in this list (largest 3)"_s;
        // K_S has four options, so 3 is its last position; 2 is the last of the three in K_S1.
        // Both are accepted and no placeholder remains.
        QTest::newRow("first at the end") << u"3"_s << u"2"_s << 3 << 2 << QString();
        // K_S1 has three plain options.
        QTest::newRow("second beyond the list")
            << u"1"_s << u"5"_s << 1 << -1 << u"Stored value 5: not in this list"_s;
        QTest::newRow("second one past the end")
            << u"1"_s << u"3"_s << 1 << -1 << u"Stored value 3: not in this list"_s;
        QTest::newRow("negative second")
            << u"1"_s << u"-1"_s << 1 << -1 << u"Stored value -1: not in this list"_s;
    }

    void aStoredPositionOutsideTheListIsShownAndKept()
    {
        QFETCH(QString, storedFirst);
        QFETCH(QString, storedSecond);
        QFETCH(int, firstShown);
        QFETCH(int, secondShown);
        QFETCH(QString, placeholder);

        Fixture fixture;
        fixture.store(u"FileName"_s, u"K_c0"_s, storedFirst);
        fixture.store(u"FileName"_s, u"K_c1"_s, storedSecond);
        const auto before = fixture.stamp();
        fixture.operations().selectNode(u"K"_s, 3, true);
        // Checked before the lists, since a position that fits nothing must not be replaced by a
        // default or by the nearest valid one.
        QCOMPARE(fixture.stamp(), before);
        QCOMPARE(fixture.storedChoices(u"FileName"_s, u"K"_s),
                 (QStringList{storedFirst, storedSecond, QString()}));
        QCOMPARE(fixture.current(Trio::Key, 0), firstShown);
        // The second list can be found only through a valid first choice. In the first two rows it
        // is hidden and its position is not compared.
        QCOMPARE(fixture.visible(Trio::Key, 1), firstShown >= 0);
        if (firstShown >= 0)
            QCOMPARE(fixture.current(Trio::Key, 1), secondShown);
        // The message belongs to the list whose value does not fit: the first one if it has no
        // current option, otherwise the second.
        QCOMPARE(fixture.placeholder(Trio::Key, firstShown < 0 ? 0 : 1), placeholder);
    }

    void aStoredPositionNotInPlainFormIsShownAndKept_data()
    {
        QTest::addColumn<QString>("nodeKey");
        QTest::addColumn<int>("rootClass");
        QTest::addColumn<QString>("storedFirst");
        QTest::addColumn<QString>("storedSecond");
        QTest::addColumn<int>("firstShown");
        QTest::addColumn<int>("secondShown");

        // K_S is "Length" and the series 1 to 3; K_S1 has three plain options.
        QTest::newRow("first with a leading zero") << u"K"_s << 3 << u"03"_s << u"1"_s << 3 << 1;
        QTest::newRow("first with a fraction") << u"K"_s << 3 << u"2.5"_s << u"1"_s << 2 << 1;
        QTest::newRow("second with a leading zero") << u"K"_s << 3 << u"1"_s << u"02"_s << 1 << 2;
        QTest::newRow("second with a fraction") << u"K"_s << 3 << u"1"_s << u"0.5"_s << 1 << 0;
        QTest::newRow("both not plain") << u"K"_s << 3 << u"003"_s << u"1.0"_s << 3 << 1;
        // S1_S is the series 0 to 9 under a class-2 root.
        QTest::newRow("class 2 child, leading zero")
            << u"S1"_s << 2 << u"07"_s << u"01"_s << 7 << 1;
    }

    // A position stored in another form than the editor's own is shown where it reads, and
    // looking at it writes nothing: not even the same position in plain form.
    void aStoredPositionNotInPlainFormIsShownAndKept()
    {
        QFETCH(QString, nodeKey);
        QFETCH(int, rootClass);
        QFETCH(QString, storedFirst);
        QFETCH(QString, storedSecond);
        QFETCH(int, firstShown);
        QFETCH(int, secondShown);

        Fixture fixture;
        fixture.store(u"FileName"_s, nodeKey + u"_c0"_s, storedFirst);
        fixture.store(u"FileName"_s, nodeKey + u"_c1"_s, storedSecond);
        // The text of the file is compared here, because replacing 03 by 3 would keep the position
        // and still change what is stored.
        const QByteArray before = fixture.bytes();
        // The second round would catch a value that is rewritten on leaving the node or on coming
        // back to it.
        for (int visit = 0; visit < 2; ++visit) {
            fixture.operations().selectNode(nodeKey, rootClass, nodeKey.size() == 1);
            QCOMPARE(fixture.current(Trio::Key, 0), firstShown);
            QCOMPARE(fixture.current(Trio::Key, 1), secondShown);
            fixture.operations().selectNode(u"1"_s, 0, true);
        }
        QCOMPARE(fixture.bytes(), before);
        QCOMPARE(fixture.storedChoices(u"FileName"_s, nodeKey),
                 (QStringList{storedFirst, storedSecond, QString()}));
    }

    // The extension a caller would reach, above the largest the system page allows: shown with
    // its number and kept, until the user picks another.
    void anExtensionAboveTheLargestIsShownAsItIs()
    {
        Fixture fixture;
        fixture.store(u"FileName"_s, u"12_c0"_s, u"E"_s);
        // With a limit of 3, the list Transfer, Ext1, Ext2, Ext3 ends at position 3. Position 7
        // carried on along the series is extension 7, which the placeholder shows with its
        // caption.
        fixture.store(u"FileName"_s, u"12_c1"_s, u"7"_s);
        fixture.store(u"FileName"_s, u"12_c2"_s, u"1"_s);
        const auto before = fixture.stamp();
        fixture.operations().selectNode(u"12"_s, 0, false);
        QCOMPARE(fixture.stamp(), before);
        QCOMPARE(fixture.current(Trio::Key, 1), -1);
        QCOMPARE(fixture.placeholder(Trio::Key, 1), u"Ext7: not in this list (largest 3)"_s);
        // A third choice of 1 is stored, but without a current second choice there is no list to
        // show it in.
        QVERIFY(!fixture.visible(Trio::Key, 2));
        // The pick of Ext2 replaces the 7. There is no entry E12, so the third list comes from E1%
        // and starts at 0.
        fixture.operations().select(Trio::Key, 1, 2);
        QCOMPARE(fixture.storedChoices(u"FileName"_s, u"12"_s),
                 (QStringList{u"E"_s, u"2"_s, u"0"_s}));
    }

    void aStoredThirdPositionPastTheEndIsKept_data()
    {
        QTest::addColumn<QString>("storedThird");
        QTest::addColumn<int>("shown");
        // E13 offers two options.
        QTest::newRow("at the end") << u"1"_s << 1;
        QTest::newRow("one past the end") << u"2"_s << -1;
    }

    void aStoredThirdPositionPastTheEndIsKept()
    {
        QFETCH(QString, storedThird);
        QFETCH(int, shown);
        Fixture fixture;
        fixture.store(u"FileName"_s, u"12_c0"_s, u"E"_s);
        fixture.store(u"FileName"_s, u"12_c1"_s, u"3"_s);
        fixture.store(u"FileName"_s, u"12_c2"_s, storedThird);
        fixture.operations().selectNode(u"12"_s, 0, false);
        QCOMPARE(fixture.current(Trio::Key, 2), shown);
        // The stored value is the same afterwards whether it could be shown or not.
        QCOMPARE(fixture.stored(u"FileName"_s, u"12_c2"_s), storedThird);
    }

    // The third choice belongs to the second one: a new second choice starts its third list at
    // the first option and stores 0, even where the stored third position would fit the list.
    void aChangedSecondChoiceStoresThirdChoiceZero()
    {
        Fixture fixture;
        fixture.store(u"FileName"_s, u"12_c0"_s, u"E"_s);
        fixture.store(u"FileName"_s, u"12_c1"_s, u"0"_s);
        fixture.store(u"FileName"_s, u"12_c2"_s, u"1"_s);
        fixture.operations().selectNode(u"12"_s, 0, false);
        // Position 0 leads to the two options of E1%, where the stored 1 is valid. Position 3 then
        // leads to E13, which has two options as well, so a kept 1 would go unnoticed without the
        // checks below.
        QCOMPARE(fixture.current(Trio::Key, 2), 1);
        fixture.operations().select(Trio::Key, 1, 3);
        QCOMPARE(fixture.captions(Trio::Key, 2), (QStringList{u"At once"_s, u"After goodbye"_s}));
        QCOMPARE(fixture.current(Trio::Key, 2), 0);
        QCOMPARE(fixture.storedChoices(u"FileName"_s, u"12"_s),
                 (QStringList{u"E"_s, u"3"_s, u"0"_s}));
    }

    void eachTrioNumbersSeriesByItsOwnColumns_data()
    {
        QTest::addColumn<Trio>("trio");
        QTest::addColumn<int>("secondCount");
        QTest::addColumn<int>("thirdCount");
        // C1 = 4114 (0..9 everywhere), then 4138: 1..9 in a second key list, the range before
        // in a second no-dial list. C1% = 4117 (no range in a third list: 0..0), then 4137:
        // 0..9 in a third key list, the range before in a third no-dial list.
        QTest::newRow("key operations") << Trio::Key << 10 + 9 << 1 + 10;
        QTest::newRow("no-dial handling") << Trio::NoDial << 10 + 10 << 1 + 1;
    }

    void eachTrioNumbersSeriesByItsOwnColumns()
    {
        QFETCH(Trio, trio);
        QFETCH(int, secondCount);
        QFETCH(int, thirdCount);
        // A library in which both trios offer code C with the same entries, so that differing
        // counts can come only from the trio. Node 12 has N and the switch stored, which makes its
        // no-dial page available.
        Fixture fixture("[ListView]\r\nroot=1\r\nclass1=0\r\nnoDial1=1\r\ncode1=N,C\r\n"
                        "codeNoDial=C\r\n"
                        "[Oper]\r\nC=4201\r\nN=4109\r\n"
                        "C1=%%%4114,%%%4138\r\nC1%=%%%4117,%%%4137\r\n"
                        "[FileName]\r\n12_c0=N\r\n12_NoDial=1\r\n");
        fixture.operations().selectNode(u"12"_s, 0, false);
        // C is second in the key list N,C but the only code in the no-dial list, hence position 1
        // or 0.
        fixture.operations().select(trio, 0, trio == Trio::Key ? 1 : 0);
        QCOMPARE(fixture.operations().tag(trio), u"C"_s);
        QCOMPARE(fixture.captions(trio, 1).size(), secondCount);
        // The second list stands at position 0, and with no entry C10 the third comes from C1%.
        // Its first series gives one option; the second adds ten for key operations and one for
        // no-dial handling.
        QCOMPARE(fixture.captions(trio, 2).size(), thirdCount);
    }

    void aRootWithoutCodesHidesTheOperationFrame()
    {
        Fixture fixture;
        fixture.operations().selectNode(u"12"_s, 0, false);
        QVERIFY(fixture.operations().isOperFrameVisible());
        const auto before = fixture.stamp();
        // Root P has class 0 but no codeP entry. The frame is hidden and the list emptied, so that
        // the codes of root 1 do not stay in it.
        fixture.operations().selectNode(u"P"_s, 0, true);
        QVERIFY(!fixture.operations().isOperFrameVisible());
        QVERIFY(fixture.captions(Trio::Key, 0).isEmpty());
        QCOMPARE(fixture.stamp(), before);
    }

    void selectingTheSamePositionRunsNothing()
    {
        Fixture fixture;
        fixture.store(u"FileName"_s, u"12_c0"_s, u"E"_s);
        fixture.store(u"FileName"_s, u"12_c1"_s, u"7"_s);
        fixture.operations().selectNode(u"12"_s, 0, false);
        // The stored 7 lies outside the list, so this pick is a real change and leaves the lists
        // at the positions 0 and 3.
        fixture.operations().select(Trio::Key, 1, 3);
        // Created after that pick, so that only signals from the repeated ones are counted.
        QSignalSpy changes(&fixture.operations(), &KeyOperations::listChanged);
        const auto before = fixture.stamp();
        // If picking E again were handled as a change, the second choice would fall back from 3 to
        // 0 and the user's extension would be lost.
        fixture.operations().select(Trio::Key, 0, 0);
        fixture.operations().select(Trio::Key, 1, 3);
        QCOMPARE(changes.size(), 0);
        QCOMPARE(fixture.stamp(), before);
    }
};

// Runs the tests with a QCoreApplication, so they need no display.
QTEST_GUILESS_MAIN(TestKeyOperations)
#include "tst_keyoperations.moc"
