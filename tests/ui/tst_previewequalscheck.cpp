// The preview an editor opens and `check` on the stored library are one report: the same
// problems and the same warnings, line for line, for each kind of problem and warning.

#include "catalogue/catalogue.h"
#include "settings/profilestore.h"
#include "settings/settings.h"
#include "support/programfolder.h"
#include "support/ui/scripteddialogs.h"
#include "ui/frmmain.h"
#include "ui/frmmainmode1.h"
#include "voiceset/librarypreview.h"
#include "voiceset/planreport.h"

#include <QDialog>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <memory>

using namespace Qt::Literals::StringLiterals;
using namespace ivr;
using namespace ivr::test;

namespace {

// One setting written into the library before the comparison. Section SYS goes through
// WriteSysValue; a value with another section name is written by WriteFileNameValue.
struct Value
{
    QString section;
    QString key;
    QString value;
};

// What `check` prints for the library, without the prefix of its warnings.
QStringList checkLines(const Settings& settings, int type)
{
    const LibraryPreview preview = previewOpenedLibrary(settings, type);
    // Problems come first, then warnings. The preview's list is compared in this order, so
    // swapping the two steps would fail rows that have both.
    QStringList lines = planProblems(preview.plan);
    for (const PlanWarning& warning : preview.report.warnings)
        lines << warning.line();
    return lines;
}

} // namespace

// Test columns travel as QVariant, which needs the list type known to Qt's meta-type system. The
// macro specializes a Qt template, so it stands outside the unnamed namespace.
Q_DECLARE_METATYPE(QList<Value>)

class TestPreviewEqualsCheck : public QObject
{
    Q_OBJECT

private slots:
    void previewAndCheckListTheSame_data()
    {
        QTest::addColumn<QString>("library");
        QTest::addColumn<QList<Value>>("values");
        QTest::addColumn<QString>("expected"); // a text one of the lines must hold

        // An empty expected text skips the search for a given line, so the delivered libraries are
        // held to the equality of both lists and to the check on extension numbers.
        QTest::newRow("delivered menu tree") << u"Default"_s << QList<Value>{} << QString();
        QTest::newRow("delivered multi-segment")
            << u"MultiSegment"_s << QList<Value>{} << QString();
        // Key 1 of the day menu transfers to the extension at the third list's position.
        QTest::newRow("transfer above the largest extension")
            << u"Default"_s
            << QList<Value>{{u"SYS"_s, u"extMaxNum"_s, u"64"_s},
                            {u"FileName"_s, u"11_c2"_s, u"70"_s}}
            << u"Transfer to extension 71, above the largest extension number 64"_s;
        QTest::newRow("missing prompt")
            << u"Default"_s << QList<Value>{{u"FileName"_s, u"11"_s, u"nowhere.mp3"_s}}
            << u"nowhere.mp3"_s;
        QTest::newRow("no operation chosen")
            << u"Default"_s
            << QList<Value>{{u"FileName"_s, u"11_c0"_s, QString()},
                            {u"FileName"_s, u"11_c1"_s, QString()},
                            {u"FileName"_s, u"11_c2"_s, QString()}}
            << u"No operation chosen"_s;
        // The name climbs out of its folder, and a reported line has to quote it just as it was
        // stored.
        QTest::newRow("prompt that is not a plain file name")
            << u"Default"_s << QList<Value>{{u"FileName"_s, u"11"_s, u"../x.mp3"_s}}
            << u"../x.mp3"_s;
        // The stored value puts a number and a comma before the file name; the name alone is
        // looked for.
        QTest::newRow("multi-segment prompt missing")
            << u"MultiSegment"_s << QList<Value>{{u"FileName"_s, u"ogm0"_s, u"1,gone.mp3"_s}}
            << u"gone.mp3"_s;
    }

    void previewAndCheckListTheSame()
    {
        QFETCH(QString, library);
        QFETCH(QList<Value>, values);
        QFETCH(QString, expected);
        // Built anew for each row, so values written for one row do not reach the next.
        const TemporaryProgramFolder program(ProgramData::Installed);
        Installation installation = program.installation(library);
        {
            // The block ends this Settings object before the store is cleared and either side
            // reads the library.
            const Settings settings(installation);
            for (const Value& value : values) {
                if (value.section == u"SYS"_s)
                    settings.WriteSysValue(value.key, value.value);
                else
                    settings.WriteFileNameValue(value.key, value.value);
            }
        }
        // The store is shared by the whole process, so it is emptied after the writes and before
        // the first read.
        ProfileStore::shared().clear();
        // One choice steers both sides: the type handed to the check and the editor window built
        // below.
        const int type = library == u"MultiSegment"_s ? MultiSegment : Default;
        const QStringList checked = checkLines(Settings(installation), type);

        QStringList previewed;
        QStringList cells;
        ScriptedDialogs dialogs;
        // Registered before the click that opens the preview. The texts are copied to the outer
        // lists, which are compared after the click. A failing QVERIFY in here leaves the lambda
        // only: the failure is recorded, but the code after the click still runs.
        dialogs.answerDialog([&previewed, &cells](QDialog& preview) {
            auto* list = preview.findChild<QListWidget*>(u"lstProblems"_s);
            QVERIFY(list);
            for (int i = 0; i < list->count(); ++i)
                previewed << list->item(i)->text();
            auto* table = preview.findChild<QTableWidget*>(u"tblFiles"_s);
            QVERIFY(table);
            for (int row = 0; row < table->rowCount(); ++row) {
                for (int column = 0; column < table->columnCount(); ++column) {
                    // item() returns null for a cell that was never filled, so such cells are
                    // passed over.
                    if (const QTableWidgetItem* item = table->item(row, column))
                        cells << item->text();
                }
            }
        });
        // Declared before the editor, so it outlives the window that is given its address.
        QWidget mainWindow;
        std::unique_ptr<EditorWindow> editor;
        if (type == MultiSegment)
            editor = std::make_unique<FrmMainMode1>(installation, &mainWindow);
        else
            editor = std::make_unique<FrmMain>(installation, &mainWindow);
        editor->show();
        QTest::mouseClick(editor->findChild<QPushButton*>(u"cmdPreview"_s), Qt::LeftButton);
        QVERIFY(dialogs.unanswered().isEmpty());

        // Whole lists are compared, so order, count and repeated lines have to match as well.
        QCOMPARE(previewed, checked);
        if (!expected.isEmpty()) {
            // Both lists are known to be equal here, so finding the text in one proves it for the
            // other.
            QVERIFY2(checked.join(u'\n').contains(expected), qPrintable(checked.join(u'\n')));
        }
        // The rows number extensions as callers dial them, never by list position.
        QVERIFY(!cells.join(u'\n').contains(u"#70"_s));
        // The row stores list position 70, which callers dial as 71, and 71 exceeds the limit of
        // 64 written beside it. The cells have to show 71 too, not just the warning.
        if (expected.startsWith(u"Transfer to extension 71"_s))
            QVERIFY(cells.join(u'\n').contains(u"Extension #71"_s));
    }
};

QTEST_MAIN(TestPreviewEqualsCheck)
#include "tst_previewequalscheck.moc"
