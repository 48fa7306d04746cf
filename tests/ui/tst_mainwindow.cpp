/*
 * Drives the main window through starting, switching, creating, renaming, deleting, importing and
 * closing, on a small program folder built for each test. A test usually calls startOn(), queues
 * answers in m_dialogs, and then clicks a button; the answers must be queued first because the
 * boxes are answered while the click is still running. RecordingEditor takes the place of the real
 * editors and writes what happens to it into m_log, which makes the order of closing and opening
 * checkable. The results are then read from that log, the window's controls, the catalogue file
 * and the folders on disk.
 */
#include "settings/installation.h"
#include "settings/profilestore.h"
#include "support/programfolder.h"
#include "support/ui/picklibrary.h"
#include "support/ui/scripteddialogs.h"
#include "tests/core/tst_cataloguefixture.h"
#include "ui/editorwindow.h"
#include "ui/mainwindow.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace ivr::test {

namespace {

// Every text says which key it came from, so the tests can tell which one was shown.
const QByteArray languageFile = "[frmMdiMain]\r\n"
                                "MDIF=Main caption\r\n"
                                "1000=Library:\r\n"
                                "1001=New\r\n"
                                "1002=Delete\r\n"
                                "1003=Rename\r\n"
                                "1100=text 1100\r\n"
                                "1101=text 1101\r\n"
                                "1102=text 1102\r\n"
                                "1103=text 1103\r\n"
                                "1104=text 1104\r\n"
                                "1105=text 1105\r\n"
                                "1150=unsaved %1\r\n"
                                "1151=Save\r\n"
                                "1152=Discard\r\n"
                                "1153=Cancel\r\n"
                                "1154=delete %1 in %2 with %3 files\r\n"
                                "1155=Yes\r\n"
                                "1156=No\r\n"
                                "1157=made in %1\r\n"
                                "1158=Open folder\r\n"
                                "[frmDialog]\r\n"
                                "1000=OK\r\n"
                                "1001=Cancel\r\n"
                                "1002=Name\r\n"
                                "1003=Model\r\n"
                                "1004=New library\r\n"
                                "1005=hint 1005\r\n"
                                "1006=hint 1006\r\n"
                                "1007=hint 1007\r\n"
                                "[public]\r\n"
                                "1000=Start-up error\r\n";

// An editor that writes down when it opens, saves and closes, and on closing stores a pending
// edit into the library that is current at that moment, as the real editors do. It shows
// unsaved changes while `unsaved` is set; a save then succeeds unless `saveRefused` is set.
class RecordingEditor : public EditorWindow
{
public:
    // Both arguments are kept as references, so the editor sees the library that is current when
    // it is called, not when it was built. The test object owns both and has to outlive the window
    // that holds the editor.
    RecordingEditor(Installation& installation, QStringList& log, QWidget* parent)
        : EditorWindow(parent), m_installation(installation), m_log(log)
    {
    }

    bool unsaved = false;
    bool saveRefused = false;

    // Goes through updateUnsavedChanges() so that the window learns of the new state. Setting the
    // field alone would change what hasUnsavedChanges() answers but leave the window's modified
    // mark as it was.
    void setUnsaved(bool value)
    {
        unsaved = value;
        updateUnsavedChanges();
    }

    bool hasUnsavedChanges() const override { return unsaved; }
    bool saveChanges() override
    {
        // Logged before the refusal is decided, so a refused save still leaves "save B" in the
        // log. The tests read the entry as a save that was asked for, not one that succeeded.
        m_log.append(u"save "_s + m_installation.currentLibrary);
        if (saveRefused)
            return false;
        setUnsaved(false);
        return true;
    }
    // Lets a test trigger the report of a finished Make without running one. The folder is the
    // part the status line test looks for.
    void announceMade(const QString& folder) { reportMake(MakeReport{3, 1000, 1500, folder}); }

    void discardChanges() override
    {
        m_log.append(u"discard "_s + m_installation.currentLibrary);
        setUnsaved(false);
    }

    // Leaves a file in the folder of whichever library is current at this moment. If the window
    // changed the current library before closing the editor, pending.txt would turn up in the
    // wrong folder, and the switching test looks for exactly that.
    void QueryUnload() override
    {
        m_log.append(u"unload "_s + m_installation.currentLibrary);
        QFile pending(m_installation.libraryFolder(m_installation.currentLibrary) +
                      u"/pending.txt"_s);
        // Opening fails when the library's folder does not exist, and then nothing is written; the
        // log entry above is made either way.
        if (pending.open(QIODevice::WriteOnly))
            pending.write("edit");
    }

private:
    Installation& m_installation;
    QStringList& m_log;
};

} // namespace

// The helpers stand in a plain private section, because Qt Test runs the private slots as test
// functions. A helper moved below would be run as a test if it took no arguments.
class MainWindowTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TemporaryProgramFolder> m_folder;
    // Used only by the test with a linked folder, as the place outside the program folder that the
    // link leads to.
    std::unique_ptr<TemporaryProgramFolder> m_outside;
    // The window works on this very object, so the tests can read the current library from it
    // after a click. It must not be replaced while a window is open.
    Installation m_installation;
    QStringList m_log;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    // Declared last, so it would also be destroyed first should cleanup() not have emptied it: the
    // window and its editor refer to the members above.
    std::unique_ptr<MainWindow> m_window;

    // Builds a program folder from nothing but what is written here: the language file, two models
    // with a template each, one folder per catalogue row and the catalogue itself. The
    // installation is read last, when the files it may look at are in place.
    void makeProgramFolder(const QList<CatalogueRow>& rows, const std::optional<QString>& current)
    {
        m_folder = std::make_unique<TemporaryProgramFolder>();
        m_folder->writeFile(u"config/english.lng"_s, languageFile);
        m_folder->writeFile(u"config/config.ini"_s,
                            "[PbxType]\r\nnum=2\r\np0=Model zero\r\np1=Model one\r\n");
        m_folder->writeFile(u"config/0/config.ini"_s, "[PbxType]\r\njx=0\r\n");
        // The second template carries an extra [SYS] entry, so a test can tell from a new
        // library's settings which of the two templates it was copied from.
        m_folder->writeFile(u"config/1/config.ini"_s, "[PbxType]\r\njx=1\r\n[SYS]\r\nx=1\r\n");
        for (const CatalogueRow& row : rows) {
            // A folder that is already there is left as it is, so two rows with the same name
            // would share one.
            if (!QFileInfo::exists(m_folder->filePath(row.name)))
                makeLibraryFolder(row.name);
        }
        writeCatalogue(cataloguePath(), rows, current);
        m_installation = m_folder->installation();
    }

    // Gives a library exactly two files, config.ini and src/1.mp3, and one empty folder. The
    // delete question quotes the number of files, so a file added here changes the text that test
    // expects.
    void makeLibraryFolder(const QString& name)
    {
        m_folder->writeFile(name + u"/config.ini"_s, "[PbxType]\r\njx=0\r\n");
        m_folder->writeFile(name + u"/src/1.mp3"_s, "ID3");
        m_folder->makeFolder(name + u"/RAZUDUZU"_s);
    }

    QString cataloguePath() const { return m_folder->filePath(u"config/kvt.mdb"_s); }
    // Reads the catalogue file itself, not the window's list. The standard catalogue gives
    // A:1|B:0|C:2, name and type of each row, in the order the rows were added.
    QString catalogueRows() const
    {
        return queryCatalogue(cataloguePath(),
                              u"select rName || ':' || rType from RecordBase order by rowid"_s);
    }
    // This is the name the next start will read; m_installation.currentLibrary is the one the
    // running window uses. Tests compare both because a switch has to change both.
    QString storedCurrent() const
    {
        return queryCatalogue(cataloguePath(), u"select cName from CurrentRecordBase"_s);
    }
    bool exists(const QString& relativePath) const
    {
        return QFileInfo::exists(m_folder->filePath(relativePath));
    }

    // Makes a window on m_installation and returns what load() reports. The new window is built
    // before the assignment lets go of an old one, so a test that starts twice resets m_window
    // first.
    MainWindow::LoadResult
    openWindow(MainWindow::EditorOpening opening = MainWindow::EditorOpening::Now)
    {
        m_window = std::make_unique<MainWindow>(
            m_installation,
            [this](int type, Installation& installation, QWidget*, QWidget* parent) {
                // Written before the editor is built, with the library current at that moment, for
                // example "open C type 2". An entry with the old name would mean the editor was
                // opened too early.
                m_log.append(u"open %1 type %2"_s.arg(installation.currentLibrary).arg(type));
                return new RecordingEditor(installation, m_log, parent);
            });
        return m_window->load(opening);
    }

    // Starts on the standard catalogue: A default, B ordinary, C multi-segment.
    void startOn(const QString& current)
    {
        makeProgramFolder({{u"A"_s, 1}, {u"B"_s, 0}, {u"C"_s, 2}}, current);
        QCOMPARE(openWindow(), MainWindow::LoadResult::Shown);
        // Drops the entry for the editor opened by the start, so the tests that follow compare the
        // log with just what their own clicks caused.
        m_log.clear();
    }

    // A control that is missing ends the whole run with its name. QVERIFY cannot be used here,
    // since it returns without a value and this function has to return a pointer.
    template <typename Widget> Widget* control(const QString& name) const
    {
        auto* widget = m_window->findChild<Widget*>(name);
        if (!widget)
            qFatal("no control %s", qPrintable(name));
        return widget;
    }

    QStringList listed() const
    {
        QStringList names;
        const auto* list = control<QComboBox>(u"cbRecorderName"_s);
        for (int i = 0; i < list->count(); ++i)
            names.append(list->itemText(i));
        return names;
    }

    // A failed pick is recorded as a failure, but QVERIFY returns only from this helper, so the
    // test goes on to its next check.
    void pick(const QString& name) { QVERIFY(pickLibrary(*m_window, name)); }

    // Puts the text and title of each message into one string, such as "text 1100 @ Delete", so
    // one comparison covers both as well as their number. An empty result means that no message
    // was shown.
    QString messageTexts() const
    {
        QStringList texts;
        for (const ScriptedDialogs::Shown& shown : m_dialogs->messages())
            texts.append(shown.text + u" @ "_s + shown.title);
        return texts.join(u" / "_s);
    }

    // The values are captured by copy because the callback runs later, when cmdNew is clicked and
    // this function has long returned. The model is the position in the dialog's list, counted
    // from 0.
    void answerNewLibrary(const QString& name, int model)
    {
        m_dialogs->answerDialog([name, model](QDialog& dialog) {
            dialog.findChild<QLineEdit*>(u"txtNewFile"_s)->setText(name);
            dialog.findChild<QComboBox*>(u"cbPbxType"_s)->setCurrentIndex(model);
            dialog.findChild<QPushButton*>(u"OKButton"_s)->click();
        });
    }

private slots:
    // Runs before each test and each data row. The profile store is shared by the whole process,
    // so settings held from the last program folder are dropped here.
    void init()
    {
        ProfileStore::shared().clear();
        m_log.clear();
        m_dialogs = std::make_unique<ScriptedDialogs>();
    }

    // Runs after failed tests too. The window goes first, while the dialog answers and the folder
    // it works on still exist.
    void cleanup()
    {
        m_window.reset();
        m_dialogs.reset();
        m_folder.reset();
        m_outside.reset();
    }

    // The program shows its window first and builds the start library's editor right after the
    // window's first paint; a library picked in between is the one whose editor opens.
    void startEditorIsBuiltAfterTheFirstPaint_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("pickedFirst"); // empty: nothing picked
        QTest::addColumn<QStringList>("opened");
        QTest::newRow("the current library")
            << u"C"_s << QString() << QStringList{u"open C type 2"_s};
        QTest::newRow("a library picked before the paint")
            << u"A"_s << u"B"_s << QStringList{u"open B type 0"_s};
    }

    // Starts with nothing built, then shows the window and waits for the editor. With A current
    // and B picked before the paint, the log may hold only "open B type 0": no editor for A was
    // opened, so none is closed either.
    void startEditorIsBuiltAfterTheFirstPaint()
    {
        QFETCH(QString, start);
        QFETCH(QString, pickedFirst);
        QFETCH(QStringList, opened);

        makeProgramFolder({{u"A"_s, 1}, {u"B"_s, 0}, {u"C"_s, 2}}, start);
        QCOMPARE(openWindow(MainWindow::EditorOpening::AfterFirstPaint),
                 MainWindow::LoadResult::Shown);
        QVERIFY(m_log.isEmpty());
        QVERIFY(!m_window->editor());
        if (!pickedFirst.isEmpty())
            pick(pickedFirst);

        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        // The editor is built from the event loop some time after the paint, so this keeps trying
        // until it is there and visible instead of checking once.
        QTRY_VERIFY(m_window->editor() && m_window->editor()->isVisible());
        QCoreApplication::processEvents(); // any further paint opens nothing more
        QCOMPARE(m_log, opened);
        QCOMPARE(m_dialogs->shown().size(), 0);
    }

    // The default library and the current one are different things: A is the default because its
    // row has type 1, while C is opened because the catalogue names it as current.
    void startOpensTheCurrentLibraryOfTheCatalogue()
    {
        makeProgramFolder({{u"A"_s, 1}, {u"B"_s, 0}, {u"C"_s, 2}}, u"C"_s);
        QCOMPARE(openWindow(), MainWindow::LoadResult::Shown);
        QCOMPARE(listed(), QStringList({u"A"_s, u"B"_s, u"C"_s}));
        QCOMPARE(control<QComboBox>(u"cbRecorderName"_s)->currentText(), u"C"_s);
        QCOMPARE(m_installation.defaultLibrary, u"A"_s);
        QCOMPARE(m_installation.currentLibrary, u"C"_s);
        QCOMPARE(m_log, QStringList({u"open C type 2"_s}));
        QVERIFY(m_window->editor());
        QCOMPARE(m_dialogs->shown().size(), 0);
    }

    void startLocalisesTheToolbar()
    {
        startOn(u"A"_s);
        QCOMPARE(m_window->windowTitle(), u"Main caption"_s);
        QCOMPARE(control<QLabel>(u"lbRecorderName"_s)->text(), u"Library:"_s);
        // Each button underlines a letter of its own, for Alt and the letter.
        QCOMPARE(control<QPushButton>(u"cmdNew"_s)->text(), u"&New"_s);
        QCOMPARE(control<QPushButton>(u"cmdDel"_s)->text(), u"&Delete"_s);
        QCOMPARE(control<QPushButton>(u"cmdRename"_s)->text(), u"&Rename"_s);
        // The toolbar runs left to right in this order.
        const QStringList order = {u"lbRecorderName"_s, u"cbRecorderName"_s, u"cmdNew"_s,
                                   u"cmdDel"_s, u"cmdRename"_s};
        // Compares each control with its left neighbour, starting at the second. The right edge
        // must lie strictly before the next left edge, so overlapping controls fail as well as
        // swapped ones.
        for (int i = 1; i < order.size(); ++i) {
            QVERIFY(control<QWidget>(order[i - 1])->geometry().right() <
                    control<QWidget>(order[i])->geometry().left());
        }
    }

    // D is stored as current but has no row. The start then corrects the catalogue to the default
    // library and ends without a message, and the next start finds A and opens it.
    void aCurrentNameOutsideTheListStoresTheDefaultAndEnds()
    {
        makeProgramFolder({{u"A"_s, 1}, {u"B"_s, 0}, {u"C"_s, 2}}, u"D"_s);
        QCOMPARE(openWindow(), MainWindow::LoadResult::EndProgram);
        QCOMPARE(m_log, QStringList());
        QCOMPARE(storedCurrent(), u"A"_s);
        QCOMPARE(m_dialogs->shown().size(), 0);

        // The first window is destroyed before the installation it works on is replaced. Reading
        // the installation afresh makes the second start behave like a new run of the program.
        m_window.reset();
        m_installation = m_folder->installation();
        QCOMPARE(openWindow(), MainWindow::LoadResult::Shown);
        QCOMPARE(m_log, QStringList({u"open A type 1"_s}));
    }

    // Without rows there is no default library to fall back on, so the second start has to end
    // like the first. The stored name A does not survive: reading it back gives nothing.
    void anEmptyCatalogueEndsEveryStart()
    {
        makeProgramFolder({}, u"A"_s);
        QCOMPARE(openWindow(), MainWindow::LoadResult::EndProgram);
        m_window.reset();
        QCOMPARE(openWindow(), MainWindow::LoadResult::EndProgram);
        QCOMPARE(m_log, QStringList());
        QCOMPARE(storedCurrent(), QString());
    }

    void aMissingCatalogueIsReportedAndTheWindowStaysWithoutEditor()
    {
        makeProgramFolder({{u"A"_s, 1}}, u"A"_s);
        // Removed only after the installation was read, so it is the window's own loading that
        // meets the missing file.
        QVERIFY(QFile::remove(cataloguePath()));
        QCOMPARE(openWindow(), MainWindow::LoadResult::Shown);
        QCOMPARE(m_dialogs->messages().size(), 1);
        const ScriptedDialogs::Shown shown = m_dialogs->messages().first();
        QVERIFY2(shown.text.contains(u"kvt.mdb"_s), qPrintable(shown.text));
        QCOMPARE(shown.title, u"Main caption"_s);
        QCOMPARE(shown.icon, Dialogs::Icon::Critical);
        QVERIFY(!m_window->editor());
        QVERIFY(!control<QPushButton>(u"cmdDel"_s)->isEnabled());
        // Trying to open a catalogue that is missing must not leave a fresh empty one in its
        // place, which would turn the next start into the case of an empty catalogue.
        QVERIFY(!QFileInfo::exists(cataloguePath()));
    }

    void pickingTheCurrentEntryDoesNothing()
    {
        startOn(u"C"_s);
        EditorWindow* editor = m_window->editor();
        pick(u"C"_s);
        QCOMPARE(m_log, QStringList());
        // The same pointer as before shows that the editor was neither closed nor rebuilt, which
        // would throw away its state for a pick that changes nothing.
        QCOMPARE(m_window->editor(), editor);
        QCOMPARE(m_dialogs->shown().size(), 0);
    }

    // The old editor has to close while C is still current, because closing stores its pending
    // edit into the current library. The two files checked at the end show that the edit reached C
    // and not B.
    void pickingAnotherEntrySwitchesAfterTheEditorClosed()
    {
        startOn(u"C"_s);
        pick(u"B"_s);
        QCOMPARE(m_log, QStringList({u"unload C"_s, u"open B type 0"_s}));
        QCOMPARE(m_installation.currentLibrary, u"B"_s);
        QCOMPARE(storedCurrent(), u"B"_s);
        QVERIFY(exists(u"C/pending.txt"_s));
        QVERIFY(!exists(u"B/pending.txt"_s));
    }

    void aFailedSwitchKeepsTheLibraryAndReopensItsEditor()
    {
        startOn(u"C"_s);
        // Without this table the new current library cannot be stored, so the switch fails after
        // the editor has closed. The check ensures the table really is gone, since a failed query
        // would leave the switch to succeed.
        QVERIFY(!queryCatalogue(cataloguePath(), u"drop table CurrentRecordBase"_s)
                     .startsWith(u"error"_s));
        pick(u"B"_s);
        QCOMPARE(m_dialogs->messages().size(), 1);
        QCOMPARE(m_dialogs->messages().first().title, u"Main caption"_s);
        QCOMPARE(m_dialogs->messages().first().icon, Dialogs::Icon::Critical);
        // The editor of C was already closed when the failure came, so it has to be opened again.
        // Otherwise the window would name a library it shows no editor for.
        QCOMPARE(m_log, QStringList({u"unload C"_s, u"open C type 2"_s}));
        QCOMPARE(m_installation.currentLibrary, u"C"_s);
        QCOMPARE(control<QComboBox>(u"cbRecorderName"_s)->currentText(), u"C"_s);
        QVERIFY(m_window->editor());
    }

    // The type is handed to the factory as the catalogue holds it, here 7, and not replaced by a
    // known one. Choosing an editor for it is left to the factory.
    void aLibraryOfAnyOtherTypeOpensTheMenuEditor()
    {
        makeProgramFolder({{u"A"_s, 1}, {u"Odd"_s, 7}}, u"A"_s);
        QCOMPARE(openWindow(), MainWindow::LoadResult::Shown);
        pick(u"Odd"_s);
        QCOMPARE(m_log, QStringList({u"open A type 1"_s, u"unload A"_s, u"open Odd type 7"_s}));
    }

    void newCreatesTheLibraryFromTheChosenModelAndOpensIt()
    {
        startOn(u"C"_s);
        // The blanks around the name are meant to be dropped: the folder, the row and the list
        // entry checked below are all plain "Sales". Position 1 chooses the second model.
        answerNewLibrary(u"  Sales  "_s, 1);
        control<QPushButton>(u"cmdNew"_s)->click();

        QCOMPARE(m_dialogs->shown().size(), 1);
        QCOMPARE(m_dialogs->shown().first().text, u"frmDialog"_s);
        QCOMPARE(m_dialogs->shown().first().title, u"New library"_s);
        // The entries jx=1 and x=1 come from the template in config/1, which proves that the
        // chosen model was used. The [Library] section with the code page is added to the copy.
        QCOMPARE(m_folder->readFile(u"Sales/config.ini"_s),
                 QByteArray("[PbxType]\r\njx=1\r\n[SYS]\r\nx=1\r\n[Library]\r\nCodePage=1252\r\n"));
        QVERIFY(QFileInfo(m_folder->filePath(u"Sales/src"_s)).isDir());
        QVERIFY(QFileInfo(m_folder->filePath(u"Sales/RAZUDUZU"_s)).isDir());
        // The new row has type 0 although model 1 was chosen: the model decides which template is
        // copied, not the type of the library.
        QCOMPARE(catalogueRows(), u"A:1|B:0|C:2|Sales:0"_s);
        QCOMPARE(listed(), QStringList({u"A"_s, u"B"_s, u"C"_s, u"Sales"_s}));
        QCOMPARE(control<QComboBox>(u"cbRecorderName"_s)->currentText(), u"Sales"_s);
        QCOMPARE(m_log, QStringList({u"unload C"_s, u"open Sales type 0"_s}));
        QCOMPARE(storedCurrent(), u"Sales"_s);
    }

    void theDialogOffersTheModelsOfTheGlobalSettings()
    {
        startOn(u"A"_s);
        QStringList models;
        // Starts at -1, which no filled list reports, so the later comparison with 0 also fails
        // when the dialog was never shown.
        int selected = -1;
        m_dialogs->answerDialog([&](QDialog& dialog) {
            const auto* list = dialog.findChild<QComboBox*>(u"cbPbxType"_s);
            for (int i = 0; i < list->count(); ++i)
                models.append(list->itemText(i));
            selected = list->currentIndex();
            QVERIFY(!list->isEditable());
        });
        control<QPushButton>(u"cmdNew"_s)->click();
        // The settings name two models, and the dialog offers a third after them. Its position is
        // 2, which another test uses to ask for a model that has no template here.
        QCOMPARE(models, QStringList({u"Model zero"_s, u"Model one"_s, u"M408J-TQ"_s}));
        QCOMPARE(selected, 0);
        QCOMPARE(catalogueRows(), u"A:1|B:0|C:2"_s);
    }

    // The hints tell three cases apart: 1006 for a name that is empty once blanks are dropped,
    // 1005 for a name already taken by a folder or a file, 1007 for a name of a form that is not
    // allowed. Two dots also name an existing folder, yet get 1007, so the form counts before the
    // existence.
    void theDialogRefusesNamesWithAHint_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("hint");
        QTest::newRow("nothing") << QString() << u"hint 1006"_s;
        QTest::newRow("only blanks") << u"   "_s << u"hint 1006"_s;
        QTest::newRow("existing folder") << u"B"_s << u"hint 1005"_s;
        QTest::newRow("existing file") << u"notes.txt"_s << u"hint 1005"_s;
        QTest::newRow("separator") << u"x/y"_s << u"hint 1007"_s;
        QTest::newRow("two dots") << u".."_s << u"hint 1007"_s;
        QTest::newRow("ends in a dot") << u"Sales."_s << u"hint 1007"_s;
        QTest::newRow("colon") << u"a:b"_s << u"hint 1007"_s;
    }

    void theDialogRefusesNamesWithAHint()
    {
        QFETCH(QString, name);
        QFETCH(QString, hint);
        startOn(u"A"_s);
        m_folder->writeFile(u"notes.txt"_s, "notes");
        // The list is taken after notes.txt was added, so the file does not count as a change. It
        // covers the names at the top of the program folder, where a wrongly made library folder
        // would appear.
        const QStringList before = QDir(m_folder->path()).entryList(QDir::AllEntries);
        QString shownHint;
        m_dialogs->answerDialog([&](QDialog& dialog) {
            dialog.findChild<QLineEdit*>(u"txtNewFile"_s)->setText(name);
            dialog.findChild<QPushButton*>(u"OKButton"_s)->click();
            // The hint is copied while the dialog is still open, as the label goes with it. A
            // refused name must leave the dialog up for another try, so the callback has to close
            // it with Cancel.
            shownHint = dialog.findChild<QLabel*>(u"lbTips"_s)->text();
            QCOMPARE(dialog.result(), int(QDialog::Rejected));
            dialog.findChild<QPushButton*>(u"CancelButton"_s)->click();
        });
        control<QPushButton>(u"cmdNew"_s)->click();
        QCOMPARE(shownHint, hint);
        QCOMPARE(QDir(m_folder->path()).entryList(QDir::AllEntries), before);
        QCOMPARE(catalogueRows(), u"A:1|B:0|C:2"_s);
        QCOMPARE(m_log, QStringList());
    }

    void aMissingTemplateIsReportedAndCreatesNothing()
    {
        startOn(u"A"_s);
        // Position 2 is the third model offered. The fixture writes templates for 0 and 1 only, so
        // creating the library has to fail, and no half-made folder or row may stay behind.
        answerNewLibrary(u"Sales"_s, 2);
        control<QPushButton>(u"cmdNew"_s)->click();
        QCOMPARE(m_dialogs->messages().size(), 1);
        QCOMPARE(m_dialogs->messages().first().title, u"New"_s);
        QCOMPARE(m_dialogs->messages().first().icon, Dialogs::Icon::Critical);
        QVERIFY(!exists(u"Sales"_s));
        QCOMPARE(catalogueRows(), u"A:1|B:0|C:2"_s);
        QCOMPARE(m_log, QStringList());
    }

    // The window moves to the default library before it removes anything: B's editor closes while
    // its folder still exists, then A opens, then folder and row go.
    void deleteSwitchesToTheDefaultThenRemovesFolderAndRow()
    {
        startOn(u"B"_s);
        m_dialogs->answerChoice(0); // delete: Yes
        control<QPushButton>(u"cmdDel"_s)->click();
        QCOMPARE(m_log, QStringList({u"unload B"_s, u"open A type 1"_s}));
        QVERIFY(!exists(u"B"_s));
        QCOMPARE(catalogueRows(), u"A:1|C:2"_s);
        QCOMPARE(listed(), QStringList({u"A"_s, u"C"_s}));
        QCOMPARE(control<QComboBox>(u"cbRecorderName"_s)->currentText(), u"A"_s);
        QCOMPARE(storedCurrent(), u"A"_s);
        QCOMPARE(m_dialogs->messages().size(), 0);
        QCOMPARE(m_dialogs->questions().size(), 1);
    }

    // Answers No, so this is also the test that nothing has happened by the time the question is
    // shown: the editor is still open and B is still current.
    void deleteAsksFirstNamingFolderAndFiles()
    {
        startOn(u"B"_s);
        m_dialogs->answerChoice(1); // No
        control<QPushButton>(u"cmdDel"_s)->click();

        QCOMPARE(m_dialogs->shown().size(), 1);
        const ScriptedDialogs::Shown question = m_dialogs->shown().first();
        QCOMPARE(question.kind, ScriptedDialogs::Kind::Question);
        // config.ini and src/1.mp3
        QCOMPARE(question.text, u"delete B in %1 with 2 files"_s.arg(
                                    QDir::toNativeSeparators(m_folder->filePath(u"B"_s))));
        QCOMPARE(question.title, u"Delete"_s);
        QCOMPARE(question.buttons, QStringList({u"Yes"_s, u"No"_s}));
        // Button 1 is No, both as the default and for Escape, so pressing a key without reading
        // does not delete a library.
        QCOMPARE(question.defaultButton, 1);
        QCOMPARE(question.escapeButton, 1);
        QCOMPARE(m_log, QStringList());
        QVERIFY(exists(u"B/src/1.mp3"_s));
        QCOMPARE(catalogueRows(), u"A:1|B:0|C:2"_s);
        QCOMPARE(m_installation.currentLibrary, u"B"_s);
    }

    // Crosses five ways of leaving a library with four outcomes, 20 rows in all. In the refused
    // rows goesOn is false but saved is true, because the editor logs a save before it refuses it.
    void unsavedChangesAreAskedAboutBeforeLeaving_data()
    {
        QTest::addColumn<QString>("flow");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("saveRefused");
        QTest::addColumn<bool>("goesOn");
        QTest::addColumn<bool>("saved");
        for (const QString& flow : {u"switch"_s, u"new"_s, u"delete"_s, u"rename"_s, u"close"_s}) {
            QTest::addRow("%s, Save", qPrintable(flow)) << flow << 0 << false << true << true;
            QTest::addRow("%s, Discard", qPrintable(flow)) << flow << 1 << false << true << false;
            QTest::addRow("%s, Cancel", qPrintable(flow)) << flow << 2 << false << false << false;
            QTest::addRow("%s, Save refused", qPrintable(flow))
                << flow << 0 << true << false << true;
        }
    }

    // Cancel, or a save the editor refused, leaves everything as it was.
    void unsavedChangesAreAskedAboutBeforeLeaving()
    {
        QFETCH(QString, flow);
        QFETCH(int, answer);
        QFETCH(bool, saveRefused);
        QFETCH(bool, goesOn);
        QFETCH(bool, saved);
        startOn(u"B"_s);
        // The cast holds because the factory in openWindow() builds nothing but RecordingEditor.
        auto* editor = static_cast<RecordingEditor*>(m_window->editor());
        editor->saveRefused = saveRefused;
        editor->setUnsaved(true);
        QVERIFY(m_window->isWindowModified());

        bool closed = false;
        if (flow == u"switch"_s) {
            m_dialogs->answerChoice(answer);
            pick(u"A"_s);
        } else if (flow == u"new"_s) {
            // Here the dialog for the new library comes before the question about unsaved changes,
            // and in the delete flow below the confirmation comes first. Both answers are queued,
            // since the earlier box has to be passed to reach the question.
            answerNewLibrary(u"D"_s, 0);
            m_dialogs->answerChoice(answer);
            control<QPushButton>(u"cmdNew"_s)->click();
        } else if (flow == u"delete"_s) {
            m_dialogs->answerChoice(0); // delete: Yes
            m_dialogs->answerChoice(answer);
            control<QPushButton>(u"cmdDel"_s)->click();
        } else if (flow == u"rename"_s) {
            // Asked before the name is typed: a cancelled question asks no name.
            if (goesOn)
                m_dialogs->answerInput(u"E"_s);
            m_dialogs->answerChoice(answer);
            control<QPushButton>(u"cmdRename"_s)->click();
        } else {
            m_dialogs->answerChoice(answer);
            closed = m_window->close();
        }

        const QList<ScriptedDialogs::Shown> questions = m_dialogs->questions();
        // The last question is taken because the delete flow asks two, the confirmation and then
        // this one. The list is held in a local variable, so the reference stays valid.
        const ScriptedDialogs::Shown& unsaved = questions.last();
        QCOMPARE(unsaved.text, u"unsaved B"_s);
        QCOMPARE(unsaved.title, u"Main caption"_s);
        QCOMPARE(unsaved.buttons, QStringList({u"Save"_s, u"Discard"_s, u"Cancel"_s}));
        QCOMPARE(unsaved.defaultButton, 0);
        QCOMPARE(unsaved.escapeButton, 2);
        // An answer left over would mean that a box expected in this flow was not shown. This is
        // why the name for renaming is queued only in the rows that go on.
        QCOMPARE(m_dialogs->pendingAnswers(), 0);
        QCOMPARE(m_log.contains(u"save B"_s), saved);
        QCOMPARE(m_log.contains(u"unload B"_s), goesOn);
        if (goesOn) {
            // After going on, B is no longer current: another library was picked or made, B was
            // deleted, or it has a new name. Closing is the exception, as it leaves the current
            // library as it is.
            QVERIFY(m_installation.currentLibrary != u"B"_s || flow == u"close"_s);
            QVERIFY(!m_window->isWindowModified());
            return;
        }
        QVERIFY(!closed);
        QCOMPARE(m_window->editor(), editor);
        QVERIFY(m_window->isWindowModified());
        QCOMPARE(m_installation.currentLibrary, u"B"_s);
        // In the switch flow the list already stood on A when the question came, so after Cancel
        // it has to be set back to B.
        QCOMPARE(control<QComboBox>(u"cbRecorderName"_s)->currentText(), u"B"_s);
        QCOMPARE(listed(), QStringList({u"A"_s, u"B"_s, u"C"_s}));
        QCOMPARE(catalogueRows(), u"A:1|B:0|C:2"_s);
        QCOMPARE(storedCurrent(), u"B"_s);
        QVERIFY(exists(u"B/src/1.mp3"_s));
        QVERIFY(!exists(u"D"_s));
        QVERIFY(!exists(u"E"_s));
    }

    // Six rows, two buttons with three answers each. An empty third column marks Cancel, and the
    // test derives from it that no picker is shown, nothing is logged and the changes stay
    // unsaved.
    void importsAskAboutUnsavedChangesFirst_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("logged");
        for (const QString& button : {u"cmdImport"_s, u"cmdImportSet"_s}) {
            QTest::addRow("%s, Save", qPrintable(button)) << button << 0 << u"save B"_s;
            QTest::addRow("%s, Discard", qPrintable(button)) << button << 1 << u"discard B"_s;
            QTest::addRow("%s, Cancel", qPrintable(button)) << button << 2 << QString();
        }
    }

    // An import replaces the editor with the library it makes; the question comes before the
    // file is even picked, so that Cancel leaves everything as it was.
    void importsAskAboutUnsavedChangesFirst()
    {
        QFETCH(QString, button);
        QFETCH(int, answer);
        QFETCH(QString, logged);
        startOn(u"B"_s);
        auto* editor = static_cast<RecordingEditor*>(m_window->editor());
        editor->setUnsaved(true);
        // Only the question gets an answer. The picker that follows Save or Discard has none, so
        // no import takes place, and the same editor and the same catalogue rows are expected in
        // each case.
        m_dialogs->answerChoice(answer);
        control<QPushButton>(button)->click();

        const QList<ScriptedDialogs::Shown>& shown = m_dialogs->shown();
        QVERIFY(!shown.isEmpty());
        QCOMPARE(shown.first().kind, ScriptedDialogs::Kind::Question);
        QCOMPARE(shown.first().text, u"unsaved B"_s);
        // Both kinds of picker are looked for because one button asks for an archive file and the
        // other for a folder.
        const bool pickerShown =
            std::any_of(shown.cbegin(), shown.cend(), [](const ScriptedDialogs::Shown& box) {
                return box.kind == ScriptedDialogs::Kind::OpenFile ||
                       box.kind == ScriptedDialogs::Kind::PickFolder;
            });
        QCOMPARE(pickerShown, !logged.isEmpty());
        QCOMPARE(m_log, logged.isEmpty() ? QStringList() : QStringList{logged});
        QCOMPARE(m_window->isWindowModified(), logged.isEmpty());
        QCOMPARE(m_window->editor(), editor);
        QCOMPARE(catalogueRows(), u"A:1|B:0|C:2"_s);
    }

    // The status line tells about the library on show, never about one left behind.
    void switchingLibraryClearsTheStatusLine()
    {
        startOn(u"B"_s);
        static_cast<RecordingEditor*>(m_window->editor())->announceMade(u"/made/here"_s);
        auto* status = control<QLabel>(u"lbStatus"_s);
        QVERIFY(status->text().contains(QDir::toNativeSeparators(u"/made/here"_s)));
        // The test asks for isHidden() because the window itself was not shown here: isVisible()
        // would be false for the button in either case, while isHidden() tells whether the button
        // was hidden itself.
        QVERIFY(!control<QPushButton>(u"cmdOpenFolder"_s)->isHidden());
        pick(u"A"_s);
        QCOMPARE(status->text(), QString());
        QVERIFY(control<QPushButton>(u"cmdOpenFolder"_s)->isHidden());
    }

    void nothingIsAskedWithoutUnsavedChanges()
    {
        startOn(u"B"_s);
        pick(u"A"_s);
        QVERIFY(m_window->close());
        QCOMPARE(m_dialogs->shown().size(), 0);
    }

    // C is refused because of its type 2 even though it is not the default library, so the two
    // rows stand for two separate reasons.
    void deleteRefusesTheDefaultAndMultiSegmentLibraries_data()
    {
        QTest::addColumn<QString>("current");
        QTest::newRow("default") << u"A"_s;
        QTest::newRow("multi-segment") << u"C"_s;
    }

    void deleteRefusesTheDefaultAndMultiSegmentLibraries()
    {
        QFETCH(QString, current);
        startOn(current);
        // No answer is queued, because the refusal has to come before the question whether to
        // delete.
        control<QPushButton>(u"cmdDel"_s)->click();
        QCOMPARE(messageTexts(), u"text 1100 @ Delete"_s);
        QCOMPARE(m_dialogs->messages().first().icon, Dialogs::Icon::Critical);
        QVERIFY(exists(current + u"/config.ini"_s));
        QCOMPARE(catalogueRows(), u"A:1|B:0|C:2"_s);
        QCOMPARE(m_log, QStringList());
    }

    // B's folder is replaced by a link to a folder elsewhere. Deleting through it would destroy
    // files that do not belong to the program, so the link, the files behind it and the catalogue
    // row all have to remain.
    void deleteLeavesAFolderThatIsALinkAlone()
    {
        m_outside = std::make_unique<TemporaryProgramFolder>();
        m_outside->writeFile(u"Precious/keep.txt"_s, "keep");
        makeProgramFolder({{u"A"_s, 1}, {u"B"_s, 0}}, u"B"_s);
        QVERIFY(QDir(m_folder->filePath(u"B"_s)).removeRecursively());
        QVERIFY(QFile::link(m_outside->filePath(u"Precious"_s), m_folder->filePath(u"B"_s)));
        QCOMPARE(openWindow(), MainWindow::LoadResult::Shown);
        // The library is not opened: its folder leads out of the program folder.
        QCOMPARE(m_dialogs->messages().size(), 1);
        QVERIFY(m_dialogs->messages().first().text.contains(u"\"B\" leads out"_s));
        QCOMPARE(m_log, QStringList());
        // Drops the message from the start, so the next comparison sees only what deleting
        // reports.
        m_dialogs->clearShown();

        control<QPushButton>(u"cmdDel"_s)->click();
        QCOMPARE(messageTexts(), u"text 1105 @ Main caption"_s);
        QVERIFY(QFileInfo(m_folder->filePath(u"B"_s)).isSymLink());
        QVERIFY(QFileInfo::exists(m_outside->filePath(u"Precious/keep.txt"_s)));
        QCOMPARE(catalogueRows(), u"A:1|B:0"_s);
        QCOMPARE(m_installation.currentLibrary, u"B"_s);
        QCOMPARE(m_log, QStringList());
    }

    void aWriteProtectedFileKeepsTheLibraryListed()
    {
        startOn(u"B"_s);
        // Leaves the file readable but not writable. The deletion then has to stop with a message
        // naming this file, after the user has already said Yes.
        QVERIFY(
            QFile::setPermissions(m_folder->filePath(u"B/src/1.mp3"_s), QFileDevice::ReadOwner));
        m_dialogs->answerChoice(0); // delete: Yes
        control<QPushButton>(u"cmdDel"_s)->click();
        QCOMPARE(m_dialogs->messages().size(), 1);
        QVERIFY2(m_dialogs->messages().first().text.contains(u"1.mp3"_s),
                 qPrintable(messageTexts()));
        QCOMPARE(m_dialogs->messages().first().title, u"Main caption"_s);
        QVERIFY(exists(u"B/src/1.mp3"_s));
        // The row stays as long as the folder does. Were it removed first, the files left behind
        // would belong to no listed library and could not be deleted from the window any more.
        QCOMPARE(catalogueRows(), u"A:1|B:0|C:2"_s);
        QCOMPARE(listed(), QStringList({u"A"_s, u"B"_s, u"C"_s}));
        // The switch to the default library came first and stays done.
        QCOMPARE(m_installation.currentLibrary, u"A"_s);
        QCOMPARE(control<QComboBox>(u"cbRecorderName"_s)->currentText(), u"A"_s);
    }

    // The editor closes before the folder moves, so its pending edit is written into B and travels
    // along. In the other order the edit would miss the moved folder.
    void renameMovesTheFolderWithThePendingEdit()
    {
        startOn(u"B"_s);
        m_dialogs->answerInput(u"B two"_s);
        control<QPushButton>(u"cmdRename"_s)->click();

        QCOMPARE(m_dialogs->shown().size(), 1);
        const ScriptedDialogs::Shown box = m_dialogs->shown().first();
        QCOMPARE(box.kind, ScriptedDialogs::Kind::Input);
        QCOMPARE(box.text, u"text 1102"_s);
        QCOMPARE(box.title, u"Rename"_s);
        QCOMPARE(box.defaultText, u"B"_s);

        QCOMPARE(m_log, QStringList({u"unload B"_s, u"open B two type 0"_s}));
        QVERIFY(!exists(u"B"_s));
        QCOMPARE(m_folder->readFile(u"B two/pending.txt"_s), QByteArray("edit"));
        QVERIFY(exists(u"B two/src/1.mp3"_s));
        QCOMPARE(catalogueRows(), u"A:1|B two:0|C:2"_s);
        QCOMPARE(storedCurrent(), u"B two"_s);
        // The catalogue keeps the renamed row in its old place between A and C, but the window's
        // list shows the new name at the end. The two orders are compared separately for that
        // reason.
        QCOMPARE(listed(), QStringList({u"A"_s, u"C"_s, u"B two"_s}));
        QCOMPARE(control<QComboBox>(u"cbRecorderName"_s)->currentText(), u"B two"_s);
    }

    // An empty optional is a cancelled box and an empty string a box confirmed with nothing in it;
    // both end without a message. A name of blanks or with a blank at its end is refused here,
    // whereas the dialog for new libraries drops blanks.
    void renameRefusesNamesAndChangesNothing_data()
    {
        QTest::addColumn<std::optional<QString>>("answer");
        QTest::addColumn<QString>("messages");
        QTest::newRow("cancelled") << std::optional<QString>() << QString();
        QTest::newRow("empty") << std::optional(QString()) << QString();
        QTest::newRow("existing library") << std::optional(u"A"_s) << u"text 1103 @ Rename"_s;
        QTest::newRow("existing file") << std::optional(u"notes.txt"_s) << u"text 1103 @ Rename"_s;
        QTest::newRow("separator") << std::optional(u"..\\x"_s) << u"text 1104 @ Rename"_s;
        QTest::newRow("only blanks") << std::optional(u"  "_s) << u"text 1104 @ Rename"_s;
        QTest::newRow("ends in a blank") << std::optional(u"B "_s) << u"text 1104 @ Rename"_s;
    }

    void renameRefusesNamesAndChangesNothing()
    {
        QFETCH(std::optional<QString>, answer);
        QFETCH(QString, messages);
        startOn(u"B"_s);
        m_folder->writeFile(u"notes.txt"_s, "notes");
        m_dialogs->answerInput(answer);
        control<QPushButton>(u"cmdRename"_s)->click();
        QCOMPARE(messageTexts(), messages);
        // An empty log shows that the name is checked before the editor is closed, so a refused
        // name costs the user nothing that was open.
        QCOMPARE(m_log, QStringList());
        QVERIFY(exists(u"B/config.ini"_s));
        QCOMPARE(catalogueRows(), u"A:1|B:0|C:2"_s);
        QCOMPARE(storedCurrent(), u"B"_s);
    }

    void aDefaultRenamedInThisRunIsFollowedWhenDeleting()
    {
        startOn(u"A"_s);
        m_dialogs->answerInput(u"Z"_s);
        control<QPushButton>(u"cmdRename"_s)->click();
        // Renaming the default library leaves the old name in this field. Deleting therefore has
        // to find the default in another way, or it would try to switch to A, which no longer
        // exists.
        QCOMPARE(m_installation.defaultLibrary, u"A"_s);
        pick(u"B"_s);
        m_log.clear();
        m_dialogs->answerChoice(0); // delete: Yes

        control<QPushButton>(u"cmdDel"_s)->click();
        // Z still has type 1 after the rename, and the switch before the deletion goes there.
        QCOMPARE(m_log, QStringList({u"unload B"_s, u"open Z type 1"_s}));
        QCOMPARE(catalogueRows(), u"Z:1|C:2"_s);
        QCOMPARE(m_dialogs->messages().size(), 0);
    }

    // An apostrophe ends a text in SQL, so a name pasted into a statement would break it.
    // Creating, renaming and deleting each write such a name to the catalogue, and the rows are
    // read back after each step.
    void aNameWithAnApostropheGoesThroughEveryFlow()
    {
        startOn(u"A"_s);
        answerNewLibrary(u"O'Neil"_s, 0);
        control<QPushButton>(u"cmdNew"_s)->click();
        QCOMPARE(catalogueRows(), u"A:1|B:0|C:2|O'Neil:0"_s);
        QCOMPARE(storedCurrent(), u"O'Neil"_s);

        m_dialogs->answerInput(u"it's"_s);
        control<QPushButton>(u"cmdRename"_s)->click();
        QCOMPARE(catalogueRows(), u"A:1|B:0|C:2|it's:0"_s);
        QVERIFY(exists(u"it's/config.ini"_s));
        m_dialogs->answerChoice(0); // delete: Yes

        control<QPushButton>(u"cmdDel"_s)->click();
        QCOMPARE(catalogueRows(), u"A:1|B:0|C:2"_s);
        QVERIFY(!exists(u"it's"_s));
        QCOMPARE(m_dialogs->messages().size(), 0);
    }

    // The close must store the pending edit once and leave no editor behind. A second unload entry
    // would mean that the edit is written twice.
    void closingTheWindowClosesTheEditorOnce()
    {
        startOn(u"B"_s);
        QVERIFY(m_window->close());
        QCOMPARE(m_log, QStringList({u"unload B"_s}));
        QVERIFY(!m_window->editor());
        QVERIFY(exists(u"B/pending.txt"_s));
    }
};

} // namespace ivr::test

// The class lies in a namespace, so its full name is given. The .moc file is included below
// because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(ivr::test::MainWindowTest)
#include "tst_mainwindow.moc"
