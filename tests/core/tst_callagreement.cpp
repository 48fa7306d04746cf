// A call rehearsed on a library and on the voice file set its Make writes gives the same steps,
// for every path of keys up to a depth: the delivered libraries and a library of 311 menus that
// goes through every operation.
#include "catalogue/catalogue.h"
#include "editor/callrehearsal.h"
#include "settings/profilestore.h"
#include "settings/settings.h"
#include "support/clirun.h"
#include "support/generatedmenus.h"
#include "support/programfolder.h"
#include "voiceset/callscripts.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace ivr;
using namespace ivr::test;

namespace {

// Everything a step says but the name of the file it plays, which differs by nature: the
// library's prompt, the set's coded name.
QString comparable(const CallStep& step)
{
    return QStringList{step.keys,
                       QString::number(step.waitMs),
                       QString::number(step.atMs),
                       step.menuKey,
                       step.menuPath,
                       heardName(step.heard),
                       QString::number(step.lengthMs),
                       step.next,
                       step.ends ? u"end"_s : QString()}
        .join(u" | "_s);
}

// The events a caller can give in the current menu: each key with a menu below, a wrong key,
// dialling nothing, and an extension number where the menu takes one.
QStringList eventsAt(const CallScript& script, const CallRehearsal& call)
{
    const CallMenu* menu = script.menu(call.currentMenuKey());
    QStringList events = menu->digits;
    for (const QChar digit : u"0123456789"_s) {
        if (!menu->digits.contains(QString(digit))) {
            events << QString(digit);
            break;
        }
    }
    events << u"-"_s;
    if (menu->handling.takesNumber)
        events << u"205"_s;
    return events;
}

struct Walk
{
    const CallScript& library;
    const CallScript& set;
    int depth;
    int paths = 0;
    QString firstDifference;

    void from(const CallRehearsal& onLibrary, const CallRehearsal& onSet, const QString& keys,
              int level)
    {
        ++paths;
        QStringList a;
        QStringList b;
        for (const CallStep& step : onLibrary.steps())
            a << comparable(step);
        for (const CallStep& step : onSet.steps())
            b << comparable(step);
        if (a != b || onLibrary.currentMenuKey() != onSet.currentMenuKey()) {
            firstDifference = u"keys %1:\nlibrary: %2\nset:     %3"_s.arg(
                keys, a.join(u"\n         "_s), b.join(u"\n         "_s));
            return;
        }
        if (level == depth || !onLibrary.isRunning())
            return;
        for (const QString& event : eventsAt(library, onLibrary)) {
            CallRehearsal nextLibrary = onLibrary;
            CallRehearsal nextSet = onSet;
            const bool taken =
                event == u"-"_s ? nextLibrary.dialNothing() : nextLibrary.dial(event);
            const bool takenToo = event == u"-"_s ? nextSet.dialNothing() : nextSet.dial(event);
            if (taken != takenToo) {
                firstDifference = u"keys %1,%2 taken only by one"_s.arg(keys, event);
                return;
            }
            if (taken)
                from(nextLibrary, nextSet, keys + u',' + event, level + 1);
            if (!firstDifference.isEmpty())
                return;
        }
    }
};

} // namespace

class TestCallAgreement : public QObject
{
    Q_OBJECT

private slots:
    void libraryAndItsSetGiveTheSameSteps_data();
    void libraryAndItsSetGiveTheSameSteps();
};

void TestCallAgreement::libraryAndItsSetGiveTheSameSteps_data()
{
    QTest::addColumn<QString>("library");
    QTest::addColumn<QString>("set");
    QTest::addColumn<bool>("generated");
    QTest::addColumn<int>("depth");
    QTest::addColumn<int>("leastPaths");

    QTest::newRow("Default") << u"Default"_s << u"Default/RAZUDUZU"_s << false << 4 << 100;
    QTest::newRow("MultiSegment") << u"MultiSegment"_s << u"ogm/RAZUDUZU"_s << false << 3 << 20;
    // The wrong-key and system roots are no call's start; their menus are walked by wrong keys.
    QTest::newRow("311 menus, every operation")
        << u"Default"_s << u"Default/RAZUDUZU"_s << true << 4 << 1400;
}

void TestCallAgreement::libraryAndItsSetGiveTheSameSteps()
{
    QFETCH(QString, library);
    QFETCH(QString, set);
    QFETCH(bool, generated);
    QFETCH(int, depth);
    QFETCH(int, leastPaths);

    const TemporaryProgramFolder program(ProgramData::Installed);
    if (generated) {
        const QString settings = library + u"/config.ini"_s;
        program.writeFile(settings, withGeneratedDayMenu(program.readFile(settings),
                                                         GeneratedChoices::EveryOperation));
    }
    const CliResult made = runCliAt(program.path(), {u"make"_s, u"--library"_s, library});
    QVERIFY2(made.exitCode == 0, qPrintable(made.err));
    ProfileStore::shared().clear();

    const Installation installation = program.installation(library);
    const int libraryType =
        Catalogue(installation.cataloguePath()).GetLibraryType(library).value_or(-1);
    const CallScript onLibrary = libraryCallScript(Settings(installation), libraryType);
    const CallScript onSet = voiceSetCallScript(installation, program.filePath(set));
    QCOMPARE(onSet.roots, onLibrary.roots);
    QVERIFY(!onLibrary.roots.isEmpty());

    Walk walk{onLibrary, onSet, depth, 0, QString()};
    for (const QString& root : onLibrary.roots) {
        CallRehearsal callLibrary(onLibrary);
        CallRehearsal callSet(onSet);
        QVERIFY(callLibrary.start(root));
        QVERIFY(callSet.start(root));
        walk.from(callLibrary, callSet, root, 0);
        QVERIFY2(walk.firstDifference.isEmpty(), qPrintable(walk.firstDifference));
    }
    QVERIFY2(walk.paths >= leastPaths, qPrintable(QString::number(walk.paths)));
}

QTEST_GUILESS_MAIN(TestCallAgreement)
#include "tst_callagreement.moc"
