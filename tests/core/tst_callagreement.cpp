// A call rehearsed on a library and on the voice file set its Make writes gives the same steps,
// for every path of keys up to a depth: the delivered libraries, a library of 311 menus that
// goes through every operation, and random libraries of every value a settings file can hold.
// On every path the library's steps also agree with what the names plan gives say, read here on
// their own: which file a key reaches, what it plays, whether the call leaves the menus.
#include "catalogue/catalogue.h"
#include "editor/callrehearsal.h"
#include "settings/profilestore.h"
#include "settings/settings.h"
#include "support/clirun.h"
#include "support/generatedmenus.h"
#include "support/programfolder.h"
#include "support/randomlibrary.h"
#include "voiceset/callscripts.h"
#include "voiceset/librarypreview.h"

#include <QFileInfo>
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

// The events a caller can give in the current menu: each key with a menu below, a wrong key
// (every key, when allKeys), dialling nothing, and an extension number where the menu takes one.
QStringList eventsAt(const CallScript& script, const CallRehearsal& call, bool allKeys)
{
    const CallMenu* menu = script.menu(call.currentMenuKey());
    QStringList events = menu->digits;
    for (const QChar digit : u"0123456789"_s) {
        if (!menu->digits.contains(QString(digit))) {
            events << QString(digit);
            if (!allKeys)
                break;
        }
    }
    events << u"-"_s;
    if (menu->handling.takesNumber)
        events << u"205"_s;
    return events;
}

// A node's file as plan names it: the name, and the prompt it copies ("" for an empty file).
struct PlannedFile
{
    QString fileName;
    QString prompt;
};

// What a key dialled in a caller menu (the digits-first roots 1 and 2) must do, from the names
// alone: the node whose file the name is, what it plays, and its code's first letter.
QString stepAgainstNames(const QHash<QString, PlannedFile>& planned, const CallScript& script,
                         const QString& menuKey, const QString& digit, const CallStep& step)
{
    const QString key = menuKey + digit;
    // A menu that waits for an extension number takes a single key as a number too.
    if (const auto menu = planned.constFind(menuKey);
        menu != planned.cend() && menu->fileName.mid(5, 1) == u"M"_s)
        return step.next.startsWith(script.texts.number.arg(digit))
                   ? QString()
                   : u"%1 waits for a number, but %2 was not called"_s.arg(menuKey, digit);
    const auto file = planned.constFind(key);
    if (file == planned.cend()) {
        // No file: a wrong key, which plays the wrong-key menu or stays.
        if (step.menuKey == key)
            return u"%1 has no file but was entered"_s.arg(key);
        return step.keys == digit ? QString() : u"wrong key %1 not taken"_s.arg(key);
    }
    if (step.menuKey != key)
        return u"%1 has %2 but the step is in %3"_s.arg(key, file->fileName, step.menuKey);
    if (step.fileName != file->prompt)
        return u"%1 plays %2, the step %3"_s.arg(file->fileName, file->prompt, step.fileName);
    const QString code = file->fileName.mid(5).chopped(4);
    const bool leaves = QStringView(u"EFOVQ").contains(code.front());
    if (step.ends != leaves)
        return u"%1: the code %2 %3 the menus"_s.arg(key, code,
                                                     leaves ? u"leaves"_s : u"stays in"_s);
    const bool known = QStringView(u"EFOVQGNHMRB").contains(code.front()) && code != u"%%%"_s;
    if (!known && !step.next.contains(code))
        return u"%1: the code %2 has no meaning, the step says %3"_s.arg(key, code, step.next);
    return QString();
}

struct Walk
{
    const CallScript& library;
    const CallScript& set;
    int depth;
    bool allKeys = false;
    // The files of the caller menus' nodes as plan names them; empty: not checked.
    QHash<QString, PlannedFile> planned;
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
        for (const QString& event : eventsAt(library, onLibrary, allKeys)) {
            CallRehearsal nextLibrary = onLibrary;
            CallRehearsal nextSet = onSet;
            const bool taken =
                event == u"-"_s ? nextLibrary.dialNothing() : nextLibrary.dial(event);
            const bool takenToo = event == u"-"_s ? nextSet.dialNothing() : nextSet.dial(event);
            if (taken != takenToo) {
                firstDifference = u"keys %1,%2 taken only by one"_s.arg(keys, event);
                return;
            }
            const QString menuKey = onLibrary.currentMenuKey();
            if (taken && event.size() == 1 && event != u"-"_s && !planned.isEmpty() &&
                (menuKey.startsWith(u'1') || menuKey.startsWith(u'2'))) {
                const QString wrong =
                    stepAgainstNames(planned, library, menuKey, event,
                                     nextLibrary.steps().at(nextLibrary.firstNewStep()));
                if (!wrong.isEmpty()) {
                    firstDifference = u"keys %1,%2: %3"_s.arg(keys, event, wrong);
                    return;
                }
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
    QTest::addColumn<int>("seed"); // a random library of this seed; 0: none
    QTest::addColumn<int>("depth");
    QTest::addColumn<int>("leastPaths");

    QTest::newRow("Default") << u"Default"_s << u"Default/RAZUDUZU"_s << false << 0 << 4 << 100;
    QTest::newRow("MultiSegment") << u"MultiSegment"_s << u"ogm/RAZUDUZU"_s << false << 0 << 3
                                  << 20;
    // The wrong-key and system roots are no call's start; their menus are walked by wrong keys.
    QTest::newRow("311 menus, every operation")
        << u"Default"_s << u"Default/RAZUDUZU"_s << true << 0 << 4 << 1400;
    // Fixed seeds, so that a failure comes back; a few keep the suite quick. A seed whose root
    // is of class 1 or 2 has fewer roots a call can start at, so its floor is lower.
    for (int seed = 1; seed <= 12; ++seed)
        QTest::addRow("random library, seed %d", seed)
            << u"Default"_s << u"Default/RAZUDUZU"_s << false << seed << 3 << 50;
}

void TestCallAgreement::libraryAndItsSetGiveTheSameSteps()
{
    QFETCH(QString, library);
    QFETCH(QString, set);
    QFETCH(bool, generated);
    QFETCH(int, seed);
    QFETCH(int, depth);
    QFETCH(int, leastPaths);

    const TemporaryProgramFolder program(ProgramData::Installed);
    if (generated) {
        const QString settings = library + u"/config.ini"_s;
        program.writeFile(settings, withGeneratedDayMenu(program.readFile(settings),
                                                         GeneratedChoices::EveryOperation));
    }
    if (seed > 0) {
        const QString settings = library + u"/config.ini"_s;
        program.writeFile(settings, withRandomMenus(program.readFile(settings), quint32(seed)));
    }
    const CliResult made = runCliAt(program.path(), {u"make"_s, u"--library"_s, library});
    QVERIFY2(made.exitCode == 0, qPrintable(made.err));
    ProfileStore::shared().clear();

    const Installation installation = program.installation(library);
    const int libraryType =
        Catalogue(installation.cataloguePath()).GetLibraryType(library).value_or(-1);
    const CallScript onLibrary = libraryCallScript(Settings(installation), libraryType);
    CallScript onSet = voiceSetCallScript(installation, program.filePath(set));
    // The names do not carry the largest extension number: a set alone is read with its model's.
    onSet.largestExtension = onLibrary.largestExtension;
    QCOMPARE(onSet.roots, onLibrary.roots);
    QVERIFY(!onLibrary.roots.isEmpty());

    Walk walk{onLibrary, onSet, depth, false, {}, 0, QString()};
    if (seed > 0) {
        walk.allKeys = true;
        const LibraryPreview preview = previewOpenedLibrary(Settings(installation), libraryType);
        for (const VoiceSetEntry& entry : preview.plan.entries) {
            if (entry.kind == VoiceSetEntry::Kind::Menu)
                walk.planned.insert(entry.nodeKey,
                                    {entry.fileName, entry.isCopy()
                                                         ? QFileInfo(entry.sourcePath).fileName()
                                                         : QString()});
        }
        QVERIFY(!walk.planned.isEmpty());
    }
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
