// Make writes what the library stores. With changes on screen that are not stored yet, every
// Make (the editor's and the preview's), every restore from the history and every rehearsed call
// (which runs on what is stored) first asks Save, Discard or Cancel, in both editors.

#include "catalogue/catalogue.h"
#include "editor/systemsettings.h"
#include "settings/libraryhistory.h"
#include "settings/profilestore.h"
#include "settings/settings.h"
#include "support/programfolder.h"
#include "support/treedigest.h"
#include "support/ui/scripteddialogs.h"
#include "ui/frmmain.h"
#include "ui/frmmainmode1.h"
#include "voiceset/voicesetcompare.h"

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <algorithm>
#include <memory>

using namespace Qt::Literals::StringLiterals;
using namespace ivr;
using namespace ivr::test;

namespace {

// The values 0, 1 and 2 are handed to answerChoice as they stand, so their order must stay that of
// the question's buttons.
enum Answer
{
    Save,
    Discard,
    Cancel
};

// One editor on a copy of the delivered data, with one change made on screen and not stored.
class Editor
{
public:
    // The initialisers build on one another: the installation is taken from the program folder and
    // the library name, so both must be declared before it. Any type other than MultiSegment gets
    // the menu tree editor.
    Editor(int type, QString library)
        : m_program(ProgramData::Installed), m_type(type), m_library(std::move(library)),
          m_installation(m_program.installation(m_library, 2))
    {
        ProfileStore::shared().clear();
        // As the main window does when it opens a library.
        markOpenedForEditing(m_installation.librarySettingsPath());
        if (type == MultiSegment)
            m_window = std::make_unique<FrmMainMode1>(m_installation, &m_mainWindow);
        else
            m_window = std::make_unique<FrmMain>(m_installation, &m_mainWindow);
        m_window->show();
    }

    EditorWindow& window() { return *m_window; }
    QString settingsFile() const { return m_installation.librarySettingsPath(); }
    QByteArray settingsBytes() const { return fileContents(settingsFile()); }

    // A change that only a button of the editor stores; what it stores is `changedKey`.
    void changeOnScreen()
    {
        // Picks an index that differs from the present one, so the change is real whatever the
        // delivered data hold: 1 becomes 2, and anything else becomes 1.
        if (m_type == MultiSegment) {
            auto* type = m_window->findChild<QComboBox*>(u"cbKeyType_0"_s);
            const int other = type->currentIndex() == 1 ? 2 : 1;
            type->setCurrentIndex(other);
            // Qt emits activated when a user picks an entry, not when code sets the index, so the
            // signal is sent by hand.
            emit type->activated(other);
        } else {
            auto* list = m_window->findChild<QComboBox*>(u"cbOperErrCnt"_s);
            // The same idea with 4 and 5: from index 0 a first call leads to 4 and a second one to
            // 5, so two calls in a row give two different states.
            list->setCurrentIndex(list->currentIndex() == 4 ? 5 : 4);
        }
        // On failure QVERIFY returns from this helper alone; the calling test goes on, though
        // already marked as failed.
        QVERIFY(m_window->hasUnsavedChanges());
    }

    QString outputFolder() const
    {
        // The multi-segment set has a fixed place in the program folder, while the menu tree's
        // folder is read from the library's settings.
        if (m_type == MultiSegment)
            return m_program.filePath(u"ogm/RAZUDUZU"_s);
        return shownFolder(Settings(m_installation), 1);
    }

    // Whether the output folder holds exactly what Make of the stored library writes.
    bool outputMatchesStoredLibrary() const
    {
        // Empties the shared store first, so that the comparison starts from the stored library
        // and not from values held in memory.
        ProfileStore::shared().clear();
        const int type = m_type == MultiSegment ? MultiSegment : Ordinary;
        // A missing folder counts as no match and is ruled out before the comparison, whose empty
        // result means that no difference was found.
        return QDir(outputFolder()).exists() &&
               compareWithFolder(Settings(m_installation), type, outputFolder()).isEmpty();
    }

    QPushButton* button(const QString& name) const
    {
        return m_window->findChild<QPushButton*>(name);
    }

private:
    TemporaryProgramFolder m_program;
    int m_type;
    QString m_library;
    Installation m_installation;
    QWidget m_mainWindow;
    // Declared last and so destroyed first, while the main window, the installation and the folder
    // it was given still exist.
    std::unique_ptr<EditorWindow> m_window;
};

// The two editors name their Make button differently. The preview's own button is called cmdMake
// in both cases and is looked up in the dialog instead.
QString makeButton(int type)
{
    return type == MultiSegment ? u"cmdMake"_s : u"cmdBulkCreate"_s;
}

} // namespace

// Each row builds its own Editor on a fresh copy of the program folder, so what one row saves,
// makes or restores cannot reach another.
class TestMakeWithUnsaved : public QObject
{
    Q_OBJECT

private slots:
    void makeAsksFirstAndWritesTheStoredLibrary_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("throughPreview");
        QTest::addColumn<int>("answer");
        // Two editors, two ways to Make and three answers give twelve rows. The enum values are
        // cast to int because the columns are declared as int.
        for (const int type : {int(Default), int(MultiSegment)}) {
            const char* editor = type == MultiSegment ? "multi-segment" : "menu tree";
            for (const bool preview : {false, true}) {
                const char* how = preview ? "preview's Make" : "Make";
                QTest::addRow("%s, %s, Save", editor, how) << type << preview << int(Save);
                QTest::addRow("%s, %s, Discard", editor, how) << type << preview << int(Discard);
                QTest::addRow("%s, %s, Cancel", editor, how) << type << preview << int(Cancel);
            }
        }
    }

    void makeAsksFirstAndWritesTheStoredLibrary()
    {
        QFETCH(int, type);
        QFETCH(bool, throughPreview);
        QFETCH(int, answer);
        Editor editor(type, type == MultiSegment ? u"MultiSegment"_s : u"Default"_s);
        // The settings, the output path and the output's digest are taken before the change on
        // screen, as the state that Cancel has to leave alone.
        const QByteArray storedBefore = editor.settingsBytes();
        const QString output = editor.outputFolder();
        // An output folder that does not exist yet is recorded as an empty list, since there may
        // be no earlier set to digest.
        const QStringList outputBefore = QDir(output).exists() ? treeDigest(output) : QStringList();
        editor.changeOnScreen();

        ScriptedDialogs dialogs;
        dialogs.answerChoice(answer);
        // The answers are queued before the click, in the order in which the boxes appear: first
        // the question, then the preview. Cancel stops before the preview opens, so an answer
        // queued for it would be left over and fail the check for pending answers below.
        if (throughPreview && answer != Cancel) {
            dialogs.answerDialog([](QDialog& preview) {
                auto* make = preview.findChild<QPushButton*>(u"cmdMake"_s);
                QVERIFY(make && make->isEnabled());
                make->click();
            });
        }
        QTest::mouseClick(editor.button(throughPreview ? u"cmdPreview"_s : makeButton(type)),
                          Qt::LeftButton);

        QVERIFY(!dialogs.questions().isEmpty());
        QCOMPARE(dialogs.questions().first().buttons.size(), 3);
        // No answer may be left over: with the preview this proves that its dialog did open and
        // that its Make was reached.
        QCOMPARE(dialogs.pendingAnswers(), 0);
        if (answer == Cancel) {
            QCOMPARE(QDir(output).exists() ? treeDigest(output) : QStringList(), outputBefore);
            QCOMPARE(editor.settingsBytes(), storedBefore);
            QVERIFY(editor.window().hasUnsavedChanges());
            return;
        }
        QVERIFY(!editor.window().hasUnsavedChanges());
        // The file must change with Save and stay the same byte for byte with Discard; one
        // comparison covers both answers.
        QCOMPARE(editor.settingsBytes() != storedBefore, answer == Save);
        QVERIFY(editor.outputMatchesStoredLibrary());
    }

    void restoringFromTheHistoryAsksFirst_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("answer");
        for (const int type : {int(Default), int(MultiSegment)}) {
            const char* editor = type == MultiSegment ? "multi-segment" : "menu tree";
            QTest::addRow("%s, Save", editor) << type << int(Save);
            QTest::addRow("%s, Discard", editor) << type << int(Discard);
            QTest::addRow("%s, Cancel", editor) << type << int(Cancel);
        }
    }

    // The restore replaces the settings file under the editor: what the screen holds is saved
    // first (and kept in the history), let go, or the restore does not happen.
    void restoringFromTheHistoryAsksFirst()
    {
        QFETCH(int, type);
        QFETCH(int, answer);
        Editor editor(type, type == MultiSegment ? u"MultiSegment"_s : u"Default"_s);
        // A first change stored, so that the history has a copy to restore.
        editor.changeOnScreen();
        // The second change below must start from a stored state, which is what the restore will
        // replace.
        QVERIFY(editor.window().saveChanges());
        const QByteArray stored = editor.settingsBytes();
        const int kept = int(LibraryHistory(editor.settingsFile()).entries().size());
        QVERIFY(kept > 0);
        editor.changeOnScreen();

        ScriptedDialogs dialogs;
        // Here the dialog comes first: the history opens without a question, and it is the click
        // on Restore inside it that brings up Save, Discard or Cancel.
        dialogs.answerDialog([](QDialog& history) {
            auto* list = history.findChild<QTreeWidget*>(u"lvwHistory"_s);
            QVERIFY(list && list->topLevelItemCount() > 0);
            // Takes the last entry of the list. Its contents have to differ from the stored
            // settings, or the check after the restore could not tell that the file was replaced.
            list->setCurrentItem(list->topLevelItem(list->topLevelItemCount() - 1));
            history.findChild<QPushButton*>(u"cmdRestore"_s)->click();
        });
        dialogs.answerChoice(answer);
        QTest::mouseClick(editor.button(u"cmdHistory"_s), Qt::LeftButton);

        QCOMPARE(dialogs.pendingAnswers(), 0);
        const int keptAfter = int(LibraryHistory(editor.settingsFile()).entries().size());
        // With Cancel the file, the number of history entries and the change on screen all stay as
        // they were.
        if (answer == Cancel) {
            QCOMPARE(editor.settingsBytes(), stored);
            QCOMPARE(keptAfter, kept);
            QVERIFY(editor.window().hasUnsavedChanges());
            return;
        }
        QVERIFY(editor.settingsBytes() != stored);
        // The restore keeps the state it replaces: with Save that state holds the change made
        // on screen, so it is not lost; with Discard it is the state stored before.
        QCOMPARE(keptAfter, kept + 2);
        const LibraryHistory history(editor.settingsFile());
        const QList<HistoryEntry> entries = history.entries();
        // Looks the entry up by its reason rather than its position, because the restore adds more
        // than one entry.
        const auto replaced =
            std::find_if(entries.cbegin(), entries.cend(), [](const HistoryEntry& entry) {
                return entry.reason == HistoryReason::BeforeRestore;
            });
        QVERIFY(replaced != entries.cend());
        // With Discard the replaced state equals the bytes stored after the first change; with
        // Save it also contains the second change and so must differ.
        QCOMPARE(history.contents(*replaced) == stored, answer == Discard);
    }

    void rehearsalAsksFirst_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("answer");
        for (const int type : {int(Default), int(MultiSegment)}) {
            const char* editor = type == MultiSegment ? "multi-segment" : "menu tree";
            QTest::addRow("%s, Save", editor) << type << int(Save);
            QTest::addRow("%s, Discard", editor) << type << int(Discard);
            QTest::addRow("%s, Cancel", editor) << type << int(Cancel);
        }
    }

    // Unlike the Make test, this one allows exactly one question. No answer is queued for the
    // rehearsal dialog itself, as the test needs to know no more than whether it opened.
    void rehearsalAsksFirst()
    {
        QFETCH(int, type);
        QFETCH(int, answer);
        Editor editor(type, type == MultiSegment ? u"MultiSegment"_s : u"Default"_s);
        const QByteArray storedBefore = editor.settingsBytes();
        editor.changeOnScreen();

        ScriptedDialogs dialogs;
        dialogs.answerChoice(answer);
        QTest::mouseClick(editor.button(u"cmdRehearse"_s), Qt::LeftButton);

        QCOMPARE(dialogs.questions().size(), 1);
        QCOMPARE(dialogs.questions().first().buttons.size(), 3);
        // The last box shown tells whether the rehearsal started: a dialog after Save or Discard,
        // but still the question itself after Cancel.
        const bool opened = dialogs.shown().last().kind == ScriptedDialogs::Kind::Dialog;
        QCOMPARE(opened, answer != Cancel);
        // The change on screen is still pending after Cancel alone; Save has stored it and Discard
        // has dropped it.
        QCOMPARE(editor.window().hasUnsavedChanges(), answer == Cancel);
        QCOMPARE(editor.settingsBytes() != storedBefore, answer == Save);
    }
};

QTEST_MAIN(TestMakeWithUnsaved)
#include "tst_makewithunsaved.moc"
