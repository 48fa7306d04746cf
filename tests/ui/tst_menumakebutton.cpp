// The Make button of frmMain on copies of the delivered program folder: what it writes, the boxes
// it shows, and that it agrees with ivrdesk-cli's plan and make on an untouched library.

#include "catalogue/catalogue.h"
#include "settings/language.h"
#include "settings/profilestore.h"
#include "settings/settings.h"
#include "support/clirun.h"
#include "support/programfolder.h"
#include "support/treedigest.h"
#include "support/ui/scripteddialogs.h"
#include "ui/frmmain.h"
#include "voiceset/menumake.h"
#include "voiceset/openedlibraryplan.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <memory>

using namespace Qt::Literals::StringLiterals;
using namespace ivr;
using ivr::test::ProgramData;
using ivr::test::ScriptedDialogs;
using ivr::test::TemporaryProgramFolder;
using ivr::test::treeDigest;

namespace {

// Also notes, when a box appears, whether Make had finished with the pointer and the progress.
class WatchingDialogs : public ScriptedDialogs
{
public:
    // Notes the state at the moment of the box, since after Make returns it would be too late to
    // see whether the busy pointer or the progress dialog was still there. With several boxes the
    // last one counts.
    void message(QWidget* parent, const QString& text, const QString& title, Icon icon) override
    {
        busyAtBox = QApplication::overrideCursor() != nullptr;
        // A box without a parent is noted as having no progress dialog.
        progressAtBox = parent && parent->findChild<QProgressDialog*>() != nullptr;
        ScriptedDialogs::message(parent, text, title, icon);
    }
    // Both start as true, so a test that expects false also fails when no box appeared at all.
    bool busyAtBox = true;
    bool progressAtBox = true;
};

// Lists files, hidden ones included, but no subfolders, sorted by name so that two sets can be
// compared as lists.
QStringList folderNames(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// A failed run comes back as text starting with "failed: ", so the caller's comparison breaks and
// its message carries the error output.
QString cliOutput(const QString& home, const QString& verb)
{
    const ivr::test::CliResult result = ivr::test::runCliAt(home, {verb});
    return result.exitCode == 0 ? result.out : u"failed: "_s + result.err;
}

// Holds a program folder of its own, but builds the window no earlier than open(). A test can
// therefore run the command line or change settings first; child(), clickMake() and
// storeOutputFolder() need the window and must come after open().
class DeliveredEditor
{
public:
    DeliveredEditor() : m_installation(m_folder.installation(u"Default"_s)) {}

    FrmMain& open()
    {
        m_window = std::make_unique<FrmMain>(m_installation, &m_mainWindow);
        m_window->show();
        return *m_window;
    }
    template <typename T> T* child(const QString& name) const
    {
        return m_window->findChild<T*>(name);
    }
    // Make runs within this call, including the boxes it shows, so the scripted dialogs and their
    // answers must be in place beforehand.
    void clickMake() { QTest::mouseClick(child<QPushButton>(u"cmdBulkCreate"_s), Qt::LeftButton); }
    // Types an output folder and stores it with Enter, as a user does before Make.
    void storeOutputFolder(const QString& folder)
    {
        auto* box = child<QLineEdit>(u"txtDesPath"_s);
        box->setText(folder);
        QTest::keyClick(box, Qt::Key_Return);
    }

    QString home() const { return m_folder.path(); }
    QString outputFolder() const { return m_folder.filePath(u"Default/RAZUDUZU"_s); }
    const Installation& installation() const { return m_installation; }
    // Gives a new Settings object at each call, built on the same installation.
    Settings settings() const { return Settings(m_installation); }

private:
    TemporaryProgramFolder m_folder{ProgramData::Installed};
    Installation m_installation;
    QWidget m_mainWindow;
    // Last in the class so that it is destroyed before the main window and the folder it works on.
    std::unique_ptr<FrmMain> m_window;
};

} // namespace

class TestMenuMakeButton : public QObject
{
    Q_OBJECT

private slots:
    void windowPlanAndMakeAgree()
    {
        DeliveredEditor editor;
        // The plan is taken before the first make, while the library is still untouched.
        const QString planned = cliOutput(editor.home(), u"plan"_s);
        const QString made = cliOutput(editor.home(), u"make"_s);
        QVERIFY2(made.contains(u"MB"_s), qPrintable(made));
        const QStringList cliFiles = folderNames(editor.outputFolder());
        QStringList plannedFiles;
        // Each line of the plan holds fields separated by tabs, the file name first. The names are
        // then sorted, because folderNames sorts too and the lists are compared entry by entry.
        for (const QString& line : planned.split(u'\n', Qt::SkipEmptyParts))
            plannedFiles.append(line.section(u'\t', 0, 0));
        plannedFiles.sort();
        QCOMPARE(cliFiles, plannedFiles);

        // Without this, files left by the command line's make could pass for the window's own.
        QVERIFY(QDir(editor.outputFolder()).removeRecursively());
        WatchingDialogs dialogs;
        editor.open();
        editor.clickMake();

        QCOMPARE(folderNames(editor.outputFolder()), cliFiles);
        QCOMPARE(dialogs.messages().size(), 1);
        const ScriptedDialogs::Shown summary = dialogs.messages().first();
        QCOMPARE(summary.icon, Dialogs::Icon::Information);
        // The command line says the window's summary, then where the set went and what it holds.
        QCOMPARE(made.section(u'\n', 0, summary.text.count(u'\n')) + u'\n', summary.text + u'\n');
        QVERIFY2(made.contains(u"\nOutput folder: "_s + editor.outputFolder() + u'\n'),
                 qPrintable(made));
        QCOMPARE(summary.title, LoadText(editor.installation(), u"public", u"2000"));
        // If the text were missing from the language file, both sides of the comparison above
        // could be empty and still agree.
        QVERIFY(!summary.title.isEmpty());
        // By the time the summary appears, the pointer must be restored and the progress dialog
        // gone.
        QVERIFY(!dialogs.busyAtBox);
        QVERIFY(!dialogs.progressAtBox);
    }

    // Values changed on screen and saved at Make's question are what the set is made from.
    void makesWhatIsSavedAtItsQuestion()
    {
        DeliveredEditor editor;
        WatchingDialogs dialogs;
        editor.open();
        const QByteArray settingsBefore =
            test::fileContents(editor.installation().librarySettingsPath());
        const QString elsewhere = editor.home() + u"/elsewhere"_s;
        // The path is typed with a space at either end, yet the set is looked for under the path
        // without them, so the spaces must be dropped on the way.
        editor.storeOutputFolder(u" "_s + elsewhere + u" "_s);
        editor.child<QComboBox>(u"cbOperErrCnt"_s)->setCurrentIndex(2);
        editor.child<QLineEdit>(u"txtHoldTime"_s)->setText(u"12"_s);
        dialogs.answerChoice(0); // Save

        editor.clickMake();

        QCOMPARE(dialogs.questions().size(), 1);
        QCOMPARE(dialogs.messages().size(), 1);
        QCOMPARE(dialogs.messages().first().icon, Dialogs::Icon::Information);
        const QStringList written = folderNames(elsewhere);
        QVERIFY(written.contains(u"SFTONE.wav"_s));
        const QStringList systemFiles = written.filter(QRegularExpression(u"^Y.*\\.mp3$"_s));
        // Must come before first(), which requires a list that is not empty.
        QCOMPARE(systemFiles.size(), 1);
        const QString systemFile = systemFiles.first();
        // The settings can be read from the file's name: index 2 of cbOperErrCnt appears as 3 in
        // the second character, and the hold time 12 as C, its hexadecimal digit, in the seventh.
        QCOMPARE(systemFile.mid(1, 1), u"3"_s);
        QCOMPARE(systemFile.mid(6, 1), u"C"_s);
        QVERIFY(test::fileContents(editor.installation().librarySettingsPath()) != settingsBefore);
        QCOMPARE(editor.settings().ReadLibraryValue(u"SYS"_s, u"HoldTime"_s, QString()), u"12"_s);
    }

    void showsProgressWhileCopying()
    {
        DeliveredEditor editor;
        const VoiceSetPlan plan = openedLibraryPlan(editor.settings(), LibraryType::Default);
        // Guards the test's own ground: the library has to give Make more than five files to copy.
        QVERIFY(plan.copyCount() > 5);
        WatchingDialogs dialogs;
        editor.open();
        QString labelSeen;
        bool busySeen = false;
        // Runs inside Make, at the first moment the progress dialog lets events through.
        QTimer::singleShot(0, [&] {
            // If the progress dialog is not the active modal widget when the timer fires,
            // labelSeen stays empty and the check after Make fails.
            if (auto* progress =
                    qobject_cast<QProgressDialog*>(QApplication::activeModalWidget())) {
                labelSeen = progress->labelText();
                busySeen = QApplication::overrideCursor() != nullptr;
            }
        });
        editor.clickMake();
        // The label must name a path inside the output folder, not just the folder.
        QVERIFY2(labelSeen.startsWith(plan.outputFolder + u'/'), qPrintable(labelSeen));
        QVERIFY(busySeen);
        QCOMPARE(dialogs.messages().size(), 1);
        QVERIFY(!dialogs.progressAtBox);
    }

    void reportsTheFirstErrorAndKeepsThePreviousSet()
    {
        DeliveredEditor editor;
        // Leaves a complete set behind, which the failing Make must then not touch.
        QCOMPARE(ivr::test::runCliAt(editor.home(), {u"make"_s}).exitCode, 0);
        QVERIFY(!folderNames(editor.outputFolder()).isEmpty());
        // Points one entry at a file that does not exist, so that the plan has a problem to
        // report.
        editor.settings().WriteFileNameValue(u"12"_s, u"vanished.mp3"_s);
        ProfileStore::shared().clear();
        // The expected message comes from a plan worked out here, so the box is held to the plan's
        // first problem and not to a fixed wording.
        const VoiceSetPlan plan = openedLibraryPlan(editor.settings(), LibraryType::Default);
        // Taken after the settings were altered but before the window opens, so neither opening it
        // nor the failed Make may change anything in the program folder.
        const QStringList before = treeDigest(editor.home());
        WatchingDialogs dialogs;
        FrmMain& window = editor.open();

        editor.clickMake();

        QCOMPARE(dialogs.messages().size(), 1);
        const ScriptedDialogs::Shown error = dialogs.messages().first();
        QCOMPARE(error.icon, Dialogs::Icon::Critical);
        QCOMPARE(error.text, plan.firstProblem());
        QVERIFY(error.text.contains(u"vanished.mp3"_s));
        // An error carries the window's title, unlike the summary, whose title comes from the
        // language file.
        QCOMPARE(error.title, window.windowTitle());
        QVERIFY(!dialogs.busyAtBox);
        QCOMPARE(treeDigest(editor.home()), before);
    }

    // A folder of the user's own files: the window names them and asks, No being the default.
    void asksBeforeDeletingForeignFiles_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("No") << u"no"_s;
        // No answer is queued for this row, and the result has to be the same as with No.
        QTest::newRow("box closed without an answer") << u"none"_s;
        QTest::newRow("Yes") << u"yes"_s;
    }
    void asksBeforeDeletingForeignFiles()
    {
        QFETCH(QString, answer);
        DeliveredEditor editor;
        const QString mine = editor.home() + u"/recordings"_s;
        QStringList names;
        for (int i = 1; i <= 7; ++i) {
            names << u"take%1.mp3"_s.arg(i);
            QFile file(mine + u'/' + names.last());
            // The folder is made before the file is opened; on later rounds mkpath succeeds on the
            // existing folder.
            QVERIFY(QDir().mkpath(mine) && file.open(QIODevice::WriteOnly));
            file.write("my own recording");
        }
        WatchingDialogs dialogs;
        editor.open();
        editor.storeOutputFolder(mine);
        // Storing the output folder writes to the settings, so the digest has to wait until after
        // it.
        const QStringList before = treeDigest(editor.home());
        if (answer != u"none"_s)
            dialogs.answerQuestion(answer == u"yes"_s);

        editor.clickMake();

        QCOMPARE(dialogs.shown().first().kind, ScriptedDialogs::Kind::Question);
        const QString question = dialogs.shown().first().text;
        QVERIFY2(question.startsWith(LoadText(editor.installation(), u"public", u"2001")),
                 qPrintable(question));
        // Seven files are more than the question lists: take5.mp3 is named, take6.mp3 is not, and
        // the total, 7, is given after text 2002.
        QVERIFY2(
            question.contains(mine) && question.contains(u"take5.mp3"_s) &&
                !question.contains(u"take6.mp3"_s) &&
                question.contains(LoadText(editor.installation(), u"public", u"2002") + u" 7"_s),
            qPrintable(question));
        if (answer == u"yes"_s) {
            QCOMPARE(dialogs.messages().size(), 1);
            QCOMPARE(dialogs.messages().first().icon, Dialogs::Icon::Information);
            const QStringList written = folderNames(mine);
            QVERIFY(written.contains(u"SFTONE.wav"_s));
            // After Yes none of the seven recordings may remain beside the new set.
            for (const QString& name : names)
                QVERIFY(!written.contains(name));
        } else {
            // After No, or no answer, the question stays the only box and the whole program folder
            // is unchanged, recordings included.
            QCOMPARE(dialogs.shown().size(), 1);
            QCOMPARE(treeDigest(editor.home()), before);
        }
    }

    // The tone folder is accepted as a stored setting but refused by Make, with an error and no
    // question first. The digest is taken after the folder was stored, so it covers the click
    // alone.
    void refusedOutputFolderIsReportedAndUntouched()
    {
        DeliveredEditor editor;
        WatchingDialogs dialogs;
        editor.open();
        editor.storeOutputFolder(editor.installation().toneFolder());
        const QStringList before = treeDigest(editor.home());

        editor.clickMake();

        QCOMPARE(dialogs.shown().size(), 1);
        QCOMPARE(dialogs.messages().first().icon, Dialogs::Icon::Critical);
        QVERIFY(dialogs.messages().first().text.contains(u"tone folder"_s));
        QCOMPARE(treeDigest(editor.home()), before);
    }
};

QTEST_MAIN(TestMenuMakeButton)
#include "tst_menumakebutton.moc"
