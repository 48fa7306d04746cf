/*
 * Reads a set of voice file names back into the menu library they could have come from. Each name
 * is sorted into system, extension or node file. A node name is split into a prefix and a code,
 * turned into candidate keys, and kept only where building the prefix again gives the same text.
 * Results and notes gather in the decoder while it goes through the sorted names; the tree is
 * built at the end, when all nodes are known. The template values supply the roots, their classes,
 * the fixed menus and the choice lists. A separate query lists every node a name could belong to,
 * without decoding its code.
 */
#include "voiceset/menusetdecoder.h"

#include "editor/operationlists.h"
#include "editor/otherparameters.h"
#include "settings/conversions.h"
#include "settings/error.h"
#include "voiceset/choicetable.h"
#include "voiceset/codereading.h"
#include "voiceset/extensionfilenames.h"
#include "voiceset/nameprefix.h"
#include "voiceset/systemfilename.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace ivr {

namespace {

const QString listSection = u"ListView"_s;
const QString mp3 = u".mp3"_s;
const QString toneFileName = u"SFTONE.wav"_s;

bool isDigitsFirstClass(int rootClass)
{
    return rootClass == 0 || rootClass == 3;
}

// True for an empty text, so a key that is just its root passes. Digits of other scripts are
// refused, which QChar::isDigit would let through.
bool isAsciiDigits(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// The roots and the fixed nodes that a library made from the template starts with.
struct TemplateTree
{
    QStringList roots;
    QHash<QString, int> rootClasses; // root id to class; roots whose class is no byte are left out
    QStringList nodeKeys;            // every node reached from the roots, depth first
    QHash<QString, QString> childLists; // node key to its [ListView] list
};

void walkTemplateNodes(const TemplateValues& values, const QString& key, TemplateTree& tree)
{
    // A key is stored before its children: with the list "1,2" at A the order is A, A1, whatever
    // lies below A1, then A2. A node without a list ends its branch.
    tree.nodeKeys << key;
    const QString list = values.value(listSection, key);
    if (list.isEmpty())
        return;
    tree.childLists.insert(key, list);
    for (const QString& digit : splitCommaList(list)) {
        const QString child = key + digit;
        // A list naming its own key again would never end.
        if (!digit.isEmpty() && !tree.nodeKeys.contains(child))
            walkTemplateNodes(values, child, tree);
    }
}

TemplateTree templateTree(const TemplateValues& values)
{
    TemplateTree tree;
    for (const QString& root : splitCommaList(values.value(listSection, u"root"_s))) {
        // Root ids are single characters, since the decoder takes the first character of a key as
        // its root. A root listed twice is walked once.
        if (root.size() != 1 || tree.rootClasses.contains(root))
            continue;
        try {
            // Converted before the root is stored, so a root whose class cannot be read gets
            // neither an entry in roots nor any nodes, and files naming it are refused.
            tree.rootClasses.insert(
                root, ByteNumber(values.value(listSection, u"class"_s + root, u"0"_s)));
        } catch (const Error&) {
            continue;
        }
        tree.roots << root;
        walkTemplateNodes(values, root, tree);
    }
    return tree;
}

QString choicesText(const OperationChoices& choices)
{
    // Only empty choices at the end are dropped. One in the middle stays, so that the position of
    // a later choice can still be seen.
    QStringList stored{choices.first, choices.second, choices.third};
    while (!stored.isEmpty() && stored.last().isEmpty())
        stored.removeLast();
    return stored.join(u", "_s);
}

// One way of reading a node file's name.
struct Reading
{
    QString key;
    int rootClass = 0;
    bool noDial = false;
    OperationChoices choices;
    int alternatives = 0;
    bool outsideLists = false; // the code carries a value the library's lists do not offer
};

class MenuDecoder
{
public:
    // Keeps references to values and owners, so both must outlive the decoder. The template tree
    // is worked out once, here.
    MenuDecoder(const TemplateValues& values, const QHash<QString, NameOwner>& owners)
        : m_values(values), m_owners(owners), m_tree(templateTree(values))
    {
    }

    MenuSetDecoding decode(QStringList fileNames)
    {
        // Where two files claim the same place the first one read wins, so sorting makes the
        // outcome independent of the order in which the folder was listed.
        std::sort(fileNames.begin(), fileNames.end());
        for (const QString& name : fileNames)
            decodeName(name);
        if (m_result.systemFileName.isEmpty())
            refuse(QString(), {u"1000"_s, u"The folder holds no system file (a name starting with "
                                          u"Y); the template's system values are kept."_s});
        // Both steps need every name to have been read: the first reports lines without a file,
        // the second links the nodes found.
        finishExtensions();
        buildTree();
        return m_result;
    }

private:
    void decodeName(const QString& name)
    {
        if (name == toneFileName)
            return;
        if (!name.endsWith(mp3)) {
            refuse(name, {u"1001"_s,
                          u"Make writes no file of this kind (only SFTONE.wav and .mp3 files)."_s});
            return;
        }
        const QString stem = name.chopped(mp3.size());
        // A name starting with Y is the system file only if the model has no root called Y;
        // otherwise it is read as a node file.
        if (stem.startsWith(u'Y') && !m_tree.rootClasses.contains(u"Y"_s)) {
            decodeSystem(name);
            return;
        }
        if (isExtensionFileName(name)) {
            decodeExtension(name);
            return;
        }
        decodeNodeFile(name, stem);
    }

    void refuse(const QString& name, const NoteText& reason)
    {
        // An empty name marks a remark about the whole set instead of one file.
        m_result.notDecoded << decodeNote(name, {reason});
    }

    void note(const QString& name, const QList<NoteText>& texts)
    {
        m_result.ambiguous << decodeNote(name, texts);
    }

    void decodeSystem(const QString& name)
    {
        // Only a system file that was read successfully blocks later ones. After one that fails to
        // decode, the next candidate still gets its chance.
        if (!m_result.systemFileName.isEmpty()) {
            refuse(name,
                   {u"1002"_s, u"A second system file; %1 was read."_s, {m_result.systemFileName}});
            return;
        }
        SystemSettingsState system;
        NoteText reason;
        QList<NoteText> notes;
        const SystemListSizes sizes = systemListSizes(m_values);
        if (!decodeSystemFileName(name, sizes, system, reason, notes)) {
            refuse(name, reason);
            return;
        }
        if (!notes.isEmpty())
            note(name, notes);
        // A position past its list loads as no selection, which Make writes differently.
        const struct
        {
            qsizetype count;
            int position;
            const char16_t* textKey;
            const char16_t* english;
        } lists[] = {{sizes.ringDealMode, system.ringDealMode, u"1007",
                      u"This model's list \"While ringing\" has %1 entries; entry %2 cannot be "
                      u"kept."},
                     {sizes.followMe, system.followMe, u"1008",
                      u"This model's list \"Call forwarding\" has %1 entries; entry %2 cannot "
                      u"be kept."},
                     {sizes.cuiGua, system.cuiGua, u"1009",
                      u"This model's list \"Hang-up reminder\" has %1 entries; entry %2 cannot "
                      u"be kept."}};
        // Positions count from 0 and the message from 1: with 3 entries, position 3 is reported as
        // entry 4. This adds a remark for each list concerned, but the file is still taken as the
        // system file with its values as read.
        for (const auto& list : lists) {
            if (list.position >= list.count) {
                refuse(name, {QString::fromUtf16(list.textKey),
                              QString::fromUtf16(list.english),
                              {QString::number(list.count), QString::number(list.position + 1)}});
            }
        }
        m_result.systemFileName = name;
        m_result.system = system;
    }

    static bool isExtensionFileName(const QString& name)
    {
        // The shape is U, a line digit from 0 to 4, four letters and "%%.mp3", 12 characters in
        // all. The length is tested first because the tests after it index into the name.
        if (name.size() != 12 || name[0] != u'U' || name[1] < u'0' || name[1] > u'4' ||
            !name.endsWith(u"%%.mp3"_s))
            return false;
        return std::all_of(name.begin() + 2, name.begin() + 6,
                           [](QChar c) { return c >= u'@' && c <= u'O'; });
    }

    static QString hexDigitOf(QChar letter)
    {
        // The letters run from "@" for 0 to "O" for F, so "@C" stands for "03". The caller must
        // have checked the range, as isExtensionFileName does, or the index leaves the table.
        return QString(u"0123456789ABCDEF"_s[letter.unicode() - u'@']);
    }

    void decodeExtension(const QString& name)
    {
        const QString model = m_values.value(u"PbxType"_s, u"jx"_s, u"0"_s);
        if (model.trimmed() != u"2"_s) {
            refuse(name,
                   {u"1010"_s,
                    u"Only model 2 has group and ring files; the names are read as model %1."_s,
                    {model.trimmed()}});
            return;
        }
        // Filled from the template at the first accepted extension file, so the lines that have no
        // file keep the template's values. While the list is empty, no extension file has been
        // accepted.
        if (m_result.extensionValues.isEmpty()) {
            for (int row = 0; row < otherParameterRowCount; ++row)
                m_result.extensionValues
                    << m_values.value(u"SYS"_s, otherParameterKey(row), u"03"_s);
        }
        const int line = name[1].digitValue();
        // The second character is the line digit, so one file is kept for each line and a later
        // one is refused with the name of the first.
        for (const QString& known : std::as_const(m_result.extensionFileNames)) {
            if (known[1] == name[1]) {
                refuse(name,
                       line == 0
                           ? NoteText{u"1011"_s, u"A second group file; %1 was read."_s, {known}}
                           : NoteText{u"1012"_s,
                                      u"A second ring file for line %1; %2 was read."_s,
                                      {QString::number(line), known}});
                return;
            }
        }
        const QString first = hexDigitOf(name[2]) + hexDigitOf(name[3]);
        const QString second = hexDigitOf(name[4]) + hexDigitOf(name[5]);
        if (line == 0) {
            m_result.extensionValues[0] = first;
            m_result.extensionValues[1] = second;
        } else {
            m_result.extensionValues[1 + line] = first;
            m_result.extensionValues[5 + line] = second;
        }
        m_result.extensionFileNames << name;
    }

    void finishExtensions()
    {
        // With no extension file read there is nothing to report; once there is one, each line
        // from 0 to 4 without a file gets a remark.
        if (m_result.extensionValues.isEmpty())
            return;
        for (int line = 0; line <= 4; ++line) {
            const QChar digit(u'0' + line);
            const bool found = std::any_of(
                m_result.extensionFileNames.cbegin(), m_result.extensionFileNames.cend(),
                [digit](const QString& name) { return name[1] == digit; });
            if (!found)
                refuse(QString(), {u"1013"_s,
                                   u"The folder holds no U%1 file; the template's values for it "
                                   u"are kept."_s,
                                   {QString::number(line)}});
        }
    }

    std::optional<int> rootClass(const QString& root) const
    {
        const auto found = m_tree.rootClasses.constFind(root);
        if (found == m_tree.rootClasses.cend())
            return std::nullopt;
        return *found;
    }

    // Why a key cannot be a node of a library of this model, or nothing.
    std::optional<NoteText> nodeProblem(const QString& key, int rootClass) const
    {
        // A class 0 menu can hold nodes the template lacks, so any digits after the root will do.
        // In the other classes the menu is fixed, and only the template's nodes count.
        if (rootClass == 0) {
            if (isAsciiDigits(QStringView(key).mid(1)))
                return std::nullopt;
            return NoteText{u"1024"_s,
                            u"%1 is not a node of an editable menu (its root, then digits)."_s,
                            {key}};
        }
        if (m_tree.nodeKeys.contains(key))
            return std::nullopt;
        return NoteText{u"1025"_s,
                        u"The menu of this model has no node %1 (names from another model?)."_s,
                        {key}};
    }

    const ChoiceTable& nodeTable(const QString& key, int rootClass)
    {
        // Class 0 codes do not depend on the node, so one table serves a whole root.
        const QString slot = rootClass == 0 ? key.left(1) : key;
        // The returned reference points into the hash, and a later insertion may move its
        // contents, so callers must finish with it before asking for another table.
        auto found = m_nodeTables.find(slot);
        if (found == m_nodeTables.end())
            found = m_nodeTables.insert(slot, nodeChoiceTable(key, rootClass, m_values));
        return *found;
    }

    const ChoiceTable& noDialTable()
    {
        // Built at the first no-dial name and shared by all nodes, as it does not depend on the
        // key.
        if (!m_noDialTable)
            m_noDialTable = noDialChoiceTable(m_values);
        return *m_noDialTable;
    }

    // The reading of prefix and code as a node of key, or the reason why not.
    std::optional<NoteText> tryReading(const QString& key, bool noDial, const QString& prefix,
                                       const QString& code, QList<Reading>& readings,
                                       bool withCode = true)
    {
        // Without a class neither the prefix rule nor the choice table can be picked, so this
        // comes first.
        const std::optional<int> cls = rootClass(key.left(1));
        if (!cls)
            return NoteText{u"1020"_s, u"No root of this model is called %1."_s, {key.left(1)}};
        // Planning gives such a root no menu file, so this reading cannot be right. A no-dial file
        // of a root is still possible.
        if (!noDial && !isDigitsFirstClass(*cls) && key.size() < 2) {
            return NoteText{u"1021"_s,
                            u"A root of class %1 has no file of its own."_s,
                            {QString::number(*cls)}};
        }
        QString expectedPrefix;
        try {
            // The candidate key was only guessed from the characters. Building its prefix the way
            // planning does and comparing the two proves or rejects the guess.
            expectedPrefix =
                noDial ? noDialPrefix(key)
                       : (isDigitsFirstClass(*cls) ? digitsFirstPrefix(key) : keyFirstPrefix(key));
        } catch (const Error&) {
            return NoteText{u"1022"_s, u"Node %1 is too long for a file name."_s, {key}};
        }
        if (expectedPrefix != prefix) {
            return NoteText{u"1023"_s, u"Names of node %2 do not start with %1."_s, {prefix, key}};
        }
        if (std::optional<NoteText> problem = nodeProblem(key, *cls))
            return problem;
        // The query for all possible owners stops here: prefix and node fit, and the code is not
        // looked at.
        if (!withCode) {
            readings << Reading{key, *cls, noDial, {}, 0};
            return std::nullopt;
        }
        // The lists the library offers are searched first. Only a code they cannot produce goes on
        // to the wider search below, and such a reading is marked as outside the lists.
        const CodeChoice* found =
            noDial ? noDialTable().find(code) : nodeTable(key, *cls).find(code);
        if (found) {
            readings << Reading{key, *cls, noDial, found->choices, found->alternatives};
            return std::nullopt;
        }
        // The no-dial first codes default to A to F when the template has no entry for them; a
        // menu's first codes are stored under its root and have no default.
        const QString firstCodes =
            noDial ? m_values.value(listSection, u"codeNoDial"_s, u"A,B,C,D,E,F"_s)
                   : m_values.value(listSection, u"code"_s + key.left(1));
        const OperLookup oper = [this](const QString& operKey) {
            return m_values.value(u"Oper"_s, operKey);
        };
        if (const std::optional<OperationChoices> outside =
                choicesOutsideLists(key, *cls, noDial, code, splitCommaList(firstCodes), oper)) {
            readings << Reading{key, *cls, noDial, *outside, 0, true};
            return std::nullopt;
        }
        return noDial ? NoteText{u"1027"_s,
                                 u"No no-dial operation of node %1 gives the code %2."_s,
                                 {key, code}}
                      : NoteText{u"1026"_s,
                                 u"No key operation of node %1 gives the code %2."_s,
                                 {key, code}};
    }

    void decodeNodeFile(const QString& name, const QString& stem)
    {
        QList<Reading> readings;
        QList<NoteText> reasons;
        collectReadings(name, stem, true, readings, reasons);
        // Reasons for failed attempts are reported only if no attempt succeeded; otherwise they
        // are dropped.
        if (readings.isEmpty()) {
            m_result.notDecoded << decodeNote(name, reasons);
            return;
        }
        accept(name, readings);
    }

public:
    // Every node whose file the name can be, whoever owns it, whatever its code says.
    QList<NameOwner> everyReading(const QString& name)
    {
        QList<Reading> readings;
        QList<NoteText> reasons;
        // Works on local lists and leaves m_result and m_nodes alone, so it can be called for many
        // names in a row. A name without the .mp3 ending has no owner.
        if (name.endsWith(mp3))
            collectReadings(name, name.chopped(mp3.size()), false, readings, reasons);
        QList<NameOwner> owners;
        for (const Reading& reading : std::as_const(readings)) {
            const NameOwner owner{reading.key, reading.noDial};
            if (!owners.contains(owner))
                owners << owner;
        }
        return owners;
    }

private:
    // byOwner: a name the library owns is read as its owner's file only, and its code decides.
    void collectReadings(const QString& name, const QString& stem, bool byOwner,
                         QList<Reading>& readings, QList<NoteText>& reasons)
    {
        // Five characters of prefix and at least one of code are needed for the split below.
        if (stem.size() < 6) {
            reasons << NoteText{u"1028"_s, u"Too short for a node's file: five characters of node "
                                           u"and a code."_s};
            return;
        }
        const QString prefix = stem.left(5);
        const QString code = stem.mid(5);
        // Percent signs fill the prefix up to five characters: "12A%%" becomes "12A". One left
        // between other characters, or nothing left at all, cannot be a node.
        QString stripped = prefix;
        while (stripped.endsWith(u'%'))
            stripped.chop(1);
        if (stripped.isEmpty() || stripped.contains(u'%')) {
            reasons << NoteText{
                u"1029"_s, u"The first five characters %1 name no node."_s, {prefix}};
            return;
        }
        auto attempt = [&](const QString& key, bool noDial) {
            const std::optional<NoteText> reason =
                tryReading(key, noDial, prefix, code, readings, byOwner);
            if (reason && !reasons.contains(*reason))
                reasons << *reason;
        };
        // A known owner is the only candidate. If its reading fails the name is not decoded, even
        // where another node would fit.
        if (const auto owner = m_owners.constFind(name); byOwner && owner != m_owners.cend()) {
            attempt(owner->nodeKey, owner->noDial);
            return;
        }
        // The no-dial form has the root id and a U after the digits: "12AU" is tried as key "A12".
        if (stripped.size() >= 2 && stripped.endsWith(u'U'))
            attempt(stripped[stripped.size() - 2] + stripped.left(stripped.size() - 2), true);
        // Digits first, "12A" is tried as "A12"; key first, "A12" is taken as it stands. For a
        // single character both give the same key, so the second attempt is skipped.
        attempt(stripped.back() + stripped.chopped(1), false);
        if (stripped.size() >= 2)
            attempt(stripped, false);
    }

    void accept(const QString& name, QList<Reading> readings)
    {
        // The same reading can come twice when the root id is the first and the last character.
        QList<Reading> distinct;
        for (const Reading& reading : readings) {
            const bool known =
                std::any_of(distinct.cbegin(), distinct.cend(), [&](const Reading& r) {
                    return r.key == reading.key && r.noDial == reading.noDial;
                });
            if (!known)
                distinct << reading;
        }
        // A node of the model's own menu goes first, then a reading the lists offer; otherwise
        // the order tried stands (no-dial, digits first, key first).
        const auto rank = [this](const Reading& r) {
            // Gives 0 or 1 for a node of the template's menu and 2 or 3 for any other, the odd
            // number meaning a code outside the lists. The menu therefore always outweighs the
            // lists.
            return (m_tree.nodeKeys.contains(r.key) ? 0 : 2) + (r.outsideLists ? 1 : 0);
        };
        // The sort must be stable, because readings of equal rank are meant to keep the order in
        // which they were tried.
        std::stable_sort(distinct.begin(), distinct.end(),
                         [&](const Reading& a, const Reading& b) { return rank(a) < rank(b); });
        // Needs at least one reading; decodeNodeFile returns before the call when there is none.
        const Reading& chosen = distinct.front();
        if (distinct.size() > 1) {
            QList<NoteText> texts{
                chosen.noDial
                    ? NoteText{u"1031"_s, u"Read as the no-dial file of node %1."_s, {chosen.key}}
                    : NoteText{u"1030"_s, u"Read as the menu file of node %1."_s, {chosen.key}}};
            for (qsizetype i = 1; i < distinct.size(); ++i)
                texts << (distinct[i].noDial
                              ? NoteText{u"1038"_s,
                                         u"It also reads as the no-dial file of node %1."_s,
                                         {distinct[i].key}}
                              : NoteText{u"1032"_s,
                                         u"It also reads as the menu file of node %1."_s,
                                         {distinct[i].key}});
            // Halving drops the part about the lists: ranks 1 and 2 become 0 and 1, so the menu
            // decided; ranks 0 and 1 both become 0, so the lists did. Only the runner-up has to be
            // compared, as the readings are sorted.
            if (rank(chosen) / 2 < rank(distinct[1]) / 2)
                texts << NoteText{u"1039"_s,
                                  u"Node %1 is in the model's menu as delivered and the other "
                                  u"reading is not, so it was taken."_s,
                                  {chosen.key}};
            else if (rank(chosen) < rank(distinct[1]))
                texts << NoteText{u"1045"_s,
                                  u"The lists of node %1 offer its code and those of the other "
                                  u"reading do not, so it was taken."_s,
                                  {chosen.key}};
            else
                texts << NoteText{u"1046"_s,
                                  u"Nothing in the names tells the readings apart, so the exchange "
                                  u"cannot either; the first in the order no-dial file, digits "
                                  u"first, key first was taken."_s};
            note(name, texts);
        }
        // The code shown is the name without its five prefix characters and the four of ".mp3".
        if (chosen.outsideLists)
            note(name, {{u"1037"_s,
                         u"The code %2 of node %1 holds a value the library's lists do not offer; "
                         u"it was read as the stored choices %3."_s,
                         {chosen.key, name.mid(5).chopped(4), choicesText(chosen.choices)}}});
        if (chosen.alternatives > 0)
            note(name, {{u"1033"_s,
                         u"Other choices of node %1 that give the same code: %2; the first in list "
                         u"order was taken."_s,
                         {chosen.key, QString::number(chosen.alternatives)}}});

        // Creates the node at its first file. Its menu file and no-dial file have separate slots
        // and may arrive in either order.
        DecodedNode& node = m_nodes[chosen.key];
        node.key = chosen.key;
        node.rootClass = chosen.rootClass;
        QString& slot = chosen.noDial ? node.noDialFileName : node.fileName;
        // The first file to fill a slot keeps it, and the choices of a later one are not stored.
        if (!slot.isEmpty()) {
            refuse(name, chosen.noDial
                             ? NoteText{u"1035"_s,
                                        u"A second no-dial file of node %1; %2 was read for it."_s,
                                        {chosen.key, slot}}
                             : NoteText{u"1034"_s,
                                        u"A second menu file of node %1; %2 was read for it."_s,
                                        {chosen.key, slot}});
            return;
        }
        slot = name;
        (chosen.noDial ? node.noDialChoices : node.choices) = chosen.choices;
    }

    void addWithAncestors(const QString& key, int rootClass)
    {
        // Goes from the root down to the key itself. If A12 is the only node with a file, A is
        // added without a remark and A1 with one.
        for (qsizetype length = 1; length <= key.size(); ++length) {
            const QString ancestor = key.left(length);
            if (m_nodes.contains(ancestor))
                continue;
            DecodedNode& node = m_nodes[ancestor];
            node.key = ancestor;
            node.rootClass = rootClass;
            if (length > 1)
                note(QString(), {{u"1036"_s,
                                  u"Node %1 has no file of its own; it was added because %2 lies "
                                  u"below it."_s,
                                  {ancestor, key}}});
        }
    }

    void appendDepthFirst(const QString& key, const QMap<QString, QStringList>& children)
    {
        // A parent goes into the result before its children, the same order in which the
        // template's nodes are walked.
        m_result.nodes << m_nodes.value(key);
        for (const QString& digit : children.value(key))
            appendDepthFirst(key + digit, children);
    }

    void buildTree()
    {
        // Runs over a copy of the keys, because adding ancestors inserts into m_nodes. Only class
        // 0 needs this; the fixed menus are completed from the template below.
        for (const QString& key : QStringList(m_nodes.keys())) {
            const DecodedNode node = m_nodes.value(key);
            if (node.rootClass == 0)
                addWithAncestors(key, 0);
        }
        QMap<QString, QStringList> children;
        for (const QString& root : std::as_const(m_tree.roots)) {
            const int cls = m_tree.rootClasses.value(root);
            // A fixed menu is taken over whole: every template node is there whether or not a file
            // was found for it, and the child lists are the template's own.
            if (cls != 0) {
                for (const QString& key : std::as_const(m_tree.nodeKeys)) {
                    if (!key.startsWith(root))
                        continue;
                    DecodedNode& node = m_nodes[key];
                    node.key = key;
                    node.rootClass = cls;
                }
                for (auto it = m_tree.childLists.cbegin(); it != m_tree.childLists.cend(); ++it) {
                    if (it.key().startsWith(root))
                        children.insert(it.key(), splitCommaList(it.value()));
                }
                continue;
            }
            // A class 0 root is in the result even when no file names it.
            m_nodes[root].key = root;
            m_nodes[root].rootClass = 0;
            // The template's lists for this root are blanked first. Lists with decoded children
            // are filled in again below; the others stay empty, so template nodes without files do
            // not come back.
            for (auto it = m_tree.childLists.cbegin(); it != m_tree.childLists.cend(); ++it) {
                if (it.key().startsWith(root))
                    m_result.childLists.insert(it.key(), QString());
            }
            // Each key is hung under the key one character shorter: A12 adds "2" to the children
            // of A1. The ancestors added earlier make sure that parent exists.
            for (const QString& key : m_nodes.keys()) {
                if (key.size() > 1 && key.startsWith(root))
                    children[key.chopped(1)] << key.right(1);
            }
        }
        for (auto it = children.begin(); it != children.end(); ++it) {
            // Only class 0 lists are returned, sorted and joined as in "1,2,5". Those of fixed
            // menus serve just to order the nodes here.
            if (m_tree.rootClasses.value(it.key().left(1)) == 0) {
                std::sort(it->begin(), it->end());
                m_result.childLists.insert(it.key(), it->join(u','));
            }
        }
        // Runs last, when all child lists are complete and sorted; the roots follow the template's
        // order.
        for (const QString& root : std::as_const(m_tree.roots))
            appendDepthFirst(root, children);
    }

    const TemplateValues& m_values;
    const QHash<QString, NameOwner>& m_owners;
    TemplateTree m_tree;
    MenuSetDecoding m_result;
    QMap<QString, DecodedNode> m_nodes;
    QHash<QString, ChoiceTable> m_nodeTables;
    std::optional<ChoiceTable> m_noDialTable;
};

} // namespace

const DecodedNode* MenuSetDecoding::node(const QString& key) const
{
    // The returned pointer leads into nodes, so it is good only while this decoding exists and the
    // list is unchanged. An unknown key gives null.
    for (const DecodedNode& decoded : nodes) {
        if (decoded.key == key)
            return &decoded;
    }
    return nullptr;
}

VoiceSetKind voiceSetKind(const QStringList& fileNames)
{
    const bool hasSystemFile =
        std::any_of(fileNames.cbegin(), fileNames.cend(), [](const QString& name) {
            return name.startsWith(u'Y') && name.endsWith(u".mp3"_s);
        });
    // The system file is tested first, so a set that also holds the segment file name still counts
    // as a menu set.
    if (hasSystemFile)
        return VoiceSetKind::Menu;
    return fileNames.contains(u"A%%%%G%%.mp3"_s) ? VoiceSetKind::Segment : VoiceSetKind::Unknown;
}

QHash<QString, QList<NameOwner>> nameReadings(const QStringList& fileNames,
                                              const TemplateValues& values)
{
    const QHash<QString, NameOwner> noOwners;
    // The decoder refers to noOwners, which therefore has to be declared before it. One decoder
    // serves all names, so the template tree is built once.
    MenuDecoder decoder(values, noOwners);
    QHash<QString, QList<NameOwner>> readings;
    for (const QString& name : fileNames)
        readings.insert(name, decoder.everyReading(name));
    return readings;
}

MenuSetDecoding decodeMenuSet(const QStringList& fileNames, const TemplateValues& values,
                              const QHash<QString, NameOwner>& owners)
{
    // A fresh decoder for each call, because its results accumulate and a second set would mix
    // with the first.
    return MenuDecoder(values, owners).decode(fileNames);
}

} // namespace ivr
