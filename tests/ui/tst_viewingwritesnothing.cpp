// Looking at a library never writes: opening either editor on it, visiting every menu and page,
// and closing it again leaves every byte of the program folder as it was, and a library read back
// from an exchange's set still compares equal to that set afterwards.

#include "catalogue/catalogue.h"
#include "catalogue/libraryfolders.h"
#include "settings/profilestore.h"
#include "settings/settings.h"
#include "support/programfolder.h"
#include "support/treedigest.h"
#include "support/ui/scripteddialogs.h"
#include "ui/frmmain.h"
#include "ui/frmmainmode1.h"
#include "voiceset/openedlibraryplan.h"
#include "voiceset/voicesetcompare.h"
#include "voiceset/voicesetimport.h"
#include "voiceset/voicesetwriter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

using namespace Qt::Literals::StringLiterals;
using namespace ivr;
using namespace ivr::test;

namespace {

// Makes the library's set where an exchange would hold it, and reads it back as a new library.
QString readBack(const TemporaryProgramFolder& program, const QString& library, int type,
                 const QString& newName)
{
    const Installation installation = program.installation(library);
    VoiceSetPlan plan = openedLibraryPlan(Settings(installation), type);
    plan.outputFolder = program.filePath(u"exchange-"_s + newName);
    writeVoiceSet(plan);
    const ImportReport report =
        importVoiceSet(program.installation(), plan.outputFolder, newName, std::nullopt);
    if (!report.notImported.isEmpty())
        qWarning("not imported: %s", qPrintable(report.notImported.first().reason));
    return plan.outputFolder;
}

// Every menu of the tree in turn, each tab of the node pane and of the settings that can be
// opened, the other-parameters page and the preview.
void visitEverything(FrmMain& editor)
{
    auto* tree = editor.findChild<QTreeWidget*>(u"tvwMainMenu"_s);
    QVERIFY(tree);
    tree->expandAll();
    int visited = 0;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        tree->setCurrentItem(*it);
        auto* noDialTabs = editor.findChild<QTabBar*>(u"tbsFile"_s);
        if (noDialTabs && noDialTabs->isEnabled()) {
            noDialTabs->setCurrentIndex(1);
            noDialTabs->setCurrentIndex(0);
        }
        ++visited;
    }
    QVERIFY(visited > 1);
    if (auto* settingsTabs = editor.findChild<QTabWidget*>(u"tbsSetting"_s)) {
        for (int tab = 0; tab < settingsTabs->count(); ++tab)
            settingsTabs->setCurrentIndex(tab);
    }
    auto* otherParameters = editor.findChild<QPushButton*>(u"cmdOherPara"_s);
    if (otherParameters && !otherParameters->isHidden())
        otherParameters->click();
}

} // namespace

class TestViewingWritesNothing : public QObject
{
    Q_OBJECT

private slots:
    void lookingAtALibraryWritesNothing_data()
    {
        QTest::addColumn<QString>("library");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("readBack");
        QTest::addColumn<int>("newOfModel"); // -1: a delivered library
        QTest::newRow("delivered menu-tree library")
            << u"Default"_s << int(Default) << false << -1;
        QTest::newRow("delivered multi-segment library")
            << u"MultiSegment"_s << int(MultiSegment) << false << -1;
        QTest::newRow("menu-tree library read back from its set")
            << u"Default"_s << int(Default) << true << -1;
        QTest::newRow("multi-segment library read back from its set")
            << u"MultiSegment"_s << int(MultiSegment) << true << -1;
        // A new library stores no choice yet: nothing may be stored by looking at its menus.
        for (int model = 0; model < 3; ++model)
            QTest::addRow("new library of model %d", model)
                << u"Fresh"_s << int(Ordinary) << false << model;
    }

    void lookingAtALibraryWritesNothing()
    {
        QFETCH(QString, library);
        QFETCH(int, type);
        QFETCH(bool, readBack);
        QFETCH(int, newOfModel);

        const TemporaryProgramFolder program(ProgramData::Installed);
        if (newOfModel >= 0)
            createLibraryFolder(program.installation(), library, newOfModel);
        QString set;
        if (readBack) {
            set = ::readBack(program, library, type, u"ReadBack"_s);
            library = u"ReadBack"_s;
            type = type == Default ? Ordinary : type;
            QVERIFY(compareWithFolder(Settings(program.installation(library)), type, set)
                        .isEmpty());
        }
        ProfileStore::shared().clear();
        const QStringList before = treeDigest(program.path());

        ScriptedDialogs dialogs;
        for (int language = 0; language < 3; ++language) {
            Installation installation = program.installation(library, language);
            QWidget mainWindow;
            if (type == MultiSegment) {
                FrmMainMode1 editor(installation, &mainWindow);
                editor.show();
                QVERIFY(!editor.hasUnsavedChanges());
                QTest::mouseClick(editor.findChild<QPushButton*>(u"cmdPreview"_s),
                                  Qt::LeftButton);
                editor.QueryUnload();
            } else {
                FrmMain editor(installation, &mainWindow);
                editor.show();
                visitEverything(editor);
                QVERIFY(!editor.hasUnsavedChanges());
                QTest::mouseClick(editor.findChild<QPushButton*>(u"cmdPreview"_s),
                                  Qt::LeftButton);
                editor.QueryUnload();
            }
        }
        // Only the previews were shown, and nothing was asked.
        QVERIFY(dialogs.questions().isEmpty());
        QCOMPARE(treeDigest(program.path()), before);
        if (readBack) {
            ProfileStore::shared().clear();
            QVERIFY(compareWithFolder(Settings(program.installation(library)), type, set)
                        .isEmpty());
        }
    }
};

QTEST_MAIN(TestViewingWritesNothing)
#include "tst_viewingwritesnothing.moc"
