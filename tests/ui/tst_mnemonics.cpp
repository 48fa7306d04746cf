// Mnemonics: which letter a caption gets, and that buttons of the main window and of the editor
// it hosts never share one unless they read the same.

#include "support/programfolder.h"
#include "support/ui/picklibrary.h"
#include "support/ui/scripteddialogs.h"
#include "ui/editorwindow.h"
#include "ui/mainwindow.h"
#include "ui/mnemonics.h"

#include <QPushButton>
#include <QTest>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;
using namespace ivr;
using namespace ivr::test;

// The functions ending in _data run before the test of the same name and fill a table; Qt Test
// then calls the test once per row, so a new case is a new row and needs no new function.
class TestMnemonics : public QObject
{
    Q_OBJECT

private slots:
    void choosesTheFirstFreeLetter_data();
    void choosesTheFirstFreeLetter();
    void buttonsOfTheWindowAndItsEditorNeverShareALetter_data();
    void buttonsOfTheWindowAndItsEditorNeverShareALetter();
};

// The letters in taken are upper case, and takenAfter shows what the call adds to them. For "make"
// with M taken, the m is passed over although its case differs, the a gets the ampersand, and A
// joins the set in upper case.
void TestMnemonics::choosesTheFirstFreeLetter_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("taken");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("takenAfter");
    QTest::addColumn<QString>("plain"); // as a box title shows it

    QTest::newRow("first letter") << u"Make"_s << u""_s << u"&Make"_s << u"M"_s << u"Make"_s;
    QTest::newRow("case does not matter")
        << u"make"_s << u"M"_s << u"m&ake"_s << u"AM"_s << u"make"_s;
    QTest::newRow("digit") << u"1 more"_s << u""_s << u"&1 more"_s << u"1"_s << u"1 more"_s;
    QTest::newRow("skips spaces and dots")
        << u"... Go"_s << u""_s << u"... &Go"_s << u"G"_s << u"... Go"_s;
    // A caption that brings its own letter comes back unchanged and that letter is not added to
    // the set: U is still absent afterwards.
    QTest::newRow("keeps its own") << u"&Undo"_s << u""_s << u"&Undo"_s << u""_s << u"Undo"_s;
    QTest::newRow("keeps its own even if taken")
        << u"Re&do"_s << u"D"_s << u"Re&do"_s << u"D"_s << u"Redo"_s;
    // A doubled ampersand is Qt's way of writing a plain one. It stays doubled in the result, the
    // next free letter B is marked, and the plain text shows a single ampersand.
    QTest::newRow("plain ampersand is no mnemonic")
        << u"A && B"_s << u"A"_s << u"A && &B"_s << u"AB"_s << u"A & B"_s;
    QTest::newRow("every letter taken") << u"Ok"_s << u"KO"_s << u"Ok"_s << u"KO"_s << u"Ok"_s;
    // With no Latin letter or digit to underline, the first free letter of the alphabet is
    // appended in brackets: A is taken, so B. Taking the mnemonic out removes the brackets too.
    QTest::newRow("Chinese caption gets a suffix")
        << u"保存"_s << u"A"_s << u"保存(&B)"_s << u"AB"_s << u"保存"_s;
    QTest::newRow("suffix before an ellipsis")
        << u"历史记录..."_s << u""_s << u"历史记录(&A)..."_s << u"A"_s << u"历史记录..."_s;
    QTest::newRow("suffix from the language file kept")
        << u"预览(&P)"_s << u""_s << u"预览(&P)"_s << u""_s << u"预览"_s;
    QTest::newRow("signs alone stay") << u"..."_s << u""_s << u"..."_s << u""_s << u"..."_s;
    QTest::newRow("Latin inside Chinese")
        << u"生成 MP3"_s << u""_s << u"生成 &MP3"_s << u"M"_s << u"生成 MP3"_s;
    QTest::newRow("empty") << QString() << u""_s << QString() << u""_s << QString();
}

void TestMnemonics::choosesTheFirstFreeLetter()
{
    QFETCH(QString, caption);
    QFETCH(QString, taken);
    QFETCH(QString, expected);
    QFETCH(QString, takenAfter);
    QFETCH(QString, plain);

    QSet<QChar> letters(taken.cbegin(), taken.cend());
    // The call changes letters in place, so the set must be compared after it.
    QCOMPARE(withMnemonic(caption, letters), expected);
    QCOMPARE(letters, QSet<QChar>(takenAfter.cbegin(), takenAfter.cend()));
    QCOMPARE(withoutMnemonic(expected), plain);
}

// Two libraries in three languages give six rows, since captions, and with them the letters,
// depend on both.
void TestMnemonics::buttonsOfTheWindowAndItsEditorNeverShareALetter_data()
{
    QTest::addColumn<QString>("library");
    QTest::addColumn<int>("language");
    for (int language = 0; language < 3; ++language) {
        QTest::addRow("menu tree, language %d", language) << u"Default"_s << language;
        QTest::addRow("multi-segment, language %d", language) << u"MultiSegment"_s << language;
    }
}

void TestMnemonics::buttonsOfTheWindowAndItsEditorNeverShareALetter()
{
    QFETCH(QString, library);
    QFETCH(int, language);

    // Locals are destroyed in reverse order, so the folder outlives the installation and the
    // window that use it.
    const TemporaryProgramFolder program(ProgramData::Installed);
    Installation installation = program.installation(QString(), language);
    ScriptedDialogs dialogs;
    MainWindow window(installation);
    QCOMPARE(window.load(), MainWindow::LoadResult::Shown);
    // On screen, as the program shows it: an editor's buttons get letters once it is shown.
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Open the other library first so that the editor under test replaces one that was closed.
    const QString other = library == u"Default"_s ? u"MultiSegment"_s : u"Default"_s;
    QVERIFY(pickLibrary(window, other));
    QVERIFY(pickLibrary(window, library));
    QCOMPARE(installation.currentLibrary, library);
    // Taken only after the last pick, because opening a library replaces the editor.
    EditorWindow* editor = window.editor();
    QVERIFY(editor);

    QMap<QChar, QString> owners; // letter -> caption
    int editorButtons = 0;
    for (const QPushButton* button : window.findChildren<QPushButton*>()) {
        // findChildren also returns buttons in separate windows parented to this one; isAncestorOf
        // is false for those, as it asks for the same window.
        if (!window.isAncestorOf(button) || button->text().isEmpty())
            continue;
        // Climbs from the button to the window and notes any editor on the way other than the
        // current one. The check above guarantees that the climb reaches the window and not a null
        // parent.
        bool closed = false;
        for (const QWidget* w = button; w != &window; w = w->parentWidget())
            closed = closed || (qobject_cast<const EditorWindow*>(w) && w != editor);
        if (closed)
            continue;
        // Adds 1 for a button inside the editor, before captions without letters are skipped.
        editorButtons += editor->isAncestorOf(button);
        // "..." beside a folder box has nothing to underline.
        if (!std::any_of(button->text().cbegin(), button->text().cend(),
                         [](QChar c) { return c.isLetter(); }))
            continue;
        const QChar letter = mnemonicOf(button->text());
        QVERIFY2(!letter.isNull(), qPrintable(button->objectName() + u" has none"_s));
        // Buttons of the same caption (a Browse button on each prompt row) share theirs: Alt and
        // the letter go from one to the next.
        QVERIFY2(
            !owners.contains(letter) || owners.value(letter) == button->text(),
            qPrintable(owners.value(letter) + u" and "_s + button->text() + u" share "_s + letter));
        owners.insert(letter, button->text());
    }
    // Without this the test would pass even if no button of the editor had been looked at.
    QVERIFY(editorButtons > 0);
}

QTEST_MAIN(TestMnemonics)
#include "tst_mnemonics.moc"
