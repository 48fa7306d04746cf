/*
 * Compares two states of a settings file and words the differences for the user. settingsChanges
 * parses both states, derives the menu tree of each, and then walks the sections and keys found in
 * either one. classify turns a differing entry into a kind and a subject, and entries that give
 * equal changes are merged into one. describeChange puts such a change into a language text, with
 * stored keys and list positions turned into what the page shows. The two steps share nothing but
 * the SettingsChange values.
 */
#include "editor/settingschanges.h"

#include "editor/operationlists.h"
#include "settings/language.h"
#include "settings/profiledocument.h"
#include "settings/profilestore.h"

#include <QRegularExpression>
#include <QSet>

using namespace Qt::Literals::StringLiterals;

namespace ivr {

namespace {

// Deeper than any menu an exchange can dial; it only guards against a file made by hand.
constexpr int deepestMenu = 32;

// Decoded value without surrounding blanks. A missing key and an empty value both give "", so a
// caller that must tell them apart has to ask rawValue as well.
QString valueOf(const ProfileDocument& document, const QString& section, const QString& key)
{
    const auto raw = document.rawValue(section, key);
    return raw ? decodeText(trimmedBlanks(*raw), document.codePage()) : QString();
}

// Collects the menu keys level by level, starting from the root list in [ListView]. The list
// stored under a menu key holds the digits of its submenus, and a submenu's key is the parent's
// key plus that digit: root "1" with the list "1,2" under "1" gives "1", "11", "12".
QStringList menuKeys(const ProfileDocument& document)
{
    QStringList keys;
    QStringList level;
    for (const QString& root : splitCommaList(valueOf(document, u"ListView"_s, u"root"_s))) {
        if (!root.isEmpty())
            level.append(root);
    }
    // Keys grow by one digit per level, so the walk ends at the first level without submenus, or
    // at the depth limit.
    for (int depth = 0; depth < deepestMenu && !level.isEmpty(); ++depth) {
        keys += level;
        QStringList next;
        for (const QString& key : level) {
            for (const QString& digit : splitCommaList(valueOf(document, u"ListView"_s, key))) {
                // Entries that are not exactly one digit are skipped, and a digit listed twice
                // under the same menu yields one submenu: "2,2,x" under "1" gives just "12".
                if (digit.size() == 1 && digit.front().isDigit() && !next.contains(key + digit))
                    next.append(key + digit);
            }
        }
        level = next;
    }
    return keys;
}

// Maps a stored entry to its kind and the subject the user knows it by. Section and key names are
// matched without regard to case. The before and after values stay empty here; settingsChanges
// fills them in for the kinds that show them.
SettingsChange classify(const QString& section, const QString& key)
{
    static const QRegularExpression segment(u"^ogm(\\d)$"_s,
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression segmentKey(u"^ogm(\\d)_(\\d)$"_s,
                                               QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression choice(u"^(.+)_c\\d$"_s,
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression noDial(u"^(.+)_NoDial$"_s,
                                           QRegularExpression::CaseInsensitiveOption);
    using Kind = SettingsChange::Kind;
    const QString folded = section.toLower();
    if (folded == u"filename"_s) {
        // Stored segment numbers count from 0 and shown ones from 1, so "ogm0" is segment 1. In
        // "ogm2_5" only the segment is shifted: segment 3, key digit 5.
        if (const auto m = segment.match(key); m.hasMatch())
            return {Kind::Segment, QString::number(m.captured(1).toInt() + 1), {}, {}, {}};
        if (const auto m = segmentKey.match(key); m.hasMatch())
            return {Kind::SegmentKey,
                    QString::number(m.captured(1).toInt() + 1),
                    m.captured(2),
                    {},
                    {}};
        // The suffix is cut off, so "12_c1" and "12_c4" both become the same change for menu "12"
        // and are reported once.
        if (const auto m = choice.match(key); m.hasMatch())
            return {Kind::Choices, m.captured(1), {}, {}, {}};
        if (const auto m = noDial.match(key); m.hasMatch())
            return {Kind::NoDial, m.captured(1), {}, {}, {}};
        // Prompt is what remains in this section, so it has to come after the patterns above;
        // otherwise they would be reported as prompts too.
        return {Kind::Prompt, key, {}, {}, {}};
    }
    // A key here may be the menu itself or carry a choice suffix: "12" and "12_c3" both give menu
    // "12". They also equal the change that "12_NoDial" in [FileName] produces, so the three are
    // told as one.
    if (folded == u"nodial"_s) {
        const auto m = choice.match(key);
        return {Kind::NoDial, m.hasMatch() ? m.captured(1) : key, {}, {}, {}};
    }
    if (folded == u"sys"_s)
        return {Kind::System, key, {}, {}, {}};
    if (folded == u"filepath"_s)
        return {Kind::Folder, key, {}, {}, {}};
    if (folded == u"pbxtype"_s && key.compare(u"jx"_s, Qt::CaseInsensitive) == 0)
        return {Kind::Model, {}, {}, {}, {}};
    // The section is part of the subject because no page gives these entries a caption. Other keys
    // of [PBXType] end up here as well.
    return {Kind::Other, u"[%1] %2"_s.arg(section, key), {}, {}, {}};
}

// The caption the system page or the folders page gives a stored key, as the user knows it;
// nothing for a key that no page shows.
struct PageCaption
{
    const char16_t* key;
    const char16_t* textKey;
    bool listPosition; // stored as a position of the list "1" to "9"
};
constexpr PageCaption pageCaptions[]{
    {u"operErrCnt", u"1005", true},   {u"RingDealMode", u"1006", false},
    {u"FollowMe", u"1007", false},    {u"CuiGua", u"1008", false},
    {u"WaitDialTime", u"1009", true}, {u"NoAnsTime", u"1010", false},
    {u"HoldTime", u"1020", false},    {u"src", u"1003", false},
    {u"des", u"1004", false},
};

// The returned pointer refers to the constant table above, so it stays valid; null means that no
// page shows the key.
const PageCaption* pageCaptionOf(const QString& key)
{
    for (const PageCaption& caption : pageCaptions) {
        if (key.compare(QStringView(caption.key), Qt::CaseInsensitive) == 0)
            return &caption;
    }
    return nullptr;
}

// The page's caption for a stored key, or the key itself when there is no caption or its text is
// empty.
QString captionOf(const Installation& installation, const QString& key)
{
    const PageCaption* caption = pageCaptionOf(key);
    if (!caption)
        return key;
    QString text = LoadText(installation, u"frmMain", QStringView(caption->textKey)).trimmed();
    // Page labels end in a colon, ASCII or full width, which would be out of place inside a
    // sentence.
    while (text.endsWith(u':') || text.endsWith(u'\uFF1A'))
        text.chop(1);
    return text.isEmpty() ? key : text;
}

// A value as the page shows it: a position of the number lists is the number it stands for.
QString shownValue(const QString& key, const QString& stored)
{
    const PageCaption* caption = pageCaptionOf(key);
    bool isNumber = false;
    const int position = stored.toInt(&isNumber);
    if (!caption || !caption->listPosition || !isNumber || position < 0)
        return stored;
    // List positions count from 0 while the list starts at "1": a stored WaitDialTime of "5" is
    // shown as "6". Text that is no number, a negative number and keys without a number list were
    // returned unchanged above.
    return QString::number(position + 1);
}

// For the other kinds before and after stay empty. That is also what lets several entries of one
// menu compare equal and merge in addUnique.
bool showsValues(SettingsChange::Kind kind)
{
    using Kind = SettingsChange::Kind;
    return kind == Kind::Prompt || kind == Kind::Segment || kind == Kind::System ||
           kind == Kind::Folder || kind == Kind::Model || kind == Kind::Other;
}

void addUnique(QList<SettingsChange>& changes, const SettingsChange& change)
{
    if (!changes.contains(change))
        changes.append(change);
}

} // namespace

QList<SettingsChange> settingsChanges(const QByteArray& before, const QByteArray& after,
                                      CodePage codePage)
{
    const ProfileDocument old(before, codePage);
    const ProfileDocument now(after, codePage);
    QList<SettingsChange> changes;

    const QStringList oldMenus = menuKeys(old);
    const QStringList newMenus = menuKeys(now);
    for (const QString& key : newMenus) {
        if (!oldMenus.contains(key))
            changes.append({SettingsChange::Kind::MenuAdded, key, {}, {}, {}});
    }
    for (const QString& key : oldMenus) {
        if (!newMenus.contains(key))
            changes.append({SettingsChange::Kind::MenuRemoved, key, {}, {}, {}});
    }

    // The newer state sets the order; sections found only in the older one follow at the end, so
    // removed entries are noticed too. The keys within each section are gathered the same way.
    QStringList sections = now.sectionNames();
    for (const QString& section : old.sectionNames()) {
        if (!sections.contains(section, Qt::CaseInsensitive))
            sections.append(section);
    }
    for (const QString& section : sections) {
        // The code page record is the file's bookkeeping, not a setting the user made.
        if (section.compare(codePageRecordSection, Qt::CaseInsensitive) == 0)
            continue;
        QStringList keys = now.keyNames(section);
        for (const QString& key : old.keyNames(section)) {
            if (!keys.contains(key, Qt::CaseInsensitive))
                keys.append(key);
        }
        for (const QString& key : keys) {
            const QString was = valueOf(old, section, key);
            const QString is = valueOf(now, section, key);
            // Equal text is not enough: a key that was added or removed with an empty value also
            // counts as a change. A difference in surrounding blanks alone does not, since valueOf
            // trims them.
            if (was == is &&
                old.rawValue(section, key).has_value() == now.rawValue(section, key).has_value())
                continue;
            // The tree's lists are told as menus added and removed.
            if (section.compare(u"ListView"_s, Qt::CaseInsensitive) == 0 &&
                (oldMenus.contains(key) || newMenus.contains(key)))
                continue;
            SettingsChange change = classify(section, key);
            if (showsValues(change.kind)) {
                change.before = was;
                change.after = is;
            }
            addUnique(changes, change);
        }
    }
    return changes;
}

// Each kind has its own sentence under frmHistory, whose placeholders are filled in the order of
// the arguments. A new kind needs a case here, or it is described by an empty string.
QString describeChange(const Installation& installation, const SettingsChange& change)
{
    const auto text = [&installation](const char16_t* key) {
        return LoadText(installation, u"frmHistory", QStringView(key));
    };
    using Kind = SettingsChange::Kind;
    switch (change.kind) {
    case Kind::MenuAdded:
        return text(u"1020").arg(change.subject);
    case Kind::MenuRemoved:
        return text(u"1021").arg(change.subject);
    case Kind::Choices:
        return text(u"1022").arg(change.subject);
    case Kind::Prompt:
        // Passing all values in one arg call matters: chained calls would treat a "%2" inside a
        // stored file name as a placeholder.
        return text(u"1023").arg(change.subject, change.before, change.after);
    case Kind::NoDial:
        return text(u"1024").arg(change.subject);
    case Kind::Segment:
        return text(u"1025").arg(change.subject, change.before, change.after);
    case Kind::SegmentKey:
        // The key digit comes first and the segment number second, unlike the other sentences,
        // which begin with the subject.
        return text(u"1026").arg(change.detail, change.subject);
    case Kind::System:
        return text(u"1027").arg(captionOf(installation, change.subject),
                                 shownValue(change.subject, change.before),
                                 shownValue(change.subject, change.after));
    case Kind::Folder:
        return text(u"1028").arg(captionOf(installation, change.subject), change.before,
                                 change.after);
    case Kind::Model:
        return text(u"1029").arg(change.before, change.after);
    case Kind::Other:
        return text(u"1030").arg(change.subject, change.before, change.after);
    }
    return QString();
}

} // namespace ivr
