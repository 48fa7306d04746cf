#pragma once

#include "settings/languagetext.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace ivr {

// A call rehearsed before the set reaches the exchange: the caller's keys go in, and each step
// says what the caller hears and what the exchange then does. It runs on a CallScript, which
// holds the menus as the exchange will read them; voiceset/callscripts.h makes one from a
// library (what its Make would write) or from a voice file set folder (what the exchange reads),
// and both give the same steps. Rehearsing reads only: nothing is ever written.
//
//   CallScript script = libraryCallScript(settings, type); // or voiceSetCallScript(...)
//   CallRehearsal call(script);
//   call.start(script.roots.first());
//   call.dial(u"1"_s);   // one key
//   call.dial(u"205"_s); // several digits: an extension number, where the menu takes one
//   call.dialNothing();
//   call.hangUp();
//   for (const CallStep& step : call.steps()) ...
//
// Refused events (a key after the call has ended, a number where the menu takes none, a root
// that does not exist) leave the rehearsal as it was and say why, as a text of [frmRehearsal]
// that the windows show in the interface language and the command line in English.

// How long the caller's key tone lasts, and the pause between the digits of one number.
inline constexpr qint64 keyToneMs = 100;
inline constexpr qint64 keyPauseMs = 100;

// What the exchange does once a menu's prompt has played, read from the code it will find.
enum class CallAction
{
    WaitForKey,    // waits for a key; takesNumber tells whether an extension number is taken too
    WaitForNumber, // waits for an extension number
    Replay,        // plays the menu the caller is in again
    Back,          // goes back to the menu the caller was in before it
    Leave,         // a transfer, voicemail or hang-up: the call leaves the menus
    NextSegment,   // multi-segment: the next segment plays
    Unknown        // the library does not say what the exchange does
};

// What the caller hears at a step.
enum class CallHeard
{
    Prompt,
    BuiltIn,
    Nothing
};

// "prompt", "built-in" or "nothing".
QString heardName(CallHeard heard);

struct HeardSound
{
    CallHeard heard = CallHeard::Nothing;
    qint64 lengthMs = 0;
};

// Where a menu's sound comes from. The rehearsal looks at the file when the caller gets there:
// an empty file plays nothing, a copy of the tone folder's file for the node is the built-in
// prompt, anything else is a prompt.
struct CallSound
{
    QString path;     // the file to read; "" when the exchange has no file for it
    QString fileName; // what the last column shows: the prompt's name as the library or set has it
    QString toneKey;  // the node key whose built-in prompt a copy may be ("" when none can be)
    QString problem;  // why Make cannot write this file; "" when it can
};

// What happens after a sound: the exchange's action and, in the interface language, its words.
struct CallHandling
{
    CallSound sound;
    CallAction action = CallAction::Unknown;
    QString words;            // the operation captions the editor shows, or why nothing is known
    bool takesNumber = false; // the menu takes an extension number of several digits
    int numberLength = 0;     // the digits such a number has; 0 when any length is taken
    int repeats = 0;          // Replay: how many times the menu plays again; 0 when not limited
    QString nextMenu;         // NextSegment: the menu that plays next
};

// One menu as the exchange knows it.
struct CallMenu
{
    QString key;  // the node key; selects the node in the tree
    QString path; // the menu path as the tree shows it, "Day menu\Key #1"
    CallHandling handling;
    std::optional<CallHandling> noDial; // what happens when nobody dials, where switched on
    QStringList digits;                 // the keys that lead to a menu below, in tree order
};

// The fixed words of the steps, in the interface language (callTexts in voiceset/callscripts.h).
struct CallTexts
{
    QString wrongKey;       // "Wrong key %1"
    QString noWrongKeyRule; // the library has no wrong-key handling
    QString exchangeNoDial; // nobody dials and the menu has no no-dial handling
    QString hungUp;         // the caller hangs up
    QString unknown;        // the library does not say what the exchange does
    QString unknownCode;    // the same for a code that names no action: "... the code %1."
    QString number;         // "Extension %1 is called"
    QString noPreviousMenu; // back was chosen in the first menu of the call
    QString waitForKey;     // multi-segment: a segment waits for a key
    QString nextSegment;    // multi-segment: "Nobody dials: %1 plays next."
    QString numberLength;   // "%1 has %2 digits; this menu takes numbers of %3."
    QString aboveLargest;   // "%1 is above the largest extension number %2 of the system page."
    QString lastRepeat;     // "... played again as often as chosen (%1); the library does not say"
};

// Every menu of a library or set, ready to rehearse.
struct CallScript
{
    QStringList roots; // the menus a call can arrive at, in the tree's order
    QHash<QString, CallMenu> menus;
    QString wrongKeyMenu;     // the menu whose prompt a wrong key plays; "" when there is none
    QString tooManyWrongMenu; // the same after wrongKeyLimit wrong keys in one call
    int wrongKeyLimit = 0;    // 0 when the set does not say
    qint64 noDialWaitMs = 0;  // how long the exchange waits for a key
    int largestExtension = 0; // the system page's largest extension number; 0 when not known
    // Why Make cannot write what is rehearsed, as check says it: a rehearsal shows these first.
    QStringList problems;
    CallTexts texts;
    // Looks at a sound's file when the caller gets to it.
    std::function<HeardSound(const CallSound&)> hear;

    const CallMenu* menu(const QString& key) const;
};

// One step of a rehearsed call.
struct CallStep
{
    QString keys;      // what the caller did first: digits, "-" for dialling nothing, "" else
    qint64 waitMs = 0; // silence before the keys: the exchange's wait when nobody dials
    qint64 atMs = 0;   // when the step's sound begins, from the start of the call
    QString menuKey;   // the menu the step belongs to
    QString menuPath;
    CallHeard heard = CallHeard::Nothing;
    QString soundPath; // the file heard; "" for nothing
    QString fileName;  // the prompt's name, "" when nothing is heard
    qint64 lengthMs = 0;
    QString next;      // what happens next, in words
    bool ends = false; // the call is over after this step
    QString problem;   // why Make cannot write the file of this step; "" when it can
};

class CallRehearsal
{
public:
    // The script must outlive the rehearsal.
    explicit CallRehearsal(const CallScript& script);

    // A new call at a root menu; the first step is its prompt. False, with why in refusal, when
    // the script has no such root.
    bool start(const QString& rootKey, LanguageText* refusal = nullptr);
    // The caller dials one key, or several digits as one extension number. False, with why,
    // when the call is not running, the keys are not digits, or the menu takes no number.
    bool dial(const QString& digits, LanguageText* refusal = nullptr);
    // The caller dials nothing until the exchange stops waiting.
    bool dialNothing(LanguageText* refusal = nullptr);
    // The caller hangs up; false when the call is not running.
    bool hangUp(LanguageText* refusal = nullptr);

    // Every step since start, in order.
    const QList<CallStep>& steps() const { return m_steps; }
    // The steps that the last event added begin at this index of steps().
    qsizetype firstNewStep() const { return m_firstNew; }
    // The menu the caller is in ("" before start); after the end, the last one.
    QString currentMenuKey() const;
    // The menu to show for the call: the current one while it runs; once it has ended, the menu
    // of its last step, where a transfer, voicemail or hang-up key took it out of the menus.
    QString lastMenuKey() const;
    bool isRunning() const { return m_running; }
    // When the sound of the last step ends, from the start of the call.
    qint64 elapsedMs() const;

private:
    bool canTakeEvent(LanguageText* refusal) const;
    void enter(const CallMenu& menu, const QString& keys, bool followed);
    void play(const CallHandling& handling, CallStep step, bool followed);
    CallStep soundStep(const CallMenu& menu, const CallSound& sound, const QString& keys,
                       qint64 waitMs) const;
    void add(CallStep step);
    void wrong(const QString& keys);

    const CallScript& m_script;
    QList<CallStep> m_steps;
    QHash<QString, int> m_replays; // how often each replaying menu replayed in this call
    QStringList m_path;            // the menus entered, the current one last
    qsizetype m_firstNew = 0;
    int m_wrongKeys = 0;
    bool m_running = false;
};

} // namespace ivr
