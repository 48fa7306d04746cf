// A rehearsed call: what the caller hears and what the exchange does, key by key, on small
// libraries of every kind of operation; and that rehearsing writes nothing.
#include "catalogue/catalogue.h"
#include "editor/callrehearsal.h"
#include "settings/language.h"
#include "settings/profilestore.h"
#include "settings/settings.h"
#include "support/calllibrary.h"
#include "support/clirun.h"
#include "support/programfolder.h"
#include "support/treedigest.h"
#include "voiceset/callscripts.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace ivr;
using namespace ivr::test;

namespace {

// One step as the table gives it: menu key, what is heard, the words that follow, and "end"
// when the call is over after it.
QString stepText(const CallStep& step)
{
    // The four-argument form of arg fills all places in one pass, so percent signs inside
    // step.next, as in the "%%%" of the row for menu 16, are not taken for places. There is no
    // blank before %4 in the pattern; " [end]" brings its own, so a step that does not end the
    // call has no trailing blank.
    return u"%1 %2 %3%4"_s.arg(step.menuKey, heardName(step.heard), step.next,
                               step.ends ? u" [end]"_s : QString());
}

QStringList stepTexts(const QList<CallStep>& steps)
{
    // A whole call becomes one list of strings, so a failed comparison names the first step that
    // differs by its words rather than by a field.
    QStringList texts;
    for (const CallStep& step : steps)
        texts << stepText(step);
    return texts;
}

// Runs keys as the command line takes them: a key, "-" for dialling nothing, several digits;
// and "h" for hanging up.
bool runKeys(CallRehearsal& call, const QStringList& keys, LanguageText* refusal)
{
    // The two special keys are looked for first and everything else goes to dial in one piece, so
    // "025" is one event with three digits, not three keys. The first refused event stops the run
    // and leaves its reason in refusal; the steps of the keys before it stay in the call.
    for (const QString& key : keys) {
        const bool taken = key == u"-"_s   ? call.dialNothing(refusal)
                           : key == u"h"_s ? call.hangUp(refusal)
                                           : call.dial(key, refusal);
        if (!taken)
            return false;
    }
    return true;
}

// These two texts recur in the tables because a menu adds the same step each time the call enters
// it, whether by start, by a key, by a replay or by going back.
const QString dayPrompt = u"1 prompt Wait for a key or an extension number"_s;
const QString subMenu = u"12 prompt Wait for a key (sub-menu)"_s;

// A refusal names its text in the language files, whose English wording is the model's.
void checkLanguageFiles(const TemporaryProgramFolder& folder, const LanguageText& refusal)
{
    // QCOMPARE and QVERIFY2 return from this function only. A failure here marks the test as
    // failed, but the calling test goes on with its next line.
    QCOMPARE(refusal.section, u"frmRehearsal"_s);
    QCOMPARE(LoadText(folder.installation(), refusal.section, refusal.key), refusal.english);
    // Each of the two other languages must have wording of its own: an absent entry gives an empty
    // text and a copied one equals the English, and both fail here.
    for (int language : {1, 2}) {
        const QString wording =
            LoadText(folder.installation({}, language), refusal.section, refusal.key);
        QVERIFY2(!wording.isEmpty() && wording != refusal.english, qPrintable(refusal.key));
    }
}

// The library's set as ivrdesk-cli makes it; the library is put into the catalogue for that.
QString makeSet(const CallLibrary& library)
{
    // The catalogue object is a temporary that is gone at the end of this statement, so it is no
    // longer open when the command below reads the library by name.
    Catalogue(library.installation.cataloguePath()).AddLibrary(u"Lib"_s);
    const CliResult made = runCliAt(library.folder.path(), {u"make"_s, u"--library"_s, u"Lib"_s});
    if (made.exitCode != 0)
        qWarning("make: %s", qPrintable(made.err));
    // An empty string tells the caller that make failed, and the command's own error text has then
    // gone to the test log. Callers must check for that before they build a path on the result.
    return made.exitCode == 0 ? library.folder.filePath(u"Lib/RAZUDUZU"_s) : QString();
}

} // namespace

// Qt Test runs the private slots in the order of their declaration, and a slot ending in _data
// fills the table for the slot of the same name without that ending. The tests don't hand results
// to each other: each builds its own program folder, so a row may change a library freely. What
// they do share is the ProfileStore of the process, which is why tests that change stored values
// clear it before they read them again.
class TestCallRehearsal : public QObject
{
    Q_OBJECT

private slots:
    void stepsOfEachOperation_data();
    void stepsOfEachOperation();
    void theMenuShownIsWhereTheCallLeft_data();
    void theMenuShownIsWhereTheCallLeft();
    void onlyTheRootsACallerReachesAreOffered();
    void timesAddPromptsTonesAndWaits();
    void refusedEventsChangeNothing_data();
    void refusedEventsChangeNothing();
    void aNewCallCountsWrongKeysAfresh();
    void multiSegmentKeysAndSegmentsInOrder();
    void wordsInTheInterfaceLanguage();
    void storedStatesOutsideTheLists_data();
    void storedStatesOutsideTheLists();
    void twoDigitSystemPositionsAreRehearsed();
    void problemsOfMakeComeFirst();
    void multiSegmentWaitsAsTheSettingsSay();
    void rehearsingWritesNothing();
};

// In this table, keys is in the form runKeys takes, expected is the complete list of steps from
// the arrival on, and current is the menu the call is in afterwards. A key whose operation ends
// the call adds a step under its own menu key but does not move the call there: key 1 in menu 1
// gives step 11, while current stays 1.
void TestCallRehearsal::stepsOfEachOperation_data()
{
    QTest::addColumn<QString>("root");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("current");

    // No key is dialled here: start alone must already add the step of the root menu.
    QTest::newRow("arrives") << u"1"_s << QStringList() << QStringList{dayPrompt} << u"1"_s;
    QTest::newRow("transfer to an extension")
        << u"1"_s << QStringList{u"1"_s}
        << QStringList{dayPrompt, u"11 prompt Transfer to extension, Extension number, "
                                  u"Extension #1 [end]"_s}
        << u"1"_s;
    // A replay makes two steps, the operation itself with nothing heard and then the menu's prompt
    // again. Going back, in the next row, does the same with the prompt of the menu above.
    QTest::newRow("sub-menu, then replay")
        << u"1"_s << QStringList{u"2"_s, u"1"_s}
        << QStringList{dayPrompt, subMenu, u"121 nothing Replay this menu, Repeat x1"_s, subMenu}
        << u"12"_s;
    QTest::newRow("sub-menu, then back")
        << u"1"_s << QStringList{u"2"_s, u"2"_s}
        << QStringList{dayPrompt, subMenu, u"122 nothing Back to previous menu"_s, dayPrompt}
        << u"1"_s;
    QTest::newRow("hang up as an operation")
        << u"1"_s << QStringList{u"2"_s, u"3"_s}
        << QStringList{dayPrompt, subMenu, u"123 nothing Hang up, At once [end]"_s} << u"12"_s;
    QTest::newRow("group, a menu without a prompt")
        << u"1"_s << QStringList{u"3"_s}
        << QStringList{dayPrompt, u"13 nothing Transfer to extension group, Ring all at once, "
                                  u"Group #1 [end]"_s}
        << u"1"_s;
    // With "Repeat x1" the first key 1 plays the sub-menu again and the second finds the one
    // repeat used up. That second step is not an end: the call is still running in menu 12, and no
    // prompt follows.
    QTest::newRow("replay as often as chosen, then the library does not say")
        << u"1"_s << QStringList{u"2"_s, u"1"_s, u"1"_s}
        << QStringList{dayPrompt, subMenu, u"121 nothing Replay this menu, Repeat x1"_s, subMenu,
                       u"121 nothing Replay this menu, Repeat x1 The menu has played again as "
                       u"often as chosen (1); the library does not say what the exchange does "
                       u"after the last repeat."_s}
        << u"12"_s;
    // This menu takes numbers of three digits. The three rows that use it show that a number of
    // another length or above the largest extension is still called, with a note after the words,
    // and is not refused.
    const QString numberMenu =
        u"14 nothing Dial an extension number, Number length:3, Wait (s):3"_s;
    // The leading zero must survive: the number is reported as the digits dialled, 025, and not as
    // 25.
    QTest::newRow("extension number in a number menu")
        << u"1"_s << QStringList{u"4"_s, u"025"_s}
        << QStringList{dayPrompt, numberMenu, u"14 nothing Extension 025 is called. [end]"_s}
        << u"14"_s;
    QTest::newRow("extension number shorter than the menu's length")
        << u"1"_s << QStringList{u"4"_s, u"25"_s}
        << QStringList{dayPrompt, numberMenu,
                       u"14 nothing Extension 25 is called. 25 has 2 digits; this menu takes "
                       u"numbers of 3. [end]"_s}
        << u"14"_s;
    QTest::newRow("extension number above the largest")
        << u"1"_s << QStringList{u"4"_s, u"205"_s}
        << QStringList{dayPrompt, numberMenu,
                       u"14 nothing Extension 205 is called. 205 is above the largest extension "
                       u"number 64 of the system page. [end]"_s}
        << u"14"_s;
    // Forty nines fit in no 64-bit integer, so the comparison with 64 has to hold for numbers that
    // cannot be converted. The number is dialled at the greeting, where no note about its length
    // is expected.
    QTest::newRow("extension number of 40 digits")
        << u"1"_s << QStringList{QString(40, u'9')}
        << QStringList{dayPrompt,
                       u"1 nothing Extension %1 is called. %1 is above the largest "
                       u"extension number 64 of the system page. [end]"_s.arg(QString(40, u'9'))}
        << u"1"_s;
    QTest::newRow("extension number at the greeting")
        << u"1"_s << QStringList{u"25"_s}
        << QStringList{dayPrompt, u"1 nothing Extension 25 is called. [end]"_s} << u"1"_s;
    QTest::newRow("voicemail") << u"1"_s << QStringList{u"5"_s}
                               << QStringList{dayPrompt,
                                              u"15 prompt Voicemail, Operator's mailbox [end]"_s}
                               << u"1"_s;
    // Key 6 leads to a menu without a chosen operation. The call moves there and keeps running,
    // because the rehearsal has no ground to say that it ends.
    QTest::newRow("no operation chosen")
        << u"1"_s << QStringList{u"6"_s}
        << QStringList{dayPrompt, u"16 nothing The library does not say what the exchange does "
                                  u"with the code %%%."_s}
        << u"16"_s;
    // Menu 1 has nothing on key 9, so the first wrong-key menu L1 speaks and its operation replays
    // the menu the caller was in. The call does not move to L1: current stays 1.
    QTest::newRow("wrong key: built-in prompt, then replay")
        << u"1"_s << QStringList{u"9"_s}
        << QStringList{dayPrompt, u"L1 built-in Wrong key 9: Replay this menu, Repeat x1"_s,
                       dayPrompt}
        << u"1"_s;
    // The count runs over the call and not per key: 9 is the first wrong key and plays L1, 8 is
    // the second and plays L2, whose operation ends the call with the operator.
    QTest::newRow("too many wrong keys")
        << u"1"_s << QStringList{u"9"_s, u"8"_s}
        << QStringList{dayPrompt, u"L1 built-in Wrong key 9: Replay this menu, Repeat x1"_s,
                       dayPrompt, u"L2 built-in Wrong key 8: Transfer to operator [end]"_s}
        << u"1"_s;
    QTest::newRow("hangs up in a sub-menu")
        << u"1"_s << QStringList{u"2"_s, u"h"_s}
        << QStringList{dayPrompt, subMenu, u"12 nothing The caller hangs up. [end]"_s} << u"12"_s;
    // What silence does depends on the menu. Menu 1 hands the caller to the operator, menu 17
    // replays itself, and menu 12, which has no handling for it, leaves the call to the exchange
    // and ends the rehearsal.
    QTest::newRow("dials nothing, with no-dial handling")
        << u"1"_s << QStringList{u"-"_s}
        << QStringList{dayPrompt, u"1 nothing Transfer to operator [end]"_s} << u"1"_s;
    QTest::newRow("dials nothing, no-dial replay")
        << u"1"_s << QStringList{u"7"_s, u"-"_s}
        << QStringList{dayPrompt,
                       u"17 prompt Music on hold, then wait for a key, Play music x2, Pause (s):2"_s,
                       u"17 nothing Replay this menu, Repeat x1"_s,
                       u"17 prompt Music on hold, then wait for a key, Play music x2, Pause (s):2"_s}
        << u"17"_s;
    QTest::newRow("dials nothing, without no-dial handling")
        << u"1"_s << QStringList{u"2"_s, u"-"_s}
        << QStringList{dayPrompt, subMenu,
                       u"12 nothing Nobody dials: the exchange's own handling. [end]"_s}
        << u"12"_s;
    QTest::newRow("root without prompt or operation")
        << u"2"_s << QStringList()
        << QStringList{u"2 nothing The library does not say what the exchange does."_s} << u"2"_s;
    // Back in the menu the call arrived at: the caller stays there, and its keys still work.
    const QString backInRoot = u"21 nothing Back to previous menu There is no previous menu; the "
                               u"caller stays in the menu."_s;
    // Both presses of key 1 give the same step, and no step for menu 2 follows either of them,
    // unlike going back from menu 12, where the prompt of the menu above is added. The second
    // press shows that the menu still takes keys after the first.
    QTest::newRow("back in a root menu")
        << u"2"_s << QStringList{u"1"_s, u"1"_s}
        << QStringList{u"2 nothing The library does not say what the exchange does."_s, backInRoot,
                       backInRoot}
        << u"2"_s;
}

void TestCallRehearsal::stepsOfEachOperation()
{
    QFETCH(QString, root);
    QFETCH(QStringList, keys);
    QFETCH(QStringList, expected);
    QFETCH(QString, current);

    CallLibrary library;
    // The library's own settings are the source here, without Make; the tests on stored states
    // below build the same kind of script from a finished set as well.
    const CallScript script = libraryCallScript(library.settings, LibraryType::Ordinary);
    CallRehearsal call(script);
    LanguageText refusal;
    QVERIFY2(call.start(root, &refusal), qPrintable(refusal.english));
    QVERIFY2(runKeys(call, keys, &refusal), qPrintable(refusal.english));
    QCOMPARE(stepTexts(call.steps()), expected);
    QCOMPARE(call.currentMenuKey(), current);
    // Whether the call should be over is read from the expected text itself: stepText writes
    // "[end]" just for a step that ends the call. This needs a non-empty expected list, which each
    // row has, since start adds a step.
    QCOMPARE(call.isRunning(), !expected.last().endsWith(u"[end]"_s));
}

// lastMenuKey differs from currentMenuKey once an operation has ended the call. After key 1 in
// menu 1 the current menu is still 1, as the table above says, but the menu shown is 11. An
// extension number and a hang-up have no menu of their own, so the menu in which they happened is
// shown.
void TestCallRehearsal::theMenuShownIsWhereTheCallLeft_data()
{
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("shown");
    QTest::newRow("running, in a sub-menu") << QStringList{u"2"_s} << u"12"_s;
    QTest::newRow("transfer key") << QStringList{u"1"_s} << u"11"_s;
    QTest::newRow("voicemail key") << QStringList{u"5"_s} << u"15"_s;
    QTest::newRow("hang-up key") << QStringList{u"2"_s, u"3"_s} << u"123"_s;
    QTest::newRow("extension number") << QStringList{u"205"_s} << u"1"_s;
    QTest::newRow("the caller hangs up") << QStringList{u"2"_s, u"h"_s} << u"12"_s;
    QTest::newRow("too many wrong keys") << QStringList{u"9"_s, u"8"_s} << u"L2"_s;
}

void TestCallRehearsal::theMenuShownIsWhereTheCallLeft()
{
    QFETCH(QStringList, keys);
    QFETCH(QString, shown);
    CallLibrary library;
    const CallScript script = libraryCallScript(library.settings, LibraryType::Ordinary);
    CallRehearsal call(script);
    QVERIFY(call.start(u"1"_s));
    // Only "h" is treated apart here, so a row with "-" would reach dial as a key. Rows that need
    // silence would have to use runKeys instead.
    for (const QString& key : keys)
        QVERIFY(key == u"h"_s ? call.hangUp() : call.dial(key));
    QCOMPARE(call.lastMenuKey(), shown);
}

// The wrong-key and system prompts are played from other menus: no call arrives there.
void TestCallRehearsal::onlyTheRootsACallerReachesAreOffered()
{
    CallLibrary library;
    const CallScript script = libraryCallScript(library.settings, LibraryType::Ordinary);
    QCOMPARE(script.roots, (QStringList{u"1"_s, u"2"_s, u"K"_s, u"X"_s}));
    // L1 must still be in the script although it is not offered as a root, because a wrong key
    // plays it in the middle of a call.
    QVERIFY(script.menu(u"L1"_s));
}

void TestCallRehearsal::timesAddPromptsTonesAndWaits()
{
    CallLibrary library;
    const CallScript script = libraryCallScript(library.settings, LibraryType::Ordinary);
    CallRehearsal call(script);
    QVERIFY(call.start(u"1"_s));
    QVERIFY(call.dial(u"2"_s));
    // firstNewStep is the index of the first step the latest event added. The arrival made step 0,
    // so key 2 begins at 1 and the silence after it at 2.
    QCOMPARE(call.firstNewStep(), 1);
    QVERIFY(call.dialNothing());
    QCOMPARE(call.firstNewStep(), 2);
    const qint64 welcome = library.promptMs(u"welcome.mp3"_s);
    const qint64 support = library.promptMs(u"support.mp3"_s);
    // Both lengths must be above zero. If a prompt could not be measured, the sums below could
    // agree without its length having been counted at all.
    QVERIFY(welcome > 0 && support > 0);
    const QList<CallStep>& steps = call.steps();
    QCOMPARE(steps.size(), 3);
    QCOMPARE(steps[0].atMs, 0);
    QCOMPARE(steps[0].lengthMs, welcome);
    QCOMPARE(steps[0].fileName, u"welcome.mp3"_s);
    // The second prompt begins when the first has played to its end and the tone of one key has
    // passed; the dialled key does not cut the prompt short.
    QCOMPARE(steps[1].atMs, welcome + keyToneMs);
    QCOMPARE(steps[1].lengthMs, support);
    // The exchange waits WaitDialTime + 1 seconds (list position 2: 3 s) for a key.
    QCOMPARE(steps[2].waitMs, 3000);
    // The silence comes after the second prompt and the full wait, so the step stands at the end
    // of the 3000 ms and not at their beginning.
    QCOMPARE(steps[2].atMs, welcome + keyToneMs + support + 3000);
    QCOMPARE(steps[2].keys, u"-"_s);

    // An extension number: a tone per digit and a pause between them.
    CallRehearsal number(script);
    QVERIFY(number.start(u"1"_s));
    QVERIFY(number.dial(u"205"_s));
    // The number 205 has three digits, hence three tones with two pauses between them. Nothing is
    // heard in this last step, so the elapsed time of the call equals the moment at which the step
    // begins.
    QCOMPARE(number.steps().last().atMs, welcome + 3 * keyToneMs + 2 * keyPauseMs);
    QCOMPARE(number.elapsedMs(), welcome + 3 * keyToneMs + 2 * keyPauseMs);
}

// An empty refused column means that start itself is to be refused; otherwise the call starts,
// runs keys, and then refuses that one entry. The column key is the text's name in the language
// files, and message is its English wording with the values filled in.
void TestCallRehearsal::refusedEventsChangeNothing_data()
{
    QTest::addColumn<QString>("root");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("refused");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("message");

    QTest::newRow("no such root") << u"Z"_s << QStringList() << QString() << u"2010"_s
                                  << u"There is no root menu \"Z\"; the roots are 1, 2, K, X."_s;
    QTest::newRow("not a digit") << u"1"_s << QStringList() << u"*"_s << u"2013"_s
                                 << u"\"*\" is no key: a key is a digit 0 to 9."_s;
    // Menu 12 takes single keys only, whereas menu 1 would accept a number such as 25. The refusal
    // must therefore name the menu the call is in, by its full path.
    QTest::newRow("number where only keys are taken")
        << u"1"_s << QStringList{u"2"_s} << u"12"_s << u"2014"_s
        << u"The menu Day menu\\Key #2 takes no extension number, only single keys."_s;
    QTest::newRow("after the call ended")
        << u"1"_s << QStringList{u"1"_s} << u"1"_s << u"2012"_s << u"The call has ended."_s;
    QTest::newRow("after the caller hung up")
        << u"1"_s << QStringList{u"h"_s} << u"1"_s << u"2012"_s << u"The call has ended."_s;
}

void TestCallRehearsal::refusedEventsChangeNothing()
{
    QFETCH(QString, root);
    QFETCH(QStringList, keys);
    QFETCH(QString, refused);
    QFETCH(QString, key);
    QFETCH(QString, message);

    CallLibrary library;
    const CallScript script = libraryCallScript(library.settings, LibraryType::Ordinary);
    CallRehearsal call(script);
    LanguageText refusal;
    if (refused.isEmpty()) {
        QVERIFY(!call.start(root, &refusal));
        QCOMPARE(englishText(refusal), message);
        QCOMPARE(refusal.key, key);
        checkLanguageFiles(library.folder, refusal);
        QVERIFY(call.steps().isEmpty());
        // After a refused start there is no call, so even a valid key is turned away, and with
        // another reason than for a call that has ended.
        QVERIFY(!call.dial(u"1"_s, &refusal));
        QCOMPARE(englishText(refusal), u"The call has not started."_s);
        checkLanguageFiles(library.folder, refusal);
        return;
    }
    QVERIFY(call.start(root));
    QVERIFY(runKeys(call, keys, &refusal));
    // The state is recorded after the accepted keys, so the comparisons below concern the refused
    // event alone. Even the mark of the first new step must stay, which would move if the refused
    // event counted as the latest one.
    const QStringList before = stepTexts(call.steps());
    const QString current = call.currentMenuKey();
    const qsizetype firstNew = call.firstNewStep();
    QVERIFY(!call.dial(refused, &refusal));
    QCOMPARE(englishText(refusal), message);
    QCOMPARE(refusal.key, key);
    checkLanguageFiles(library.folder, refusal);
    QCOMPARE(stepTexts(call.steps()), before);
    QCOMPARE(call.currentMenuKey(), current);
    QCOMPARE(call.firstNewStep(), firstNew);
}

// The second wrong key of a call plays L2; a wrong key of the call before does not count.
void TestCallRehearsal::aNewCallCountsWrongKeysAfresh()
{
    CallLibrary library;
    const CallScript script = libraryCallScript(library.settings, LibraryType::Ordinary);
    CallRehearsal call(script);
    QVERIFY(call.start(u"1"_s));
    QVERIFY(call.dial(u"9"_s));
    // Starting again on the same object drops the steps of the first call along with its count.
    // That is why the list below has just three entries and why key 8 plays L1; with the old count
    // it would have been the second wrong key and played L2.
    QVERIFY(call.start(u"1"_s));
    QVERIFY(call.dial(u"8"_s));
    QCOMPARE(stepTexts(call.steps()),
             (QStringList{dayPrompt, u"L1 built-in Wrong key 8: Replay this menu, Repeat x1"_s,
                          dayPrompt}));
    // Now 9 is the second wrong key of this call, so the limit still works after a restart.
    QVERIFY(call.dial(u"9"_s));
    QCOMPARE(stepText(call.steps().last()),
             u"L2 built-in Wrong key 9: Transfer to operator [end]"_s);
}

void TestCallRehearsal::multiSegmentKeysAndSegmentsInOrder()
{
    TemporaryProgramFolder folder(ProgramData::Installed);
    ProfileStore::shared().clear();
    // The delivered library as model 0, whose keys offer every function, with its second menu
    // switched on: key 1 replays it, key 2 goes back.
    QByteArray settings = folder.readFile(u"MultiSegment/config.ini"_s);
    // The first entry names std::pair and thereby fixes the type of the list; the braces after it
    // are converted to that type.
    for (const auto& [from, to] : {std::pair{"jx=2", "jx=0"},
                                   {"ogm1=0,", "ogm1=1,"},
                                   {"ogm1_1=0,0", "ogm1_1=1,1"},
                                   {"ogm1_2=0,0", "ogm1_2=1,2"}}) {
        // Without this check an entry that is not in the delivered file would be replaced nowhere,
        // and the test would fail later on for a reason that is hard to see. The replacement
        // changes each occurrence in the file.
        QVERIFY(settings.contains(from));
        settings.replace(from, to);
    }
    folder.writeFile(u"MultiSegment/config.ini"_s, settings);
    const Installation installation = folder.installation(u"MultiSegment"_s);
    const CallScript script = libraryCallScript(Settings(installation), LibraryType::MultiSegment);
    QCOMPARE(script.roots, (QStringList{u"A"_s, u"B"_s}));

    // Every key list gets a fresh call. A refusal comes back as the only entry of the list, so the
    // failed comparison prints the reason in place of the steps.
    const auto run = [&](const QStringList& keys) {
        CallRehearsal call(script);
        LanguageText refusal;
        if (!call.start(u"A"_s, &refusal) || !runKeys(call, keys, &refusal))
            return QStringList{englishText(refusal)};
        return stepTexts(call.steps());
    };
    const QString greeting = u"A prompt Waits for a key"_s;
    const QString second = u"B prompt Waits for a key"_s;
    QCOMPARE(run({u"0"_s}), (QStringList{greeting, u"A0 nothing Function, Operator [end]"_s}));
    QCOMPARE(run({u"2"_s}), (QStringList{greeting, u"A2 nothing Extension, 2 [end]"_s}));
    // With no wrong-key prompt in the library, a wrong key adds one step and nothing is replayed,
    // unlike in the ordinary library, where the menu's prompt follows L1.
    QCOMPARE(run({u"5"_s}),
             (QStringList{greeting, u"A nothing Wrong key 5 The library has no wrong-key "
                                    u"prompt; the caller stays in the menu."_s}));
    // Here silence leads from one root to the next: nothing dialled in A plays B. The path of B is
    // taken from the script, so the expected text does not depend on how the menu is named.
    const QString toSecond =
        u"A nothing Nobody dials: "_s + script.menu(u"B"_s)->path + u" plays next."_s;
    QCOMPARE(run({u"-"_s, u"1"_s}), (QStringList{greeting, toSecond, second,
                                                 u"B1 nothing Function, Replay menu"_s, second}));
    // "Previous menu" in B returns to A although no key led from A to B; arriving by silence
    // counts as coming from A.
    QCOMPARE(run({u"-"_s, u"2"_s}),
             (QStringList{greeting, toSecond, second, u"B2 nothing Function, Previous menu"_s,
                          greeting}));
    // B is the last root, so a second silence has no menu left to go to and ends the rehearsal.
    QCOMPARE(run({u"-"_s, u"-"_s}),
             (QStringList{greeting, toSecond, second,
                          u"B nothing Nobody dials: the exchange's own handling. [end]"_s}));
}

void TestCallRehearsal::wordsInTheInterfaceLanguage()
{
    CallLibrary library;
    const Installation chinese = library.folder.installation(u"Lib"_s, 1);
    // The script takes its words from the language of the installation it is built on, so the
    // rehearsal itself is started and dialled as in the other tests.
    const CallScript script = libraryCallScript(Settings(chinese), LibraryType::Ordinary);
    CallRehearsal call(script);
    QVERIFY(call.start(u"1"_s));
    QVERIFY(call.dial(u"1"_s));
    QCOMPARE(call.steps()[1].menuPath, u"白天菜单\\按键1"_s);
    QVERIFY2(call.steps()[1].next.startsWith(u"转分机"_s), qPrintable(call.steps()[1].next));
    QVERIFY(call.start(u"1"_s));
    QVERIFY(call.dial(u"25"_s));
    QCOMPARE(call.steps()[1].next, u"呼叫分机 25。"_s);
    QVERIFY(call.start(u"1"_s));
    QVERIFY(call.dial(u"205"_s));
    // The note follows the first sentence without a blank here, whereas the English text of the
    // same case has one between its two sentences.
    QCOMPARE(call.steps()[1].next, u"呼叫分机 205。205 大于系统参数页中的最大分机号 64。"_s);
}

// A state the editor keeps but its lists do not offer is rehearsed as the code Make writes says,
// with the note that it is outside the lists; the set Make writes is rehearsed alike.
void TestCallRehearsal::storedStatesOutsideTheLists_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("expected"); // the last step

    // List positions count from 0 and extensions from 1, so the stored 69 is shown as extension
    // 70, which lies above the largest number, 64. The transfer still takes place in the rehearsal
    // and ends the call.
    QTest::newRow("transfer above the largest extension")
        << u"11_c2"_s << u"69"_s << QStringList{u"1"_s}
        << u"11 prompt Transfer to extension, Extension number, Extension #70: not in this list "
           u"(largest 64) [end]"_s;
    QTest::newRow("a second choice no list offers")
        << u"12_c1"_s << u"3"_s << QStringList{u"2"_s}
        << u"12 prompt Wait for a key (sub-menu), Stored value 3: not in this list"_s;
    // An unknown second choice does not change what the operation does: position 7 on a hang-up
    // still ends the call.
    QTest::newRow("a position past the end of a list")
        << u"123_c1"_s << u"7"_s << QStringList{u"2"_s, u"3"_s}
        << u"123 nothing Hang up, Stored value 7: not in this list [end]"_s;
    QTest::newRow("a two-digit position past the end")
        << u"15_c1"_s << u"12"_s << QStringList{u"5"_s}
        << u"15 prompt Voicemail, Stored value 12: not in this list [end]"_s;
    // The unknown code takes the first place and the two unset ones stay as percent signs, which
    // gives Z%% where the row for menu 16 above has %%%. The call goes on, as it does there.
    QTest::newRow("a code the root's list does not hold")
        << u"16_c0"_s << u"Z"_s << QStringList{u"6"_s}
        << u"16 nothing Stored value Z: not in this list. The library does not say what the "
           u"exchange does with the code Z%%."_s;
}

void TestCallRehearsal::storedStatesOutsideTheLists()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QStringList, keys);
    QFETCH(QString, expected);

    CallLibrary library;
    QVERIFY(library.settings.WriteFileNameValue(key, value));
    // The new value is on disk before either script is built, and the shared store is emptied so
    // that neither can be made from values read earlier.
    ProfileStore::shared().clear();
    const CallScript onLibrary = libraryCallScript(library.settings, LibraryType::Ordinary);
    const QString set = makeSet(library);
    QVERIFY(!set.isEmpty());
    const CallScript onSet = voiceSetCallScript(library.installation, set);
    // One expected text serves both scripts, so a difference between reading the library and
    // reading the finished set fails the row.
    for (const CallScript* script : {&onLibrary, &onSet}) {
        CallRehearsal call(*script);
        LanguageText refusal;
        QVERIFY(call.start(u"1"_s));
        QVERIFY2(runKeys(call, keys, &refusal), qPrintable(refusal.english));
        QCOMPARE(stepText(call.steps().last()), expected);
    }
}

// Thirteen ring modes, the last chosen: the system file's list position has two digits, and the
// wait and the wrong-key count are still read from it.
void TestCallRehearsal::twoDigitSystemPositionsAreRehearsed()
{
    CallLibrary library;
    QVERIFY(library.settings.WriteSysValue(u"RingDealModeStr"_s,
                                           u"4126,4127,4128,4126,4127,4128,4126,4127,4128,4126,"
                                           u"4127,4128,4126"_s));
    // The list written above has thirteen entries and positions count from 0, so 12 is the last of
    // them and the first test value with two digits in this place.
    QVERIFY(library.settings.WriteSysValue(u"RingDealMode"_s, u"12"_s));
    ProfileStore::shared().clear();
    const QString set = makeSet(library);
    // This makes sure that Make did write the two-digit position; otherwise the loop below would
    // prove nothing about it. It fails as well if makeSet returned an empty string.
    QVERIFY(QFileInfo::exists(set + u"/Y212003AP.mp3"_s));
    const CallScript onLibrary = libraryCallScript(library.settings, LibraryType::Ordinary);
    const CallScript onSet = voiceSetCallScript(library.installation, set);
    for (const CallScript* script : {&onLibrary, &onSet}) {
        QCOMPARE(script->noDialWaitMs, 3000);
        QCOMPARE(script->wrongKeyLimit, 2);
    }
}

// A library Make cannot write is rehearsed, with check's problems first and the steps whose
// files they are marked.
void TestCallRehearsal::problemsOfMakeComeFirst()
{
    CallLibrary library;
    // The file goes before the script is built, because the problems are collected at that point.
    QVERIFY(QFile::remove(library.folder.filePath(u"Lib/src/sales.mp3"_s)));
    const CallScript script = libraryCallScript(library.settings, LibraryType::Ordinary);
    QCOMPARE(script.problems.size(), 1);
    QVERIFY2(script.problems.front().contains(u"sales.mp3"_s), qPrintable(script.problems.front()));
    CallRehearsal call(script);
    QVERIFY(call.start(u"1"_s));
    // The greeting does not use the removed file, so its step carries no problem; only key 1,
    // which plays it, does.
    QVERIFY(call.steps().last().problem.isEmpty());
    QVERIFY(call.dial(u"1"_s));
    QCOMPARE(call.steps().last().problem, script.problems.front());

    Catalogue(library.installation.cataloguePath()).AddLibrary(u"Lib"_s);
    const CliResult called =
        runCliAt(library.folder.path(), {u"call"_s, u"--library"_s, u"Lib"_s, u"1"_s});
    // The command still succeeds: a problem of the library does not make a rehearsal fail. It is
    // written once to the error output and again behind the step it concerns.
    QCOMPARE(called.exitCode, 0);
    QCOMPARE(called.err, u"problem: "_s + script.problems.front() + u'\n');
    // One line per step: the arrival in menu 1 and the transfer that key 1 brings.
    QCOMPARE(called.outLines().size(), 2);
    QVERIFY(!called.outLines()[0].contains(u"problem: "_s));
    QVERIFY2(called.outLines()[1].endsWith(u"\tproblem: "_s + script.problems.front()),
             qPrintable(called.outLines()[1]));
}

// A multi-segment set names no wait; the library's system page, or its default, says it.
void TestCallRehearsal::multiSegmentWaitsAsTheSettingsSay()
{
    const TemporaryProgramFolder program(ProgramData::Installed);
    const Installation installation = program.installation(u"MultiSegment"_s);
    const CallScript script = libraryCallScript(Settings(installation), LibraryType::MultiSegment);
    QCOMPARE(script.noDialWaitMs, 6000);
    // The stored value is a list position and the wait is one second more, so position 1 gives
    // 2000 ms. The delivered folder gave 6000 ms above.
    QVERIFY(Settings(installation).WriteSysValue(u"WaitDialTime"_s, u"1"_s));
    // The first script has already read this setting, so the shared store is emptied before the
    // second is built.
    ProfileStore::shared().clear();
    const CallScript shorter = libraryCallScript(Settings(installation), LibraryType::MultiSegment);
    QCOMPARE(shorter.noDialWaitMs, 2000);
    CallRehearsal call(shorter);
    QVERIFY(call.start(shorter.roots.first()));
    QVERIFY(call.dialNothing());
    QCOMPARE(call.steps().last().waitMs, 2000);
}

void TestCallRehearsal::rehearsingWritesNothing()
{
    CallLibrary library;
    const QString set = library.folder.filePath(u"Default/RAZUDUZU"_s);
    library.folder.writeFile(u"Default/RAZUDUZU/Y30105AP.mp3"_s, QByteArray());
    library.folder.writeFile(u"Default/RAZUDUZU/1%%%%G%%.mp3"_s,
                             library.folder.readFile(u"Default/src/welcome.mp3"_s));
    // The digest is taken after the test has put its own files in place, so that any later
    // difference comes from building the scripts or from the calls.
    const QStringList before = treeDigest(library.folder.path());
    for (const CallScript& script : {libraryCallScript(library.settings, LibraryType::Ordinary),
                                     voiceSetCallScript(library.installation, set)}) {
        // The loop reaches its first pass only after both scripts are built, so the digest at the
        // end covers reading a library and reading a set as well as the calls on them.
        CallRehearsal call(script);
        QVERIFY(call.start(u"1"_s));
        // The results of these events are left unchecked because how far the call gets depends on
        // the menus. On the library, the silence in menu 12 already ends it. The size check below
        // merely makes sure that something happened after the arrival.
        call.dial(u"2"_s);
        call.dial(u"9"_s);
        call.dialNothing();
        call.hangUp();
        QVERIFY(call.steps().size() >= 2);
    }
    QCOMPARE(treeDigest(library.folder.path()), before);
}

// The class with Q_OBJECT is declared in this source file, so the generated code has to be
// included at its end.
QTEST_GUILESS_MAIN(TestCallRehearsal)
#include "tst_callrehearsal.moc"
