// The Preview buttons of both editors: the table lists what Make writes, marks what stops it,
// offers Make only when nothing is marked, and exports the call flow.
#include "catalogue/catalogue.h"
#include "settings/profilestore.h"
#include "settings/settings.h"
#include "support/programfolder.h"
#include "support/ui/scripteddialogs.h"
#include "ui/frmmain.h"
#include "ui/frmmainmode1.h"
#include "ui/previewwindow.h"
#include "voiceset/openedlibraryplan.h"
#include "voiceset/planreport.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <memory>

using namespace Qt::Literals::StringLiterals;
using namespace ivr;
using ivr::test::ProgramData;
using ivr::test::ScriptedDialogs;
using ivr::test::TemporaryProgramFolder;

namespace {

// The expected names come from the same openedLibraryPlan the settings lead to, in plan order. The
// tests compare them with the table unsorted, so the order of the rows is checked as well as their
// content.
QStringList plannedNames(const Settings& settings, int type)
{
    QStringList names;
    for (const VoiceSetEntry& entry : openedLibraryPlan(settings, type).entries)
        names << entry.fileName;
    return names;
}

// Every cell of the column needs an item, since item() gives null for a cell that was never filled
// and the result is dereferenced at once.
QStringList tableColumn(const QTableWidget& table, int column)
{
    QStringList texts;
    for (int row = 0; row < table.rowCount(); ++row)
        texts << table.item(row, column)->text();
    return texts;
}

// What the handler saw of the preview when it was shown.
struct Seen
{
    QStringList fileNames;
    QStringList problems;
    bool makeEnabled = false;
    bool exportEnabled = false;
    int tabs = 0;
    // Rows whose first cell has any background brush. Blocking problems and mere warnings both
    // land here; only the colour tells them apart.
    QList<int> markedRows;
    QStringList listedProblems;  // lstProblems, when shown
    // It stays -1 when lstProblems is hidden or empty, so a comparison with a real row fails.
    int selectedAfterClick = -1; // the table row a click on the first listed problem selects
    int columnsWidth = 0;        // all columns but the last, which takes what is left
    int tableWidth = 0;
    bool tooltipsHoldTheText = true;
};

// Copies everything out while the dialog is alive, because the tests do their checks after it has
// closed. It has a side effect: the click on the first listed problem moves the table's current
// row. A dialog without tblFiles gives the default Seen, with no names and Make counted as off.
Seen inspect(QDialog& dialog)
{
    Seen seen;
    const auto* table = dialog.findChild<QTableWidget*>(u"tblFiles"_s);
    if (!table)
        return seen;
    // The widths below are only meaningful once the dialog has been laid out, so it is shown and
    // its pending events are handled before anything is measured.
    dialog.show();
    QCoreApplication::processEvents();
    // The bound leaves out the last column: with five columns, 0 to 3 are added up.
    for (int column = 0; column + 1 < table->columnCount(); ++column)
        seen.columnsWidth += table->columnWidth(column);
    seen.tableWidth = table->viewport()->width();
    for (int row = 0; row < table->rowCount(); ++row) {
        for (int column = 0; column < table->columnCount(); ++column) {
            const QTableWidgetItem* item = table->item(row, column);
            // One cell whose tooltip does not begin with its text turns the flag off for good. The
            // tooltip may say more than the cell does.
            seen.tooltipsHoldTheText =
                seen.tooltipsHoldTheText && item->toolTip().startsWith(item->text());
        }
    }
    seen.fileNames = tableColumn(*table, 0);
    seen.problems = tableColumn(*table, PreviewWindow::columnCount - 1);
    for (int row = 0; row < table->rowCount(); ++row) {
        if (table->item(row, 0)->background().style() != Qt::NoBrush)
            seen.markedRows << row;
    }
    seen.makeEnabled = dialog.findChild<QPushButton*>(u"cmdMake"_s)->isEnabled();
    seen.exportEnabled = dialog.findChild<QPushButton*>(u"cmdExport"_s)->isEnabled();
    seen.tabs = dialog.findChild<QTabWidget*>(u"tbsPreview"_s)->count();
    auto* problems = dialog.findChild<QListWidget*>(u"lstProblems"_s);
    // isHidden asks about the list itself. isVisible would also be false when merely a parent of
    // the list is not showing.
    if (!problems->isHidden()) {
        for (int i = 0; i < problems->count(); ++i)
            seen.listedProblems << problems->item(i)->text();
        if (problems->count() > 0) {
            // The signal is emitted directly, so the item need not be scrolled into view. Slots
            // connected in the usual way run before emit returns, which is why the current row can
            // be read on the next line.
            emit problems->itemClicked(problems->item(0));
            seen.selectedAfterClick = table->currentRow();
        }
    }
    return seen;
}

// Holds one editor with the program folder it works on. The member order matters: m_folder must
// exist before m_installation is made from it, and m_window comes last so that it is destroyed
// first, while the installation and main window it was given still exist.
class Editors
{
public:
    explicit Editors(const QString& library) : m_installation(m_folder.installation(library))
    {
        // The store is shared by the whole process, so it is emptied to keep profiles of an
        // earlier test's folder out of this one.
        ProfileStore::shared().clear();
    }

    // The reference returned points into m_window. A second open() replaces and destroys that
    // window, which leaves the earlier reference dangling.
    template <typename Window> Window& open()
    {
        auto window = std::make_unique<Window>(m_installation, &m_mainWindow);
        // Taken before the move, after which the local pointer is empty.
        Window& opened = *window;
        m_window = std::move(window);
        m_window->show();
        return opened;
    }
    // The handler for the preview has to be registered with ScriptedDialogs before this call. The
    // tests read what their handler captured as soon as it returns.
    void clickPreview()
    {
        QTest::mouseClick(m_window->findChild<QPushButton*>(u"cmdPreview"_s), Qt::LeftButton);
    }

    const TemporaryProgramFolder& folder() const { return m_folder; }
    const Installation& installation() const { return m_installation; }
    Settings settings() const { return Settings(m_installation); }

private:
    TemporaryProgramFolder m_folder{ProgramData::Installed};
    Installation m_installation;
    QWidget m_mainWindow;
    std::unique_ptr<QWidget> m_window;
};

// Sends a real mouse click, which a disabled button ignores. That lets a test press Make while it
// is off and see that nothing comes of it.
void clickButton(QDialog& dialog, const QString& name)
{
    QTest::mouseClick(dialog.findChild<QPushButton*>(name), Qt::LeftButton);
}

} // namespace

// Each test builds its own Editors and so gets a fresh program folder; files removed or written in
// one test do not reach the next.
class TestPreviewWindow : public QObject
{
    Q_OBJECT

private slots:
    void menuPreviewListsWhatMakeWrites_data();
    void menuPreviewListsWhatMakeWrites();
    void markedRowsKeepMakeOff();
    void warnedRowsKeepMakeOn();
    void segmentPreview();
    void exportsTheCallFlow_data();
    void exportsTheCallFlow();
    void exportFailureIsShown();
};

void TestPreviewWindow::menuPreviewListsWhatMakeWrites_data()
{
    QTest::addColumn<bool>("make");
    // The row that only closes the window proves that looking at the preview writes no file and
    // shows no message.
    QTest::newRow("closed") << false;
    QTest::newRow("make") << true;
}

void TestPreviewWindow::menuPreviewListsWhatMakeWrites()
{
    QFETCH(bool, make);
    Editors editors(u"Default"_s);
    ScriptedDialogs dialogs;
    editors.open<FrmMain>();
    Seen seen;
    dialogs.answerDialog([&](QDialog& dialog) {
        seen = inspect(dialog);
        // Either button ends the dialog, so inspect has to come first.
        clickButton(dialog, make ? u"cmdMake"_s : u"cmdClose"_s);
    });
    editors.clickPreview();

    const QStringList planned = plannedNames(editors.settings(), LibraryType::Default);
    QCOMPARE(seen.fileNames, planned);
    QVERIFY(seen.markedRows.isEmpty());
    // Joining all the cells checks in one go that no row has a problem text.
    QVERIFY(seen.problems.join(QString()).isEmpty());
    QVERIFY(seen.listedProblems.isEmpty());
    QVERIFY(seen.makeEnabled);
    QVERIFY(seen.exportEnabled);
    // The menu library has a second tab; the multi-segment library in segmentPreview has just one.
    QCOMPARE(seen.tabs, 2);
    QCOMPARE(dialogs.shown().first().text, u"frmPreview"_s);
    // Every column within the window, the last one too; what is cut shows in its tooltip.
    QVERIFY2(seen.columnsWidth + 80 <= seen.tableWidth,
             qPrintable(u"%1 of %2"_s.arg(seen.columnsWidth).arg(seen.tableWidth)));
    QVERIFY(seen.tooltipsHoldTheText);

    const QString output = editors.folder().filePath(u"Default/RAZUDUZU"_s);
    if (!make) {
        QVERIFY(QDir(output).entryList(QDir::Files).isEmpty());
        QVERIFY(dialogs.messages().isEmpty());
        return;
    }
    // The plan has its own order while the directory listing comes by name, so a sorted copy is
    // compared. Equality also rules out files beyond the plan.
    QStringList sortedPlan = planned;
    sortedPlan.sort();
    QCOMPARE(QDir(output).entryList(QDir::Files, QDir::Name), sortedPlan);
    QCOMPARE(dialogs.messages().size(), 1);
    QCOMPARE(dialogs.messages().first().icon, Dialogs::Icon::Information);
}

void TestPreviewWindow::markedRowsKeepMakeOff()
{
    Editors editors(u"Default"_s);
    QVERIFY(QFile::remove(editors.folder().filePath(u"Default/src/sales.mp3"_s)));
    // The only file in the output folder beforehand. Finding exactly this name at the end shows
    // that the refused Make neither added files nor emptied the folder.
    editors.folder().writeFile(u"Default/RAZUDUZU/9A%%%E%%.mp3"_s, "earlier");
    ScriptedDialogs dialogs;
    editors.open<FrmMain>();
    Seen seen;
    // Neither Rejected (0) nor Accepted (1), so the check below fails if the handler never ran.
    int result = -1;
    QString status;
    dialogs.answerDialog([&](QDialog& dialog) {
        seen = inspect(dialog);
        status = dialog.findChild<QLabel*>(u"lbStatus"_s)->text();
        clickButton(dialog, u"cmdMake"_s); // refused: nothing may be made
        // Read before Close is pressed, so it reflects the click on Make alone. Had that click
        // accepted the dialog, the result would be 1.
        result = dialog.result();
        clickButton(dialog, u"cmdClose"_s);
    });
    editors.clickPreview();

    QCOMPARE(seen.fileNames, plannedNames(editors.settings(), LibraryType::Default));
    const qsizetype salesRow = seen.fileNames.indexOf(u"11%%%E@@.mp3"_s);
    // This also guards the lines below: if the name is missing, salesRow is -1, which no marked
    // row can equal, and the test ends before at(-1) is reached.
    QCOMPARE(seen.markedRows, QList<int>{int(salesRow)});
    QVERIFY2(seen.problems.at(salesRow).contains(u"sales.mp3"_s),
             qPrintable(seen.problems.at(salesRow)));
    QCOMPARE(seen.listedProblems, QStringList{seen.problems.at(salesRow)});
    QCOMPARE(seen.selectedAfterClick, int(salesRow));
    QVERIFY(!seen.makeEnabled);
    QCOMPARE(result, int(QDialog::Rejected));
    QVERIFY2(status.contains(u"Problems: 1"_s), qPrintable(status));
    QCOMPARE(QDir(editors.folder().filePath(u"Default/RAZUDUZU"_s)).entryList(QDir::Files),
             QStringList{u"9A%%%E%%.mp3"_s});
    QVERIFY(dialogs.messages().isEmpty());
}

void TestPreviewWindow::warnedRowsKeepMakeOn()
{
    Editors editors(u"Default"_s);
    // The file exists but holds plain text, so the plan can still be made and the row gets a
    // warning instead of a blocking problem.
    editors.folder().writeFile(u"Default/src/sales.mp3"_s, "Press one for sales.\n");
    ScriptedDialogs dialogs;
    editors.open<FrmMain>();
    Seen seen;
    QString status;
    // A default QColor is invalid, so the isValid check below fails if the handler did not fill
    // it.
    QColor warnedBackground;
    QString content;
    dialogs.answerDialog([&](QDialog& dialog) {
        seen = inspect(dialog);
        status = dialog.findChild<QLabel*>(u"lbStatus"_s)->text();
        const auto* table = dialog.findChild<QTableWidget*>(u"tblFiles"_s);
        const int row = int(seen.fileNames.indexOf(u"11%%%E@@.mp3"_s));
        warnedBackground = table->item(row, 0)->background().color();
        content = table->item(row, 3)->text();
        clickButton(dialog, u"cmdClose"_s);
    });
    editors.clickPreview();

    const qsizetype salesRow = seen.fileNames.indexOf(u"11%%%E@@.mp3"_s);
    QCOMPARE(seen.markedRows, QList<int>{int(salesRow)});
    QVERIFY2(seen.problems.at(salesRow).contains(u"\"sales.mp3\" is not MPEG audio"_s),
             qPrintable(seen.problems.at(salesRow)));
    // Its own colour, not that of a row that stops Make.
    QVERIFY(warnedBackground.isValid());
    // The blocking colour is written out here. If the window's colour changes, this value has to
    // change with it, or the check passes without proving anything.
    QVERIFY(warnedBackground != QColor(0xfd, 0xe2, 0xe1));
    QCOMPARE(seen.listedProblems.size(), 1);
    // For a warning the listed line may have something before the problem text, so only its end is
    // compared. A blocking problem is listed word for word, as markedRowsKeepMakeOff checks.
    QVERIFY2(seen.listedProblems.first().endsWith(seen.problems.at(salesRow)),
             qPrintable(seen.listedProblems.first()));
    QCOMPARE(seen.selectedAfterClick, int(salesRow));
    QVERIFY(seen.makeEnabled);
    // Warnings have a count of their own and must not raise the number of problems.
    QVERIFY2(status.contains(u"Problems: 0"_s) && status.contains(u"Warnings: 1"_s),
             qPrintable(status));
    // A prompt that is MP3 audio shows its format in the Content column; this one does not.
    QVERIFY2(!content.contains(u"layer III"_s), qPrintable(content));
    QVERIFY(dialogs.messages().isEmpty());
}

void TestPreviewWindow::segmentPreview()
{
    Editors editors(u"MultiSegment"_s);
    ScriptedDialogs dialogs;
    editors.open<FrmMainMode1>();
    Seen seen;
    dialogs.answerDialog([&](QDialog& dialog) {
        seen = inspect(dialog);
        clickButton(dialog, u"cmdMake"_s);
    });
    editors.clickPreview();

    const QStringList planned = plannedNames(editors.settings(), LibraryType::MultiSegment);
    QCOMPARE(seen.fileNames, planned);
    QVERIFY(seen.makeEnabled);
    QVERIFY(!seen.exportEnabled); // a multi-segment library has no menu tree to draw
    QCOMPARE(seen.tabs, 1);
    QStringList sortedPlan = planned;
    sortedPlan.sort();
    // The files of this library go below ogm, not below a folder with the library's own name.
    QCOMPARE(QDir(editors.folder().filePath(u"ogm/RAZUDUZU"_s)).entryList(QDir::Files, QDir::Name),
             sortedPlan);
    QCOMPARE(dialogs.messages().size(), 1);
}

void TestPreviewWindow::exportsTheCallFlow_data()
{
    QTest::addColumn<QString>("fileName");
    // The first bytes expected in the file, so that the format is judged by content and not by the
    // suffix.
    QTest::addColumn<QByteArray>("start");
    QTest::newRow("svg") << u"flow.svg"_s << QByteArray("<?xml");
    QTest::newRow("png") << u"flow.png"_s << QByteArray("\x89PNG");
    QTest::newRow("no suffix gives svg") << u"flow"_s << QByteArray("<?xml");
}

void TestPreviewWindow::exportsTheCallFlow()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, start);
    Editors editors(u"Default"_s);
    ScriptedDialogs dialogs;
    editors.open<FrmMain>();
    const QString path = editors.folder().filePath(fileName);
    QSizeF pictureSize;
    dialogs.answerDialog([&](QDialog& preview) {
        // The picker opens while the click on cmdExport is still being handled, so its handler has
        // to be registered inside the preview's handler and before that click.
        dialogs.answerDialog([&](QDialog& picker) {
            static_cast<QFileDialog&>(picker).selectFile(path);
            // done() is called through QDialog because QFileDialog declares its own override
            // protected. It ends the picker without a click on its buttons.
            picker.done(QDialog::Accepted);
        });
        clickButton(preview, u"cmdExport"_s);
        pictureSize =
            preview.findChild<QWidget*>(u"picCallFlow"_s)->findChild<QWidget*>()->sizeHint();
        clickButton(preview, u"cmdClose"_s);
    });
    editors.clickPreview();

    QCOMPARE(dialogs.shown().at(1).text, u"cdgExport"_s);
    // Looks for the dot in the bare file name, since the folder's path may contain dots of its
    // own. "flow" is expected as "flow.svg", while "flow.png" stays as it is.
    const QString written = fileName.contains(u'.') ? path : path + u".svg"_s;
    // The export says where the picture went.
    QCOMPARE(dialogs.messages().size(), 1);
    QCOMPARE(dialogs.messages().first().icon, Dialogs::Icon::Information);
    QVERIFY2(dialogs.messages().first().text.contains(QDir::toNativeSeparators(written)),
             qPrintable(dialogs.messages().first().text));
    const QByteArray bytes = test::fileContents(written);
    QVERIFY2(bytes.startsWith(start), qPrintable(written));
    if (start.startsWith("\x89PNG")) {
        // Decoding the whole file shows that a complete image follows the signature. The picture
        // must then be at least 1800 pixels wide and taller than it is wide.
        const QImage image = QImage::fromData(bytes, "PNG");
        QVERIFY(!image.isNull());
        QVERIFY(image.width() >= 2 * 900 && image.height() > image.width());
    }
}

void TestPreviewWindow::exportFailureIsShown()
{
    Editors editors(u"Default"_s);
    ScriptedDialogs dialogs;
    editors.open<FrmMain>();
    // The folder "missing" is never created, so the file cannot be opened for writing.
    const QString path = editors.folder().filePath(u"missing/flow.svg"_s);
    dialogs.answerDialog([&](QDialog& preview) {
        dialogs.answerDialog([&](QDialog& picker) {
            static_cast<QFileDialog&>(picker).selectFile(path);
            picker.done(QDialog::Accepted);
        });
        clickButton(preview, u"cmdExport"_s);
        // The preview is still open after the failed export and is closed by its own button.
        clickButton(preview, u"cmdClose"_s);
    });
    editors.clickPreview();

    QCOMPARE(dialogs.messages().size(), 1);
    QCOMPARE(dialogs.messages().first().icon, Dialogs::Icon::Critical);
    QVERIFY2(dialogs.messages().first().text.contains(u"missing/flow.svg"_s),
             qPrintable(dialogs.messages().first().text));
    QVERIFY(!QFile::exists(path));
}

// Supplies main() with a QApplication. The moc file is included below it because the Q_OBJECT
// class is declared in this source file and not in a header.
QTEST_MAIN(TestPreviewWindow)
#include "tst_previewwindow.moc"
