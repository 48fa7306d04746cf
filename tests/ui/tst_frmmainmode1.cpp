/*
 * Drives the multi-segment window through its real child controls and checks what reaches the
 * settings file, the prompt folders, the player and the dialogs. A Fixture writes a small program
 * folder, empties the shared ProfileStore and only then opens the window, because the window loads
 * its state while it is constructed. Sound is replaced by RecordingPlayer, which logs calls and
 * reports an end of playback on demand, and dialogs are answered by a ScriptedDialogs object
 * renewed for each test. Answers have to be queued before the click that opens the dialog, since
 * the dialog runs inside that click. Results are then read back from the controls, from the stored
 * values or from digests of the files on disk.
 */
#include "audio/promptaudio.h"
#include "settings/profilestore.h"
#include "settings/programversion.h"
#include "support/audiofiles.h"
#include "support/programfolder.h"
#include "support/treedigest.h"
#include "support/ui/scripteddialogs.h"
#include "ui/frmmainmode1.h"
#include "ui/mnemonics.h"
#include "ui/promptplayer.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUndoStack>

using namespace Qt::Literals::StringLiterals;
using namespace ivr;
using ivr::test::ProgramData;
using ivr::test::ScriptedDialogs;
using ivr::test::TemporaryProgramFolder;
using ivr::test::treeDigest;

namespace {

// Records what the window asks of its player; a test ends playbacks with finish().
class RecordingPlayer : public PromptPlayer
{
public:
    using PromptPlayer::PromptPlayer;
    // The path is joined to the word so that one list shows both the order of calls and the file,
    // for example "open <folder>/ogm/src/a.mp3" followed by "play".
    void open(const QString& filePath) override { calls << u"open "_s + filePath; }
    void play() override { calls << u"play"_s; }
    void close() override { calls << u"close"_s; }
    // Tests look at the window straight after this returns, so they rely on the window handling
    // done() during the emit and not from a queued event.
    void finish(int notifyCode) { emit done(notifyCode); }

    // Grows from the moment the window is built. Tests clear it, or skip entries with mid(), to
    // look at the reaction to one step alone.
    QStringList calls;
};

// Builds the language file from which the window takes its captions. The texts are numbered to
// match the controls, so a test can compute the caption it expects instead of keeping a table.
QByteArray languageTexts()
{
    // The placeholders are filled by the code under test: with %3 as the characters that do not
    // fit and %1 as the whole value, text 3000 becomes "No place for 欢迎词 of 1,欢迎词.mp3".
    QByteArray texts = "[Public]\n2000=IVR Desk\n3000=No place for %3 of %1\n3004=Copy %1 as:\n"
                       "[frmMainMode1]\n1000=Multi-segment mode\n1052=Not saved:\n";
    // Segments 0 to 6 take the numbers 1001 to 1007.
    for (int s = 0; s < 7; ++s)
        texts += QByteArray::number(1001 + s) + "=Segment " + QByteArray::number(s) + "\n";
    // Ten captions serve thirty keys, because each of the three sections repeats them: key 23
    // shows "Key 3".
    for (int j = 0; j < 10; ++j)
        texts += QByteArray::number(1010 + j) + "=Key " + QByteArray::number(j) + "\n";
    for (int t = 0; t < 5; ++t)
        texts += QByteArray::number(1020 + t) + "=Type " + QByteArray::number(t) + "\n";
    texts += "1025=PBX model\n1026=Make\n1027=Enabled\n1028=Save\n1029=Settings saved.\n";
    // "Value 0" is the single entry a key of type 1 offers under model 2, while types 2 and 3 list
    // plain numbers.
    for (int v = 0; v < 5; ++v)
        texts += QByteArray::number(1030 + v) + "=Value " + QByteArray::number(v) + "\n";
    texts += "1050=Made.\n1051=Total size:\n";
    // Undo captions are put together from two texts: 1100 and 1111 give "Undo File of Segment 5".
    texts += "1100=Undo\n1101=Redo\n1110=Switch of %1\n1111=File of %1\n"
             "1112=Type of %1 in %2\n1113=Value of %1 in %2\n1114=Model\n1115=Save\n"
             "1116=Changed outside\n1120=Browse\n1121=Pick a file\n1122=Play %1\n"
             "1123=Cannot play %1\n1124=No sound device for %1\n";
    return texts;
}

// One multi-segment library "Ogm" in a program folder of its own, opened in the window.
class Fixture
{
public:
    // The lines are placed directly under [FileName], so they start with segment and key entries.
    // A test that needs another section opens it itself, as with "[PbxType]\njx=0\n" at the end.
    explicit Fixture(const QByteArray& libraryLines)
    {
        // num is the highest index and not the number of models: num=2 goes with p0 to p2, and the
        // model list is expected to hold three entries.
        m_folder.writeFile(u"config/config.ini"_s, "[PbxType]\nnum=2\np0=M0\np1=M1\np2=M2\n");
        m_folder.writeFile(u"config/english.lng"_s, languageTexts());
        // The sizes are chosen to be told apart in the total that Make reports: 2048, 100 and 300
        // bytes. The contents are repeated letters and not sound, which is enough because
        // RecordingPlayer does not open the files.
        m_folder.writeFile(u"tone/SFTONE.wav"_s, QByteArray(2048, 't'));
        m_folder.writeFile(u"ogm/src/a.mp3"_s, QByteArray(100, 'a'));
        m_folder.writeFile(u"ogm/src/d.mp3"_s, QByteArray(300, 'd'));
        m_folder.writeFile(u"Ogm/config.ini"_s, "[FileName]\n" + libraryLines);
        // The store is shared by the whole process, so it is emptied after the files are written
        // and before anything reads settings. Otherwise a test could depend on what an earlier one
        // left in it.
        ProfileStore::shared().clear();
        installation = m_folder.installation(u"Ogm"_s);
        window = std::make_unique<FrmMainMode1>(installation, &mainWindow, nullptr, player);
    }

    // Finds a control by object name. The result is null for an unknown name and most tests
    // dereference it at once, so the warning tells which name was wrong before the test crashes.
    template <typename T> T* control(const QString& name) const
    {
        T* found = window->findChild<T*>(name);
        if (!found)
            qWarning("no control %s", qPrintable(name));
        return found;
    }
    QCheckBox* check(int s) const { return control<QCheckBox>(u"chkOgmEnable_%1"_s.arg(s)); }
    QLabel* title(int s) const { return control<QLabel>(u"lbOgmTitle_%1"_s.arg(s)); }
    QLineEdit* path(int s) const { return control<QLineEdit>(u"txtOgmPath_%1"_s.arg(s)); }
    // Only segments 0 to 2 have a section with keys; asking for a higher number gives null.
    QGroupBox* section(int s) const { return control<QGroupBox>(u"frmOgmSection_%1"_s.arg(s)); }
    // Keys are numbered across the sections, ten to each: control 14 is key 4 of section 1, stored
    // as ogm1_4, and control 23 is stored as ogm2_3.
    QComboBox* keyType(int k) const { return control<QComboBox>(u"cbKeyType_%1"_s.arg(k)); }
    QComboBox* keyValue(int k) const { return control<QComboBox>(u"cbKeyVal_%1"_s.arg(k)); }
    QComboBox* model() const { return control<QComboBox>(u"cbPbxType"_s); }

    // Reads through a Settings object of its own, so the answer comes from the stored values and
    // not from the controls. The marker default keeps an absent key apart from one stored empty.
    QString stored(const QString& section, const QString& key) const
    {
        return Settings(installation).ReadLibraryValue(section, key, u"<missing>"_s);
    }
    QString folderPath(const QString& relativePath) const
    {
        return m_folder.filePath(relativePath);
    }

    // The order of these members matters. The player is created with mainWindow as its parent, so
    // mainWindow has to exist first; on destruction the window goes before mainWindow, which then
    // deletes the player as its child. The installation is assigned in the constructor body, after
    // the folder has its files.
    Installation installation;
    QWidget mainWindow;
    RecordingPlayer* player = new RecordingPlayer(&mainWindow);
    std::unique_ptr<FrmMainMode1> window;

private:
    TemporaryProgramFolder m_folder;
};

// What a user's pick from a list does: the selection moves and the list reports it.
void choose(QComboBox* list, int index)
{
    // Setting the index from code does not make Qt emit activated(), which is kept for the user's
    // own choice, so it is emitted by hand. It is also emitted when the index stays the same,
    // which is how a test picks the current model a second time.
    list->setCurrentIndex(index);
    emit list->activated(index);
}

QStringList entries(const QComboBox* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->itemText(i);
    return texts;
}

} // namespace

class TestFrmMainMode1 : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() and cleanup() around each test function and each data row, so message
    // counts start from zero and an unused answer cannot leak into the next test.
    void init() { m_dialogs = std::make_unique<ScriptedDialogs>(); }
    void cleanup() { m_dialogs.reset(); }

    void controlsAndCaptions();
    void loadShowsStoredConfiguration();
    void untickingSegmentOneCascades();
    void segmentFourHasNoSection();
    void valueListsFollowTheModel();
    void modelChangeResetsKeysNotSegments();
    void valueOutsideItsListShowsNoSelection();
    void saveStoresWhatIsShown();
    void saveReportsWhatTheFileCannotHold();
    void makeReportsSizeOrError();
    void makeAsksBeforeDeletingForeignFiles();
    void previewStartsAndStops();
    void previewOfMissingOrDisabledPromptDoesNothing();
    void playerNotifications_data();
    void playerNotifications();
    void pickingAPromptCopiesIt();
    void spokenAndConvertedPromptsAreUndoableEdits();
    void aPickedNameTheFileCannotHoldIsCopiedUnderAnother();
    void queryUnloadClosesThePlayer();
    void deliveredLibraryOpensSavesAndMakes();
    void editsAndSaveAreTakenBack();
    void aPromptThatCannotPlayIsReported();
    void keyListsOpenWideEnoughToReadTheirEntries_data();
    void keyListsOpenWideEnoughToReadTheirEntries();

private:
    std::unique_ptr<ScriptedDialogs> m_dialogs;
};

void TestFrmMainMode1::controlsAndCaptions()
{
    Fixture fixture("");
    // windowTitle() returns the "[*]" as written. Qt replaces it with the modified mark only when
    // the title is displayed.
    QCOMPARE(fixture.mainWindow.windowTitle(),
             u"IVR Desk(Ver:"_s + ivr::programVersion() + u") \\ Multi-segment mode[*]"_s);
    QCOMPARE(fixture.window->windowTitle(), u"Multi-segment mode"_s);
    for (int s = 0; s < 7; ++s) {
        QCOMPARE(fixture.title(s)->text(), u"Segment %1"_s.arg(s));
        QCOMPARE(fixture.check(s)->text(), u"Enabled"_s);
        QVERIFY(fixture.path(s));
    }
    for (int s = 0; s < 3; ++s)
        QCOMPARE(fixture.section(s)->title(), u"Segment %1"_s.arg(s));
    for (int k = 0; k < 30; ++k) {
        QCOMPARE(fixture.control<QLabel>(u"lbKey_%1"_s.arg(k))->text(), u"Key %1"_s.arg(k % 10));
        QCOMPARE(entries(fixture.keyType(k)),
                 QStringList({u"Type 0"_s, u"Type 1"_s, u"Type 2"_s, u"Type 3"_s, u"Type 4"_s}));
        QVERIFY(fixture.keyValue(k));
    }
    // The button captions may carry a keyboard mnemonic, which is removed before comparing so that
    // the test does not depend on the letter chosen.
    QCOMPARE(withoutMnemonic(fixture.control<QPushButton>(u"cmdSave"_s)->text()), u"Save"_s);
    QCOMPARE(withoutMnemonic(fixture.control<QPushButton>(u"cmdMake"_s)->text()), u"Make"_s);
    QCOMPARE(entries(fixture.model()), QStringList({u"M0"_s, u"M1"_s, u"M2"_s}));
    // The library stores no jx here, and the window then shows the model with index 2.
    QCOMPARE(fixture.model()->currentIndex(), 2);
}

void TestFrmMainMode1::loadShowsStoredConfiguration()
{
    // Values are pairs: ogm1_4=3,5 means type 3 and value index 5 for key 4 of section 1. jx=0
    // matters, since under model 2 type 3 offers only two values and index 5 would lie outside the
    // list.
    Fixture fixture("ogm1=0,b.mp3\nogm2=1,c.mp3\nogm3=1,intro.mp3\nogm1_4=3,5\n"
                    "[PbxType]\njx=0\n");
    QCOMPARE(fixture.model()->currentIndex(), 0);
    QVERIFY(fixture.check(3)->isChecked());
    QCOMPARE(fixture.path(3)->text(), u"intro.mp3"_s);
    QCOMPARE(fixture.keyType(14)->currentIndex(), 3);
    QCOMPARE(fixture.keyValue(14)->currentIndex(), 5);
    // Value lists count from 1 while the stored index counts from 0, so index 5 reads "6".
    QCOMPARE(fixture.keyValue(14)->currentText(), u"6"_s);
    // Segment 1 unticked, segment 2 ticked: 2 stays ticked with its box disabled.
    QVERIFY(!fixture.check(1)->isChecked());
    QVERIFY(fixture.check(2)->isChecked());
    QVERIFY(!fixture.check(2)->isEnabled());
    // Loading shows what the file says: section 2 stays usable although segment 1 is off.
    // Unticking segment 1 by hand behaves differently, as untickingSegmentOneCascades() shows.
    QVERIFY(fixture.section(2)->isEnabled());
    QVERIFY(!fixture.section(1)->isEnabled());
}

// Segment 2 depends on segment 1. Unticking 1 also unticks 2 and disables its controls, while
// ticking 1 again only gives back the box of segment 2 and leaves it unticked.
void TestFrmMainMode1::untickingSegmentOneCascades()
{
    Fixture fixture("ogm1=1,b.mp3\nogm2=1,c.mp3\n");
    fixture.window->show();
    QVERIFY(fixture.check(2)->isChecked());
    fixture.check(1)->click();
    QVERIFY(!fixture.title(1)->isEnabled());
    QVERIFY(!fixture.path(1)->isEnabled());
    QVERIFY(!fixture.section(1)->isEnabled());
    QVERIFY(!fixture.check(2)->isChecked());
    QVERIFY(!fixture.check(2)->isEnabled());
    QVERIFY(!fixture.title(2)->isEnabled());
    QVERIFY(!fixture.section(2)->isEnabled());
    // The cascade changes the switch and not the file name, so the user can tick segment 2 again
    // without picking its prompt anew.
    QCOMPARE(fixture.path(2)->text(), u"c.mp3"_s);

    fixture.check(1)->click();
    QVERIFY(fixture.section(1)->isEnabled());
    QVERIFY(fixture.check(2)->isEnabled());
    QVERIFY(!fixture.check(2)->isChecked());
    QVERIFY(!fixture.path(2)->isEnabled());
}

// Segments above 2 have a title and a file but no keys. Ticking segment 4 must therefore enable
// those two controls and leave the key sections as they were.
void TestFrmMainMode1::segmentFourHasNoSection()
{
    // The name after the comma is empty, yet section 0 is enabled: the tick decides that and not
    // the file.
    Fixture fixture("ogm0=1,\n");
    fixture.window->show();
    QVERIFY(!fixture.path(4)->isEnabled());
    fixture.check(4)->click();
    QVERIFY(fixture.title(4)->isEnabled());
    QVERIFY(fixture.path(4)->isEnabled());
    QVERIFY(fixture.section(0)->isEnabled());
    QVERIFY(!fixture.section(1)->isEnabled());
    QVERIFY(!fixture.section(2)->isEnabled());
}

void TestFrmMainMode1::valueListsFollowTheModel()
{
    Fixture fixture("");
    // isVisible() is false for any child of a window that is not shown, so the visibility checks
    // below mean something only after show().
    fixture.window->show();
    choose(fixture.keyType(7), 1);
    QCOMPARE(entries(fixture.keyValue(7)), QStringList({u"Value 0"_s}));
    choose(fixture.keyType(7), 2);
    QCOMPARE(entries(fixture.keyValue(7)),
             QStringList({u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s, u"7"_s, u"8"_s}));
    // Refilling the list selects its first entry, so a key whose type was just changed has a valid
    // value at once.
    QCOMPARE(fixture.keyValue(7)->currentIndex(), 0);
    choose(fixture.keyType(7), 3);
    QCOMPARE(entries(fixture.keyValue(7)), QStringList({u"1"_s, u"2"_s}));
    choose(fixture.keyType(7), 0);
    QVERIFY(!fixture.keyValue(7)->isVisible());

    // The model is chosen before the type because changing the model sets the keys back to type 0.
    // Model 0 allows 255 values for type 2 where model 2 allows 8.
    choose(fixture.model(), 0);
    choose(fixture.keyType(7), 2);
    QVERIFY(fixture.keyValue(7)->isVisible());
    QCOMPARE(fixture.keyValue(7)->count(), 255);
    QCOMPARE(fixture.keyValue(7)->itemText(254), u"255"_s);
}

// A new model can make key values invalid, so the keys go back to type 0 on screen, while the
// segments' switches and files, typed but unsaved text included, stay.
void TestFrmMainMode1::modelChangeResetsKeysNotSegments()
{
    Fixture fixture("ogm0=1,a.mp3\nogm4=1,d.mp3\nogm0_0=2,3\nogm0_1=4,1\n");
    fixture.window->show();
    fixture.path(0)->clear();
    // Typing sends textEdited(), which clear() and setText() do not; the window has to see this as
    // an edit by the user.
    QTest::keyClicks(fixture.path(0), u"typed.mp3"_s);
    choose(fixture.model(), 1);
    for (int k = 0; k < 30; ++k) {
        QCOMPARE(fixture.keyType(k)->currentIndex(), 0);
        QVERIFY(!fixture.keyValue(k)->isVisible());
    }
    QCOMPARE(fixture.path(0)->text(), u"typed.mp3"_s);
    QVERIFY(fixture.check(4)->isChecked());
    // The reset is only on screen: the file keeps the old pair until Save.
    QCOMPARE(fixture.stored(u"FileName"_s, u"ogm0_0"_s), u"2,3"_s);

    // Choosing the model the keys belong to reloads everything from the file.
    choose(fixture.model(), 1);
    QCOMPARE(fixture.path(0)->text(), u"a.mp3"_s);
    QCOMPARE(fixture.keyType(0)->currentIndex(), 2);
}

// Stored numbers that the lists cannot show must survive a load and a Save. Type 2 has value
// indexes 0 to 7 under model 2, so 9 selects nothing, and type 6 is beyond types 0 to 4. Save has
// to write the original pairs back and not the -1 of an empty selection.
void TestFrmMainMode1::valueOutsideItsListShowsNoSelection()
{
    Fixture fixture("ogm0_0=2,9\nogm0_1=6,0\n");
    QCOMPARE(fixture.keyType(0)->currentIndex(), 2);
    QCOMPARE(fixture.keyValue(0)->currentIndex(), -1);
    QCOMPARE(fixture.keyType(1)->currentIndex(), -1);
    fixture.control<QPushButton>(u"cmdSave"_s)->click();
    QCOMPARE(fixture.stored(u"FileName"_s, u"ogm0_0"_s), u"2,9"_s);
    QCOMPARE(fixture.stored(u"FileName"_s, u"ogm0_1"_s), u"6,0"_s);
}

void TestFrmMainMode1::saveStoresWhatIsShown()
{
    Fixture fixture("ogm0=1,a.mp3\n[PbxType]\njx=2\n");
    fixture.window->show();
    // The model comes first: value index 99 below exists only in the list of 255 that model 0
    // offers, and a later change of model would reset the key.
    choose(fixture.model(), 0);
    fixture.path(0)->clear();
    QTest::keyClicks(fixture.path(0), u" new.mp3"_s);
    fixture.check(5)->click();
    // Segment 2 is not ticked, so this key lies in a disabled section. Setting the list from code
    // still works, and Save stores keys of disabled sections too.
    choose(fixture.keyType(23), 2);
    choose(fixture.keyValue(23), 99);
    fixture.control<QPushButton>(u"cmdSave"_s)->click();

    QCOMPARE(m_dialogs->messages().size(), 1);
    const ScriptedDialogs::Shown shown = m_dialogs->messages().first();
    QCOMPARE(shown.text, u"Settings saved."_s);
    QCOMPARE(shown.title, u"Multi-segment mode"_s);
    QCOMPARE(shown.icon, Dialogs::Icon::None);
    QCOMPARE(fixture.stored(u"PbxType"_s, u"jx"_s), u"0"_s);
    // The leading space typed into the box is stored as it is, right after the comma.
    QCOMPARE(fixture.stored(u"FileName"_s, u"ogm0"_s), u"1, new.mp3"_s);
    // A ticked segment without a file is stored with an empty name, so the comma stays.
    QCOMPARE(fixture.stored(u"FileName"_s, u"ogm5"_s), u"1,"_s);
    QCOMPARE(fixture.stored(u"FileName"_s, u"ogm2_3"_s), u"2,99"_s);
    // A key nobody touched and the file did not contain is written as type 0, value 0.
    QCOMPARE(fixture.stored(u"FileName"_s, u"ogm0_0"_s), u"0,0"_s);
}

// Under code page 1252 a Chinese file name cannot be stored: Save stores everything else, names
// the entry it could not store instead of saying "saved", and shows its stored value again.
void TestFrmMainMode1::saveReportsWhatTheFileCannotHold()
{
    Fixture fixture("ogm0=1,a.mp3\nogm1=1,b.mp3\n");
    fixture.window->show();
    // Typed through an input method: the box reports the edit as typing does.
    fixture.path(0)->setText(u"欢迎词.mp3"_s);
    emit fixture.path(0)->textEdited(fixture.path(0)->text());
    fixture.path(1)->clear();
    QTest::keyClicks(fixture.path(1), u"d.mp3"_s);
    fixture.check(5)->click();
    fixture.control<QPushButton>(u"cmdSave"_s)->click();

    QCOMPARE(m_dialogs->messages().size(), 1);
    const ScriptedDialogs::Shown shown = m_dialogs->messages().first();
    // Each failed entry is named by its key. Only the three characters that do not fit are listed,
    // followed by the whole value including the "1," of the switch.
    QCOMPARE(shown.text, u"Not saved:\nogm0: No place for 欢迎词 of 1,欢迎词.mp3"_s);
    QCOMPARE(shown.icon, Dialogs::Icon::Critical);
    QCOMPARE(fixture.stored(u"FileName"_s, u"ogm0"_s), u"1,a.mp3"_s);
    QCOMPARE(fixture.path(0)->text(), u"a.mp3"_s);
    // One entry that cannot be stored does not hold back the others: segments 1 and 5 are saved by
    // the same click.
    QCOMPARE(fixture.stored(u"FileName"_s, u"ogm1"_s), u"1,d.mp3"_s);
    QCOMPARE(fixture.stored(u"FileName"_s, u"ogm5"_s), u"1,"_s);
}

// Covers a successful Make and then a failing one in the same window, so the second can be checked
// against the set of files the first produced.
void TestFrmMainMode1::makeReportsSizeOrError()
{
    Fixture fixture("ogm0=1,a.mp3\nogm3=1,d.mp3\nogm0_0=0,0\n");
    fixture.window->show();
    fixture.control<QPushButton>(u"cmdMake"_s)->click();
    QCOMPARE(m_dialogs->messages().size(), 1);
    QCOMPARE(m_dialogs->messages().last().icon, Dialogs::Icon::Information);
    QCOMPARE(m_dialogs->messages().last().title, u"Multi-segment mode"_s);
    // 2048 + 100 + 2 x 300 bytes.
    QCOMPARE(m_dialogs->messages().last().text, u"Made.\r\nTotal size:0.00MB"_s);
    QVERIFY(QFileInfo::exists(fixture.folderPath(u"ogm/RAZUDUZU/W04%%0%%.mp3"_s)));
    QVERIFY(QFileInfo::exists(fixture.folderPath(u"ogm/RAZUDUZU/1A%%%E@@.mp3"_s)));

    // Make writes what is stored, once what is shown is saved; failing, it leaves the set it
    // made before.
    const QStringList before = treeDigest(fixture.folderPath(u"ogm/RAZUDUZU"_s));
    fixture.path(3)->clear();
    QTest::keyClicks(fixture.path(3), u"gone.mp3"_s);
    // Unsaved changes make the window ask first. The answer is an index into the offered choices
    // and has to be queued before the click.
    m_dialogs->answerChoice(0); // Save
    fixture.control<QPushButton>(u"cmdMake"_s)->click();
    QCOMPARE(m_dialogs->questions().size(), 1);
    // Save and Make are separate steps: the new name is stored even though Make then fails on the
    // absent file.
    QCOMPARE(fixture.stored(u"FileName"_s, u"ogm3"_s), u"1,gone.mp3"_s);
    QCOMPARE(m_dialogs->messages().size(), 2);
    QCOMPARE(m_dialogs->messages().last().icon, Dialogs::Icon::Critical);
    QVERIFY(m_dialogs->messages().last().text.contains(u"gone.mp3"_s));
    QCOMPARE(treeDigest(fixture.folderPath(u"ogm/RAZUDUZU"_s)), before);
    // A busy cursor set during Make has to be taken off on the failing path as well; Qt returns
    // null when no override is active.
    QVERIFY(QApplication::overrideCursor() == nullptr);
}

// Make replaces the contents of the output folder. A file it would not have made itself must be
// named in a question first, and refusing has to leave the whole program folder as it was.
void TestFrmMainMode1::makeAsksBeforeDeletingForeignFiles()
{
    Fixture fixture("ogm0=1,a.mp3\n");
    QDir().mkpath(fixture.folderPath(u"ogm/RAZUDUZU"_s));
    QFile notes(fixture.folderPath(u"ogm/RAZUDUZU/notes.txt"_s));
    QVERIFY(notes.open(QIODevice::WriteOnly));
    notes.write("mine");
    notes.close();
    fixture.window->show();
    // The digest covers the whole program folder and not just the output, so a refused Make that
    // changed the settings or the sources would be noticed too.
    const QStringList before = treeDigest(fixture.folderPath(QString()));

    m_dialogs->answerQuestion(false);
    fixture.control<QPushButton>(u"cmdMake"_s)->click();
    QCOMPARE(m_dialogs->shown().size(), 1);
    QCOMPARE(m_dialogs->shown().first().kind, ScriptedDialogs::Kind::Question);
    QVERIFY(m_dialogs->shown().first().text.contains(u"notes.txt"_s));
    QCOMPARE(treeDigest(fixture.folderPath(QString())), before);

    m_dialogs->answerQuestion(true);
    fixture.control<QPushButton>(u"cmdMake"_s)->click();
    // messages() leaves questions out, so a count of one also shows that the refused attempt ended
    // without a message.
    QCOMPARE(m_dialogs->messages().size(), 1);
    QCOMPARE(m_dialogs->messages().first().icon, Dialogs::Icon::Information);
    QVERIFY(!QFileInfo::exists(notes.fileName()));
    QVERIFY(QFileInfo::exists(fixture.folderPath(u"ogm/RAZUDUZU/A%%%%G%%.mp3"_s)));
}

void TestFrmMainMode1::previewStartsAndStops()
{
    // Segment 3 is stored as " d", with a space in front and no extension, and still has to play
    // d.mp3.
    Fixture fixture("ogm0=1,a.mp3\nogm3=1, d\n");
    fixture.window->show();
    RecordingPlayer& player = *fixture.player;
    const QString a = fixture.folderPath(u"ogm/src/a.mp3"_s);
    const QString d = fixture.folderPath(u"ogm/src/d.mp3"_s);

    QTest::mouseClick(fixture.title(0), Qt::LeftButton);
    QCOMPARE(player.calls, QStringList({u"open "_s + a, u"play"_s}));
    QVERIFY(fixture.window->isPlaying());

    QTest::mouseClick(fixture.title(0), Qt::LeftButton); // the playing title stops it
    // mid(2) skips the "open" and "play" of the first click.
    QCOMPARE(player.calls.mid(2), QStringList({u"close"_s}));
    QVERIFY(!fixture.window->isPlaying());

    QTest::mouseClick(fixture.title(0), Qt::LeftButton);
    player.calls.clear();
    QTest::mouseClick(fixture.title(3), Qt::LeftButton); // another title switches
    // The running prompt is closed before the next one is opened, since both go through the same
    // player.
    QCOMPARE(player.calls, QStringList({u"close"_s, u"open "_s + d, u"play"_s}));
    QCOMPARE(fixture.window->lastStartedSegment(), 3);
    QVERIFY(m_dialogs->messages().isEmpty());
}

void TestFrmMainMode1::previewOfMissingOrDisabledPromptDoesNothing()
{
    // Three reasons not to play: a file that does not exist, a name made of blanks, and an
    // existing file whose segment is switched off. A click on any of these titles reaches neither
    // the player nor a dialog.
    Fixture fixture("ogm0=1,missing.mp3\nogm1=1,   \nogm2=0,a.mp3\n");
    fixture.window->show();
    for (int s : {0, 1, 2})
        QTest::mouseClick(fixture.title(s), Qt::LeftButton);
    QVERIFY(fixture.player->calls.isEmpty());
    QVERIFY(!fixture.window->isPlaying());
    QVERIFY(m_dialogs->messages().isEmpty());
}

// Each row gives a notification code, the calls the window answers with, and whether it still
// counts as playing. Code 1 closes the player and ends the playing state, 2 and 4 change nothing,
// and 8 closes the player while isPlaying() stays true.
void TestFrmMainMode1::playerNotifications_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<bool>("playing");
    QTest::newRow("finished") << 1 << QStringList({u"close"_s}) << false;
    QTest::newRow("superseded") << 2 << QStringList() << true;
    QTest::newRow("aborted") << 4 << QStringList() << true;
    QTest::newRow("failed") << 8 << QStringList({u"close"_s}) << true;
}

void TestFrmMainMode1::playerNotifications()
{
    QFETCH(int, code);
    QFETCH(QStringList, calls);
    QFETCH(bool, playing);
    Fixture fixture("ogm0=1,a.mp3\n");
    fixture.window->show();
    QTest::mouseClick(fixture.title(0), Qt::LeftButton);
    // Drops the "open" and "play" of the start, so the comparison sees only the reaction to the
    // notification.
    fixture.player->calls.clear();
    fixture.player->finish(code);
    QCOMPARE(fixture.player->calls, calls);
    QCOMPARE(fixture.window->isPlaying(), playing);
}

// Double-clicking a file box opens a file dialog in the prompt source folder. The picked file is
// copied there and the box receives the bare name, so the library does not depend on the place it
// came from.
void TestFrmMainMode1::pickingAPromptCopiesIt()
{
    Fixture fixture("ogm5=1,\n");
    fixture.window->show();
    QTemporaryDir elsewhere;
    const QString picked = elsewhere.filePath(u"fresh.mp3"_s);
    {
        // The inner block closes the file, and so flushes it, before the window copies it.
        QFile file(picked);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("fresh");
    }
    m_dialogs->answerOpenFile(picked);
    QTest::mouseDClick(fixture.path(5), Qt::LeftButton);
    QCOMPARE(m_dialogs->shown().size(), 1);
    QCOMPARE(m_dialogs->shown().first().startFolder, fixture.installation.ogmSourceFolder());
    QCOMPARE(fixture.path(5)->text(), u"fresh.mp3"_s);
    QCOMPARE(test::fileContents(fixture.folderPath(u"ogm/src/fresh.mp3"_s)), QByteArray("fresh"));

    m_dialogs->answerOpenFile(std::nullopt); // cancel changes nothing and says nothing
    QTest::mouseDClick(fixture.path(5), Qt::LeftButton);
    QCOMPARE(fixture.path(5)->text(), u"fresh.mp3"_s);
    QVERIFY(m_dialogs->messages().isEmpty());

    // The dialog returns a path that does not exist, so the copy fails. The message names the file
    // and the box keeps its former name.
    m_dialogs->answerOpenFile(elsewhere.filePath(u"vanished.mp3"_s));
    QTest::mouseDClick(fixture.path(5), Qt::LeftButton);
    QCOMPARE(m_dialogs->messages().size(), 1);
    QVERIFY(m_dialogs->messages().first().text.contains(u"vanished.mp3"_s));
    QCOMPARE(fixture.path(5)->text(), u"fresh.mp3"_s);
    // An answer left over would mean that an expected dialog did not open.
    QVERIFY(m_dialogs->unanswered().isEmpty());
}

// A spoken placeholder and a converted recording land in ogm/src and become the segment's file
// as one edit each, which undo takes back (the new MP3s stay: they are new files, nothing else).
void TestFrmMainMode1::spokenAndConvertedPromptsAreUndoableEdits()
{
    Fixture fixture("ogm5=1,\n");
    fixture.window->show();
    FrmMainMode1& window = *fixture.window;
    auto* undo = window.findChild<QAction*>(u"actUndo"_s);

    // The function is kept until the click on cmdOgmSpeak_5 opens the dialog, and then fills it in
    // as a user would. It finds the fields by object name, so renaming them in the dialog breaks
    // this test.
    m_dialogs->answerDialog([](QDialog& dialog) {
        dialog.findChild<QLineEdit*>(u"txtSpeakText"_s)->setText(u"We are closed."_s);
        dialog.findChild<QLineEdit*>(u"txtSpeakFile"_s)->setText(u"closed"_s);
        dialog.findChild<QPushButton*>(u"cmdOK"_s)->click();
    });
    fixture.control<QPushButton>(u"cmdOgmSpeak_5"_s)->click();
    // The name was entered as "closed"; the extension is added by the program.
    QCOMPARE(fixture.path(5)->text(), u"closed.mp3"_s);
    QCOMPARE(checkPromptFile(fixture.folderPath(u"ogm/src/closed.mp3"_s)).problem,
             PromptAudio::Problem::None);
    QVERIFY(window.hasUnsavedChanges());
    QCOMPARE(window.undoStack()->count(), 1);
    QCOMPARE(undo->text(), u"Undo File of Segment 5"_s);

    QTemporaryDir elsewhere;
    const QString recording = elsewhere.filePath(u"night.wav"_s);
    {
        QFile file(recording);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(test::toneWave(8000, 1, 300));
    }
    m_dialogs->answerOpenFile(recording);
    // One click on Browse uses both queued answers: first the file, then the question whether to
    // convert it, because a WAV file is not taken as it is.
    m_dialogs->answerChoice(0); // convert: Yes
    fixture.control<QPushButton>(u"cmdOgmBrowse_5"_s)->click();
    QCOMPARE(fixture.path(5)->text(), u"night.mp3"_s);
    QCOMPARE(checkPromptFile(fixture.folderPath(u"ogm/src/night.mp3"_s)).format->channels, 1);
    QCOMPARE(window.undoStack()->count(), 2);

    undo->trigger();
    QCOMPARE(fixture.path(5)->text(), u"closed.mp3"_s);
    undo->trigger();
    QCOMPARE(fixture.path(5)->text(), QString());
    // With both edits undone the box is empty, as stored by "ogm5=1,", so nothing is left to save.
    QVERIFY(!window.hasUnsavedChanges());
    QVERIFY(m_dialogs->unanswered().isEmpty());
    QVERIFY(m_dialogs->messages().isEmpty());
}

// A name that the settings file cannot hold is caught when the file is picked and not at Save. The
// window asks for another name, copies under that one only, and the later Save then succeeds.
void TestFrmMainMode1::aPickedNameTheFileCannotHoldIsCopiedUnderAnother()
{
    Fixture fixture("ogm5=1,\n");
    fixture.window->show();
    QTemporaryDir elsewhere;
    const QString picked = elsewhere.filePath(u"问候.mp3"_s);
    {
        QFile file(picked);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("greeting");
    }
    m_dialogs->answerOpenFile(picked);
    m_dialogs->answerInput(u"prompt.mp3"_s);
    QTest::mouseDClick(fixture.path(5), Qt::LeftButton);
    // Two dialogs in order: the file dialog, then the input for the new name, which already
    // proposes "prompt.mp3".
    QCOMPARE(m_dialogs->shown().size(), 2);
    QCOMPARE(m_dialogs->shown()[1].text, u"Copy 问候.mp3 as:"_s);
    QCOMPARE(m_dialogs->shown()[1].defaultText, u"prompt.mp3"_s);
    QCOMPARE(fixture.path(5)->text(), u"prompt.mp3"_s);
    QCOMPARE(test::fileContents(fixture.folderPath(u"ogm/src/prompt.mp3"_s)),
             QByteArray("greeting"));
    QVERIFY(!QFileInfo::exists(fixture.folderPath(u"ogm/src/问候.mp3"_s)));
    fixture.control<QPushButton>(u"cmdSave"_s)->click();
    QCOMPARE(fixture.stored(u"FileName"_s, u"ogm5"_s), u"1,prompt.mp3"_s);
}

// Leaving the window must stop a running preview: the player is closed once and the playing state
// ends.
void TestFrmMainMode1::queryUnloadClosesThePlayer()
{
    Fixture fixture("ogm0=1,a.mp3\n");
    fixture.window->show();
    QTest::mouseClick(fixture.title(0), Qt::LeftButton);
    fixture.player->calls.clear();
    fixture.window->QueryUnload();
    QCOMPARE(fixture.player->calls, QStringList({u"close"_s}));
    QVERIFY(!fixture.window->isPlaying());
}

// Opens a library from the installed program data instead of the small one written by Fixture, and
// checks that a Save without edits keeps each listed value and that Make then succeeds.
void TestFrmMainMode1::deliveredLibraryOpensSavesAndMakes()
{
    const TemporaryProgramFolder folder(ProgramData::Installed);
    Installation installation = folder.installation(u"MultiSegment"_s);
    ProfileStore::shared().clear();
    const Settings settings(installation);
    // Keys are kept as "section/key" and split at the first slash when read, so one list can cover
    // both sections of the file.
    QStringList keys{u"PbxType/jx"_s};
    for (int s = 0; s < SegmentCount; ++s)
        keys << u"FileName/"_s + segmentSettingsKey(s);
    for (int k = 0; k < KeyCount; ++k)
        keys << u"FileName/"_s + keySettingsKey(k);
    const auto storedValues = [&] {
        QStringList values;
        for (const QString& key : keys)
            values << settings.ReadLibraryValue(key.section(u'/', 0, 0), key.section(u'/', 1),
                                                u"<missing>"_s);
        return values;
    };
    const QStringList before = storedValues();
    // Makes sure each listed key exists in the delivered file, so the later comparison is between
    // real values and not between markers.
    QVERIFY(!before.contains(u"<missing>"_s));

    QWidget mainWindow;
    auto* player = new RecordingPlayer(&mainWindow);
    FrmMainMode1 window(installation, &mainWindow, nullptr, player);
    window.show();
    window.findChild<QPushButton*>(u"cmdSave"_s)->click();
    QCOMPARE(storedValues(), before);
    window.findChild<QPushButton*>(u"cmdMake"_s)->click();
    // One message comes from Save and one from Make. No question is expected, because nothing on
    // screen differs from the file after the Save.
    QCOMPARE(m_dialogs->messages().size(), 2);
    QCOMPARE(m_dialogs->messages().last().icon, Dialogs::Icon::Information);
    QVERIFY(QFileInfo::exists(installation.ogmOutputFolder() + u"/A%%%%G%%.mp3"_s));
}

// Edits on screen and the Save that stores them are taken back in turn; the settings file gets
// its bytes back and the unsaved-changes marker follows.
void TestFrmMainMode1::editsAndSaveAreTakenBack()
{
    Fixture fixture("ogm0=1,a.mp3\nogm3=0,\n");
    FrmMainMode1& window = *fixture.window;
    window.show();
    // Focus and keyboard shortcuts work only in an active window, and the key presses below depend
    // on both.
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    const QString file = fixture.folderPath(u"Ogm/config.ini"_s);
    const QByteArray before = test::fileContents(file);
    QSignalSpy marker(&window, &EditorWindow::unsavedChangesChanged);
    QVERIFY(!window.hasUnsavedChanges());

    // Clicks near the left edge, where the tick mark is; the centre of a wide box may lie outside
    // the area that reacts to the mouse.
    QTest::mouseClick(fixture.check(3), Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(fixture.check(3)->isChecked());
    QVERIFY(window.hasUnsavedChanges());
    // The signal reports a change of state and not each edit, so the first edit sends it once.
    QCOMPARE(marker.size(), 1);
    auto* undo = window.findChild<QAction*>(u"actUndo"_s);
    QCOMPARE(undo->text(), u"Undo Switch of Segment 3"_s);

    // Three keystrokes into one box are one edit.
    fixture.path(3)->setFocus();
    QTest::keyClicks(fixture.path(3), u"d.m"_s);
    QCOMPARE(window.undoStack()->count(), 2);
    QCOMPARE(undo->text(), u"Undo File of Segment 3"_s);
    // The focus has to leave the text box first. A line edit handles Ctrl+Z with its own undo
    // history, and the key would not reach the window's undo stack.
    fixture.check(0)->setFocus();
    QTest::keyClick(fixture.check(0), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(fixture.path(3)->text(), QString());
    QTest::keyClick(fixture.check(0), Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(fixture.path(3)->text(), u"d.m"_s);

    QTest::mouseClick(fixture.control<QPushButton>(u"cmdSave"_s), Qt::LeftButton);
    const QByteArray saved = test::fileContents(file);
    QVERIFY(saved != before);
    QVERIFY(!window.hasUnsavedChanges());
    // Save is a step on the same undo stack, third after the switch and the file name.
    QCOMPARE(undo->text(), u"Undo Save"_s);

    QTest::keyClick(fixture.check(0), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(test::fileContents(file), before);
    QVERIFY(window.hasUnsavedChanges()); // the screen still shows the edits
    // Two more steps: the file name, then the switch. After them the screen matches the restored
    // file again and the marker goes off.
    QTest::keyClick(fixture.check(0), Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(fixture.check(0), Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(!fixture.check(3)->isChecked());
    QVERIFY(!window.hasUnsavedChanges());
    QCOMPARE(marker.last().first().toBool(), false);

    // Ctrl+Shift+Z redoes as Ctrl+Y does. The three steps are the switch, the file name and the
    // Save, so the file ends with exactly the bytes saved before.
    for (int step = 0; step < 3; ++step)
        QTest::keyClick(fixture.check(0), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(test::fileContents(file), saved);
    QVERIFY(fixture.check(3)->isChecked());
    QVERIFY(!window.hasUnsavedChanges());
    QVERIFY(m_dialogs->unanswered().isEmpty());
}

void TestFrmMainMode1::aPromptThatCannotPlayIsReported()
{
    Fixture fixture("ogm0=1,a.mp3\n");
    auto* play = fixture.control<QToolButton>(u"cmdOgmPlay_0"_s);
    QVERIFY(!play->toolTip().isEmpty());
    QVERIFY(!play->icon().isNull());
    play->click();
    QCOMPARE(fixture.player->calls.last(), u"play"_s);
    // The player reports the failure only after play() was accepted, so the message has to come
    // from handling the notification and not from the click.
    fixture.player->finish(PromptPlayer::Failure);
    QCOMPARE(m_dialogs->messages().size(), 1);
    QCOMPARE(m_dialogs->messages().first().icon, Dialogs::Icon::Critical);
    QCOMPARE(m_dialogs->messages().first().text,
             u"Cannot play "_s + QDir::toNativeSeparators(fixture.folderPath(u"ogm/src/a.mp3"_s)));

    // Nothing to play to is said as such.
    play->click();
    fixture.player->finish(PromptPlayer::NoSoundDevice);
    QCOMPARE(m_dialogs->messages().size(), 2);
    QCOMPARE(m_dialogs->messages().last().text,
             u"No sound device for "_s +
                 QDir::toNativeSeparators(fixture.folderPath(u"ogm/src/a.mp3"_s)));
}

// Keys 4 and 27 are the ones the library lines of the test fill in, as ogm0_4 and ogm2_7.
void TestFrmMainMode1::keyListsOpenWideEnoughToReadTheirEntries_data()
{
    QTest::addColumn<QString>("list");
    QTest::newRow("key type") << u"cbKeyType_4"_s;
    QTest::newRow("key value") << u"cbKeyVal_27"_s;
}

// A key list narrower than its entries opens wide enough to read them.
void TestFrmMainMode1::keyListsOpenWideEnoughToReadTheirEntries()
{
    QFETCH(QString, list);
    // Both keys are stored with type 1, because the value list of a key of type 0 is hidden and
    // could not open.
    Fixture fixture("ogm0_4=1,1\nogm2_7=1,1\n");
    fixture.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(fixture.window.get()));
    auto* box = fixture.control<QComboBox>(list);
    // Adds an entry that is wider than the box for certain, whatever font and style the test runs
    // with.
    box->addItem(u"An entry far wider than the list that holds it"_s);
    box->showPopup();
    // The list may appear with a delay or an animation, so this waits for it instead of checking
    // once.
    QTRY_VERIFY(box->view()->isVisible());
    QVERIFY(box->view()->width() >= box->view()->sizeHintForColumn(0));
    // Without this check the one above would also pass for a list whose entries fit into the box
    // anyway.
    QVERIFY(box->view()->width() > box->width());
    box->hidePopup();
}

// Creates the QApplication that widgets need and runs the private slots. The .moc file is included
// because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestFrmMainMode1)
#include "tst_frmmainmode1.moc"
