// The two windows that read a voice file set back: "New library from voice file set..." in the
// main window and "Compare with folder..." in the preview.

#include "catalogue/catalogue.h"
#include "settings/profilestore.h"
#include "settings/settings.h"
#include "support/programfolder.h"
#include "support/ui/plaineditor.h"
#include "support/ui/scripteddialogs.h"
#include "ui/editorwindow.h"
#include "ui/frmmain.h"
#include "ui/mainwindow.h"
#include "voiceset/openedlibraryplan.h"
#include "voiceset/voicesetwriter.h"

#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace ivr;
using namespace ivr::test;

namespace {

// Writes what Make of the library writes into a folder of its own, as an exchange holds it.
QString makeSetOutside(const TemporaryProgramFolder& program, const QString& library,
                       const QString& folder)
{
    // The set is planned from a fresh Installation for the named library, read at the moment of
    // the call. Two calls with a settings change in between therefore give two sets that differ by
    // exactly that change.
    const Installation installation = program.installation(library);
    VoiceSetPlan plan = openedLibraryPlan(Settings(installation), Ordinary);
    // The redirect has to come before writeVoiceSet(), which takes its target from the plan. The
    // files then land in a folder beside the libraries under the temporary program folder, where a
    // test can treat them as a set that came from elsewhere.
    plan.outputFolder = program.filePath(folder);
    writeVoiceSet(plan);
    return plan.outputFolder;
}

} // namespace

// Each test works on its own temporary copy of the installed program data, so the sets, settings
// and libraries one test writes are gone before the next one starts.
class TestImportCompare : public QObject
{
    Q_OBJECT

private slots:
    void compareNamesTheChangedKey();
    void importMakesTheLibraryAndOpensIt();
    void importSummaryIsInTheWindowLanguage();
};

// Two sets are made around one changed setting, and the preview then compares the library as it
// now stands with the older set, the newer set and a folder that does not exist. One run thus
// covers a difference, a match and a failure.
void TestImportCompare::compareNamesTheChangedKey()
{
    const TemporaryProgramFolder program(ProgramData::Installed);
    Installation installation = program.installation(u"Default"_s);
    const QString before = makeSetOutside(program, u"Default"_s, u"before"_s);
    Settings(installation).WriteFileNameValue(u"11_c2"_s, u"1"_s);
    // The profile store is shared by the whole process. It is emptied between the change and the
    // second set, so that what was held while making the first set cannot shape the second.
    ProfileStore::shared().clear();
    const QString after = makeSetOutside(program, u"Default"_s, u"after"_s);

    ScriptedDialogs dialogs;
    // Declared before the editor on purpose: locals are destroyed in reverse order, so the child
    // editor goes first and takes itself off its parent. The other way round, the parent would
    // delete a child that lives on the stack.
    QWidget mainWindow;
    FrmMain editor(installation, &mainWindow);
    editor.show();
    dialogs.answerPickFolder(before);
    dialogs.answerPickFolder(after);
    dialogs.answerPickFolder(program.filePath(u"nowhere"_s));
    // The answers are queued before the preview is opened, because this callback runs while the
    // dialog is up. A check that fails in here leaves only the callback; the test function itself
    // runs on.
    dialogs.answerDialog([&](QDialog& preview) {
        auto* compare = preview.findChild<QPushButton*>(u"cmdCompare"_s);
        QVERIFY(compare && !compare->isHidden());
        // Each click uses up one queued folder, in the order queued: before, after, nowhere. The
        // messages further down are indexed in that same order.
        for (int pick = 0; pick < 3; ++pick)
            QTest::mouseClick(compare, Qt::LeftButton);
        QTest::mouseClick(preview.findChild<QPushButton*>(u"cmdClose"_s), Qt::LeftButton);
    });
    QTest::mouseClick(editor.findChild<QPushButton*>(u"cmdPreview"_s), Qt::LeftButton);

    const QList<ScriptedDialogs::Shown> messages = dialogs.messages();
    QCOMPARE(messages.size(), 3);
    const QStringList lines = messages[0].text.split(u'\n');
    QCOMPARE(lines.size(), 3); // the heading and one change of two lines
    // The old set's name stands left of the arrow and the name Make would write now stands right.
    // Setting 11_c2 to 1 shows in the last character before the extension, which goes from @ to A.
    QCOMPARE(lines[1], u"Change: 11%%%E@@.mp3 \u2192 11%%%E@A.mp3"_s);
    // The second line says where the change comes from. Only the menu and key and the closing
    // field name are fixed here, so whatever stands around them may vary.
    QVERIFY2(lines[2].contains(u"Day menu\\Key #1: "_s) && lines[2].endsWith(u"Extension #2"_s),
             qPrintable(lines[2]));
    QCOMPARE(messages[1].icon, Dialogs::Icon::Information); // Make writes exactly that folder
    QCOMPARE(messages[1].text, u"Make would write exactly the files in this folder."_s);
    QCOMPARE(messages[2].icon, Dialogs::Icon::Critical); // a folder that is not there
    QVERIFY(dialogs.unanswered().isEmpty());
}

// One window runs the import twice, first under a free name and then under one that is taken, so
// the second half also shows that a refusal leaves the editor alone.
void TestImportCompare::importMakesTheLibraryAndOpensIt()
{
    const TemporaryProgramFolder program(ProgramData::Installed);
    const QString set = makeSetOutside(program, u"Default"_s, u"exchange"_s);
    // This file is added after the set was written, so it is the one thing in the folder that Make
    // did not produce, and the summary has to mention it.
    program.writeFile(u"exchange/readme.txt"_s, "not a voice file");
    Installation installation = program.installation();
    ScriptedDialogs dialogs;
    QStringList opened;
    // The factory notes which library is current and which type is asked for at the moment an
    // editor is built, then hands back a plain one. An import that opened the editor before
    // switching library would log the old name.
    MainWindow window(installation,
                      [&](int type, Installation& current, QWidget*, QWidget* parent) {
                          opened << u"%1 type %2"_s.arg(current.currentLibrary).arg(type);
                          return new PlainEditor(parent);
                      });
    QCOMPARE(window.load(), MainWindow::LoadResult::Shown);
    // Loading has already opened the start library's editor, so the log is emptied to leave just
    // what the import opens.
    opened.clear();

    dialogs.answerPickFolder(set);
    dialogs.answerInput(u"From exchange"_s);
    QTest::mouseClick(window.findChild<QPushButton*>(u"cmdImportSet"_s), Qt::LeftButton);

    QCOMPARE(opened, QStringList{u"From exchange type 0"_s});
    QCOMPARE(window.findChild<QComboBox*>(u"cbRecorderName"_s)->currentText(), u"From exchange"_s);
    const QList<ScriptedDialogs::Shown> messages = dialogs.messages();
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages[0].text.contains(u"readme.txt"_s), qPrintable(messages[0].text));
    // Make of the new library would not write the file the set has besides its voice files.
    QVERIFY2(messages[0].text.contains(
                 u"\n\nMake of the new library would change the set:\nRemove: readme.txt\n"_s),
             qPrintable(messages[0].text));
    // A separate Catalogue object reads the stored type back from the file, so this checks what
    // was written and not what the window remembers. Comparing with an optional makes an empty
    // result fail as well.
    QCOMPARE(Catalogue(installation.cataloguePath()).GetLibraryType(u"From exchange"_s),
             std::optional<int>(Ordinary));

    // A name that is taken: refused with the reason, nothing opened.
    opened.clear();
    dialogs.answerPickFolder(set);
    dialogs.answerInput(u"Default"_s);
    QTest::mouseClick(window.findChild<QPushButton*>(u"cmdImportSet"_s), Qt::LeftButton);
    QCOMPARE(opened, QStringList());
    // The messages add up over the test: the summary of the first import and the refusal of the
    // second make two, and the refusal is the last.
    QCOMPARE(dialogs.messages().size(), 2);
    QCOMPARE(dialogs.messages().last().icon, Dialogs::Icon::Critical);
    QVERIFY(dialogs.unanswered().isEmpty());
}

// The notes come from the language file like every other text of the window.
void TestImportCompare::importSummaryIsInTheWindowLanguage()
{
    const TemporaryProgramFolder program(ProgramData::Installed);
    const QString set = makeSetOutside(program, u"Default"_s, u"exchange"_s);
    program.writeFile(u"exchange/readme.txt"_s, "not a voice file");
    // The 1 passed as second argument selects the language in which the summary is expected below,
    // which is Chinese.
    Installation installation = program.installation({}, 1);
    ScriptedDialogs dialogs;
    MainWindow window(installation, [&](int, Installation&, QWidget*, QWidget* parent) {
        return new PlainEditor(parent);
    });
    QCOMPARE(window.load(), MainWindow::LoadResult::Shown);

    dialogs.answerPickFolder(set);
    dialogs.answerInput(u"From exchange"_s);
    QTest::mouseClick(window.findChild<QPushButton*>(u"cmdImportSet"_s), Qt::LeftButton);

    const QList<ScriptedDialogs::Shown> messages = dialogs.messages();
    QCOMPARE(messages.size(), 1);
    // The text is split first so that contains() looks for a whole line. A heading or note with
    // extra words around it would not match, unlike a search within one long string.
    const QStringList lines = messages[0].text.split(u'\n');
    QVERIFY2(lines.contains(u"未能导入："_s) && lines.contains(u"备注："_s) &&
                 lines.contains(u"新语音库的生成会更改该语音文件集："_s) &&
                 lines.contains(u"删除： readme.txt"_s),
             qPrintable(messages[0].text));
    QVERIFY2(
        lines.contains(u"readme.txt：生成不会写出这种文件（只写出 SFTONE.wav 和 .mp3 文件）。"_s),
        qPrintable(messages[0].text));
    QVERIFY2(
        lines.contains(u"文件名不能说明机型，已取模板读入文件名最多的机型 M408J-TQ（机型 0）。"_s),
        qPrintable(messages[0].text));
    QVERIFY(dialogs.unanswered().isEmpty());
}

QTEST_MAIN(TestImportCompare)
#include "tst_importcompare.moc"
