/*
 * Runs a caller's events against a CallScript and records what happens as timed steps. dial,
 * dialNothing and hangUp first check that the call is running, then mark where their new steps
 * begin. enter and play carry out what follows a sound and call each other when one menu leads to
 * another. They share m_path, a stack whose last key is the menu the caller is in. A step with
 * ends set stops the call, and then only start is accepted.
 */
#include "editor/callrehearsal.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace ivr {

namespace {

// Only 0 to 9 pass, not the other Unicode digits that QChar::isDigit accepts; empty text is
// refused too.
bool isDigits(const QString& text)
{
    return !text.isEmpty() &&
           std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// The caller's tones: one per digit, with a pause between the digits of a number.
qint64 tonesMs(const QString& keys)
{
    // The "-" of dialling nothing and the empty keys of a replay make no tones.
    if (!isDigits(keys))
        return 0;
    // "205" takes 3 * 100 + 2 * 100 = 500 ms.
    return keys.size() * keyToneMs + (keys.size() - 1) * keyPauseMs;
}

// Menus with these actions become the current one when a key leads to them. The others leave
// m_path alone, so that their replay or back starts from the menu where the key was dialled.
bool staysInMenu(CallAction action)
{
    return action == CallAction::WaitForKey || action == CallAction::WaitForNumber ||
           action == CallAction::Unknown;
}

// Sentences follow each other with a blank, except after the full-width stop of Chinese.
void appendSentence(QString& text, const QString& sentence)
{
    // The Chinese full stop is U+3002, so it gets no blank after it.
    if (!text.isEmpty() && text.back().unicode() < 0x3000)
        text += u' ';
    text += sentence;
}

// Why an event was refused, under its key of [frmRehearsal] with english.ini's wording.
bool refuse(LanguageText* refusal, const char16_t* key, const char16_t* english,
            const QStringList& arguments = {})
{
    // A caller that does not want the reason passes null. The result is false either way, so
    // events can return this call directly.
    if (refusal) {
        *refusal = {u"frmRehearsal"_s, QString::fromUtf16(key), QString::fromUtf16(english),
                    arguments};
    }
    return false;
}

} // namespace

QString heardName(CallHeard heard)
{
    switch (heard) {
    case CallHeard::Prompt:
        return u"prompt"_s;
    case CallHeard::BuiltIn:
        return u"built-in"_s;
    case CallHeard::Nothing:
        break;
    }
    return u"nothing"_s;
}

const CallMenu* CallScript::menu(const QString& key) const
{
    // The pointer leads into the hash and holds only while menus is unchanged.
    const auto found = menus.constFind(key);
    return found == menus.cend() ? nullptr : &*found;
}

CallRehearsal::CallRehearsal(const CallScript& script) : m_script(script)
{
}

bool CallRehearsal::start(const QString& rootKey, LanguageText* refusal)
{
    // The key must be listed in roots and also have a menu; a submenu's key is refused.
    const CallMenu* root = m_script.roots.contains(rootKey) ? m_script.menu(rootKey) : nullptr;
    if (!root) {
        return refuse(refusal, u"2010", u"There is no root menu \"%1\"; the roots are %2.",
                      {rootKey, m_script.roots.join(u", "_s)});
    }
    // Everything kept from an earlier call is cleared before enter, which already adds the first
    // step and reads the time from m_steps.
    m_steps.clear();
    m_firstNew = 0;
    m_path = {rootKey};
    m_wrongKeys = 0;
    m_replays.clear();
    m_running = true;
    enter(*root, QString(), true);
    return true;
}

bool CallRehearsal::canTakeEvent(LanguageText* refusal) const
{
    if (m_running)
        return true;
    // start always adds a step, so an empty list means that no call was begun.
    if (m_steps.isEmpty())
        return refuse(refusal, u"2011", u"The call has not started.");
    return refuse(refusal, u"2012", u"The call has ended.");
}

bool CallRehearsal::dial(const QString& digits, LanguageText* refusal)
{
    if (!canTakeEvent(refusal))
        return false;
    if (!isDigits(digits))
        return refuse(refusal, u"2013", u"\"%1\" is no key: a key is a digit 0 to 9.", {digits});
    // Used without a null check: each key in m_path must name a menu of the script.
    const CallMenu& current = *m_script.menu(m_path.last());
    // A single digit is a number too where the menu waits for one.
    const bool number = digits.size() > 1 || current.handling.action == CallAction::WaitForNumber;
    if (number && !current.handling.takesNumber) {
        return refuse(refusal, u"2014", u"The menu %1 takes no extension number, only single keys.",
                      {current.path});
    }
    // Set only after the last refusal, so a refused event leaves the earlier mark in place.
    m_firstNew = m_steps.size();
    if (number) {
        CallStep step = soundStep(current, CallSound(), digits, 0);
        step.next = m_script.texts.number.arg(digits);
        // The exchange is told the length and the largest number; what lies outside is said.
        const int length = current.handling.numberLength;
        if (length > 0 && digits.size() != length)
            appendSentence(step.next,
                           m_script.texts.numberLength.arg(digits).arg(digits.size()).arg(length));
        // Digits too long for 64 bits give fits = false and count as above the largest, instead of
        // passing as the 0 that toLongLong returns.
        bool fits = false;
        const qint64 extension = digits.toLongLong(&fits);
        if (m_script.largestExtension > 0 && (!fits || extension > m_script.largestExtension))
            appendSentence(step.next,
                           m_script.texts.aboveLargest.arg(digits).arg(m_script.largestExtension));
        // The call ends even when the length or size does not suit; the words added above only say
        // so.
        step.ends = true;
        add(step);
    } else if (current.digits.contains(digits)) {
        // A child's key is its parent's with the digit added: "A" and "1" give "A1". Each entry of
        // digits needs such a menu.
        const CallMenu& next = *m_script.menu(current.key + digits);
        if (staysInMenu(next.handling.action))
            m_path << next.key;
        enter(next, digits, true);
    } else {
        wrong(digits);
    }
    return true;
}

bool CallRehearsal::dialNothing(LanguageText* refusal)
{
    if (!canTakeEvent(refusal))
        return false;
    const CallMenu& current = *m_script.menu(m_path.last());
    m_firstNew = m_steps.size();
    const QString nothing = u"-"_s;
    if (current.noDial) {
        play(*current.noDial,
             soundStep(current, current.noDial->sound, nothing, m_script.noDialWaitMs), true);
        return true;
    }
    CallStep step = soundStep(current, CallSound(), nothing, m_script.noDialWaitMs);
    step.next = m_script.texts.exchangeNoDial;
    step.ends = true;
    add(step);
    return true;
}

bool CallRehearsal::hangUp(LanguageText* refusal)
{
    if (!canTakeEvent(refusal))
        return false;
    m_firstNew = m_steps.size();
    CallStep step = soundStep(*m_script.menu(m_path.last()), CallSound(), QString(), 0);
    step.next = m_script.texts.hungUp;
    step.ends = true;
    add(step);
    return true;
}

QString CallRehearsal::currentMenuKey() const
{
    return m_path.isEmpty() ? QString() : m_path.last();
}

QString CallRehearsal::lastMenuKey() const
{
    // A key that leaves the menus is not put on m_path, so its menu is known only from the last
    // step.
    if (m_running || m_steps.isEmpty() || m_steps.last().menuKey.isEmpty())
        return currentMenuKey();
    return m_steps.last().menuKey;
}

qint64 CallRehearsal::elapsedMs() const
{
    return m_steps.isEmpty() ? 0 : m_steps.last().atMs + m_steps.last().lengthMs;
}

// Does not touch m_path: whoever changes the current menu does so before or after, as the action
// needs.
void CallRehearsal::enter(const CallMenu& menu, const QString& keys, bool followed)
{
    play(menu.handling, soundStep(menu, menu.handling.sound, keys, 0), followed);
}

// What follows a sound. A menu replayed or gone back to plays its own prompt and words, but its
// own replay or back is not followed again: the caller would hear the same loop for ever.
void CallRehearsal::play(const CallHandling& handling, CallStep step, bool followed)
{
    step.next = handling.words;
    switch (handling.action) {
    case CallAction::WaitForKey:
    case CallAction::WaitForNumber:
    case CallAction::Unknown:
        add(step);
        return;
    case CallAction::Leave:
        step.ends = true;
        add(step);
        return;
    case CallAction::Replay:
        // With repeats 2, the first two passes replay and the third stops here with the caller
        // still in the menu. The count belongs to the menu that holds the Replay action, not to
        // the one played again.
        if (followed && handling.repeats > 0 && ++m_replays[step.menuKey] > handling.repeats) {
            // The count is spent; what the exchange does then is not written anywhere.
            appendSentence(step.next, m_script.texts.lastRepeat.arg(handling.repeats));
            add(step);
            return;
        }
        // Added before enter, because the next step's time is counted from the end of this one.
        add(step);
        if (followed)
            enter(*m_script.menu(m_path.last()), QString(), false);
        return;
    case CallAction::Back:
        // The first menu of the call has none before it, so the caller stays there and the call
        // goes on.
        if (m_path.size() < 2) {
            step.next += u" "_s + m_script.texts.noPreviousMenu;
            add(step);
            return;
        }
        add(step);
        // From menus A and A1, a back key under A1 drops A1 and plays A. With followed false the
        // path stays as it is.
        if (followed) {
            m_path.removeLast();
            enter(*m_script.menu(m_path.last()), QString(), false);
        }
        return;
    case CallAction::NextSegment:
        add(step);
        // The segment goes on m_path, so later keys are looked up in it. Without a next menu the
        // step stands alone.
        if (const CallMenu* next = m_script.menu(handling.nextMenu)) {
            m_path << next->key;
            enter(*next, QString(), followed);
        }
        return;
    }
}

void CallRehearsal::wrong(const QString& keys)
{
    ++m_wrongKeys;
    const CallMenu& current = *m_script.menu(m_path.last());
    // Wrong keys are counted over the whole call. With a limit of 3, the third and later ones use
    // tooManyWrongMenu if it exists, otherwise wrongKeyMenu.
    const bool tooMany = m_script.wrongKeyLimit > 0 && m_wrongKeys >= m_script.wrongKeyLimit &&
                         m_script.menu(m_script.tooManyWrongMenu);
    const CallMenu* rule =
        m_script.menu(tooMany ? m_script.tooManyWrongMenu : m_script.wrongKeyMenu);
    const QString what = m_script.texts.wrongKey.arg(keys);
    if (!rule) {
        CallStep step = soundStep(current, CallSound(), keys, 0);
        step.next = what + u" "_s + m_script.texts.noWrongKeyRule;
        add(step);
        return;
    }
    // A copy, so that the added words do not change the script.
    CallHandling handling = rule->handling;
    handling.words = what + u": "_s + handling.words;
    // The step belongs to the rule's menu but m_path does not change, so a Replay there plays the
    // caller's own menu again.
    play(handling, soundStep(*rule, rule->handling.sound, keys, 0), true);
}

CallStep CallRehearsal::soundStep(const CallMenu& menu, const CallSound& sound, const QString& keys,
                                  qint64 waitMs) const
{
    CallStep step;
    step.keys = keys;
    step.waitMs = waitMs;
    // If the last sound ended at 4000, key "1" gives 4100 and dialling nothing with a wait of 5000
    // gives 9000.
    step.atMs = elapsedMs() + waitMs + tonesMs(keys);
    step.menuKey = menu.key;
    step.menuPath = menu.path;
    step.problem = sound.problem;
    if (!sound.path.isEmpty() && m_script.hear) {
        const HeardSound heard = m_script.hear(sound);
        step.heard = heard.heard;
        step.lengthMs = heard.lengthMs;
        // When nothing is heard, path and name stay empty even though the script names a file.
        if (heard.heard != CallHeard::Nothing) {
            step.soundPath = sound.path;
            step.fileName = sound.fileName;
        }
    }
    return step;
}

void CallRehearsal::add(CallStep step)
{
    // The one place that ends a running call.
    if (step.ends)
        m_running = false;
    m_steps << step;
}

} // namespace ivr
