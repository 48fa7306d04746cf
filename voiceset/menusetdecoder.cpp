#include "voiceset/menusetdecoder.h"

#include "editor/operationlists.h"
#include "editor/otherparameters.h"
#include "settings/conversions.h"
#include "settings/error.h"
#include "voiceset/choicetable.h"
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
        if (root.size() != 1 || tree.rootClasses.contains(root))
            continue;
        try {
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

// One way of reading a node file's name.
struct Reading
{
    QString key;
    int rootClass = 0;
    bool noDial = false;
    OperationChoices choices;
    int alternatives = 0;
};

class MenuDecoder
{
public:
    MenuDecoder(const TemplateValues& values) : m_values(values), m_tree(templateTree(values)) {}

    MenuSetDecoding decode(QStringList fileNames)
    {
        std::sort(fileNames.begin(), fileNames.end());
        for (const QString& name : fileNames)
            decodeName(name);
        if (m_result.systemFileName.isEmpty())
            m_result.notDecoded << DecodeNote{
                QString(), u"The folder holds no system file (a name starting with Y); the "
                           u"template's system values are kept."_s};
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
            refuse(name, u"Make writes no file of this kind (only SFTONE.wav and .mp3 files)."_s);
            return;
        }
        const QString stem = name.chopped(mp3.size());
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

    void refuse(const QString& name, const QString& reason)
    {
        m_result.notDecoded << DecodeNote{name, reason};
    }

    void decodeSystem(const QString& name)
    {
        if (!m_result.systemFileName.isEmpty()) {
            refuse(name, u"A second system file; %1 was read."_s.arg(m_result.systemFileName));
            return;
        }
        SystemSettingsState system;
        QString reason;
        QString note;
        if (!decodeSystemFileName(name, system, reason, note)) {
            refuse(name, reason);
            return;
        }
        if (!note.isEmpty())
            m_result.ambiguous << DecodeNote{name, note};
        // A position past its list loads as no selection, which Make writes differently.
        const struct
        {
            const char16_t* key;
            const char16_t* defaultList;
            int position;
        } lists[] = {{u"RingDealModeStr", u"4126,4127,4128", system.ringDealMode},
                     {u"FollowMeStr", u"4129,4130,4131,4132", system.followMe},
                     {u"CuiGuaStr", u"4129,4133", system.cuiGua}};
        for (const auto& list : lists) {
            const qsizetype count =
                splitCommaList(m_values.value(u"SYS"_s, QString::fromUtf16(list.key),
                                              QString::fromUtf16(list.defaultList)))
                    .size();
            if (list.position >= count) {
                refuse(name, u"This model's %1 has %2 entries; position %3 cannot be kept."_s
                                 .arg(QString::fromUtf16(list.key))
                                 .arg(count)
                                 .arg(list.position));
            }
        }
        m_result.systemFileName = name;
        m_result.system = system;
    }

    static bool isExtensionFileName(const QString& name)
    {
        if (name.size() != 12 || name[0] != u'U' || name[1] < u'0' || name[1] > u'4' ||
            !name.endsWith(u"%%.mp3"_s))
            return false;
        return std::all_of(name.begin() + 2, name.begin() + 6,
                           [](QChar c) { return c >= u'@' && c <= u'O'; });
    }

    static QString hexDigitOf(QChar letter)
    {
        return QString(u"0123456789ABCDEF"_s[letter.unicode() - u'@']);
    }

    void decodeExtension(const QString& name)
    {
        const QString model = m_values.value(u"PbxType"_s, u"jx"_s, u"0"_s);
        if (model.trimmed() != u"2"_s) {
            refuse(name, u"Group and ring files belong to model index 2; this model's index is "
                         u"%1."_s.arg(model));
            return;
        }
        if (m_result.extensionValues.isEmpty()) {
            for (int row = 0; row < otherParameterRowCount; ++row)
                m_result.extensionValues
                    << m_values.value(u"SYS"_s, otherParameterKey(row), u"03"_s);
        }
        const int line = name[1].digitValue();
        for (const QString& known : std::as_const(m_result.extensionFileNames)) {
            if (known[1] == name[1]) {
                refuse(name, u"A second %1 file; %2 was read."_s.arg(
                                 line == 0 ? u"group"_s : u"ring"_s, known));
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
        if (m_result.extensionValues.isEmpty())
            return;
        for (int line = 0; line <= 4; ++line) {
            const QChar digit(u'0' + line);
            const bool found = std::any_of(
                m_result.extensionFileNames.cbegin(), m_result.extensionFileNames.cend(),
                [digit](const QString& name) { return name[1] == digit; });
            if (!found)
                m_result.notDecoded << DecodeNote{
                    QString(),
                    u"The folder holds no U%1 file; its template values are kept."_s.arg(line)};
        }
    }

    std::optional<int> rootClass(const QString& root) const
    {
        const auto found = m_tree.rootClasses.constFind(root);
        if (found == m_tree.rootClasses.cend())
            return std::nullopt;
        return *found;
    }

    // Why a key cannot be a node of a library of this model, or "".
    QString nodeProblem(const QString& key, int rootClass) const
    {
        if (rootClass == 0) {
            return isAsciiDigits(QStringView(key).mid(1))
                       ? QString()
                       : u"%1 is no node key of an editable menu (digits after the root)."_s.arg(
                             key);
        }
        return m_tree.nodeKeys.contains(key)
                   ? QString()
                   : u"The menu of this model has no node %1 (names from another model?)."_s.arg(
                         key);
    }

    const ChoiceTable& nodeTable(const QString& key, int rootClass)
    {
        // Class 0 codes do not depend on the node, so one table serves a whole root.
        const QString slot = rootClass == 0 ? key.left(1) : key;
        auto found = m_nodeTables.find(slot);
        if (found == m_nodeTables.end())
            found = m_nodeTables.insert(slot, nodeChoiceTable(key, rootClass, m_values));
        return *found;
    }

    const ChoiceTable& noDialTable()
    {
        if (!m_noDialTable)
            m_noDialTable = noDialChoiceTable(m_values);
        return *m_noDialTable;
    }

    // The reading of prefix and code as a node of key, or the reason why not.
    QString tryReading(const QString& key, bool noDial, const QString& prefix, const QString& code,
                       QList<Reading>& readings)
    {
        const std::optional<int> cls = rootClass(key.left(1));
        if (!cls)
            return u"No root of this model is called %1."_s.arg(key.left(1));
        if (!noDial && !isDigitsFirstClass(*cls) && key.size() < 2)
            return u"Roots of class %1 get no file."_s.arg(*cls);
        QString expectedPrefix;
        try {
            expectedPrefix =
                noDial ? noDialPrefix(key)
                       : (isDigitsFirstClass(*cls) ? digitsFirstPrefix(key) : keyFirstPrefix(key));
        } catch (const Error& error) {
            return error.description();
        }
        if (expectedPrefix != prefix)
            return u"The prefix %1 is not written for node %2."_s.arg(prefix, key);
        if (const QString problem = nodeProblem(key, *cls); !problem.isEmpty())
            return problem;
        const CodeChoice* found =
            noDial ? noDialTable().find(code) : nodeTable(key, *cls).find(code);
        if (!found) {
            return u"No %1 choice of node %2 gives the code %3."_s.arg(
                noDial ? u"no-dial"_s : u"key operation"_s, key, code);
        }
        readings << Reading{key, *cls, noDial, found->choices, found->alternatives};
        return QString();
    }

    void decodeNodeFile(const QString& name, const QString& stem)
    {
        if (stem.size() < 6) {
            refuse(name, u"Too short for a node's file: five characters of node and a code."_s);
            return;
        }
        const QString prefix = stem.left(5);
        const QString code = stem.mid(5);
        QString stripped = prefix;
        while (stripped.endsWith(u'%'))
            stripped.chop(1);
        if (stripped.isEmpty() || stripped.contains(u'%')) {
            refuse(name, u"The first five characters %1 name no node."_s.arg(prefix));
            return;
        }
        QList<Reading> readings;
        QStringList reasons;
        auto attempt = [&](const QString& key, bool noDial) {
            const QString reason = tryReading(key, noDial, prefix, code, readings);
            if (!reason.isEmpty())
                reasons << reason;
        };
        if (stripped.size() >= 2 && stripped.endsWith(u'U'))
            attempt(stripped[stripped.size() - 2] + stripped.left(stripped.size() - 2), true);
        attempt(stripped.back() + stripped.chopped(1), false);
        if (stripped.size() >= 2)
            attempt(stripped, false);
        if (readings.isEmpty()) {
            reasons.removeDuplicates();
            refuse(name, reasons.join(u' '));
            return;
        }
        accept(name, readings);
    }

    static QString describeReading(const Reading& reading)
    {
        return u"%1 of node %2"_s.arg(reading.noDial ? u"no-dial file"_s : u"menu file"_s,
                                      reading.key);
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
        const Reading& chosen = distinct.front();
        QStringList others;
        for (qsizetype i = 1; i < distinct.size(); ++i)
            others << describeReading(distinct[i]);
        if (!others.isEmpty())
            m_result.ambiguous << DecodeNote{
                name, u"Read as the %1; it also reads as the %2."_s.arg(describeReading(chosen),
                                                                        others.join(u", "_s))};
        if (chosen.alternatives > 0)
            m_result.ambiguous << DecodeNote{
                name, u"%1 other choices of node %2 give the same code; the first in list order "
                      u"was taken."_s.arg(chosen.alternatives)
                          .arg(chosen.key)};

        DecodedNode& node = m_nodes[chosen.key];
        node.key = chosen.key;
        node.rootClass = chosen.rootClass;
        QString& slot = chosen.noDial ? node.noDialFileName : node.fileName;
        if (!slot.isEmpty()) {
            refuse(name, u"A second %1; %2 was read for it."_s.arg(describeReading(chosen), slot));
            return;
        }
        slot = name;
        (chosen.noDial ? node.noDialChoices : node.choices) = chosen.choices;
    }

    void addWithAncestors(const QString& key, int rootClass)
    {
        for (qsizetype length = 1; length <= key.size(); ++length) {
            const QString ancestor = key.left(length);
            if (m_nodes.contains(ancestor))
                continue;
            DecodedNode& node = m_nodes[ancestor];
            node.key = ancestor;
            node.rootClass = rootClass;
            if (length > 1)
                m_result.ambiguous << DecodeNote{
                    QString(), u"Node %1 has no file of its own; it was added because %2 lies "
                               u"below it."_s.arg(ancestor, key)};
        }
    }

    void appendDepthFirst(const QString& key, const QMap<QString, QStringList>& children)
    {
        m_result.nodes << m_nodes.value(key);
        for (const QString& digit : children.value(key))
            appendDepthFirst(key + digit, children);
    }

    void buildTree()
    {
        for (const QString& key : QStringList(m_nodes.keys())) {
            const DecodedNode node = m_nodes.value(key);
            if (node.rootClass == 0)
                addWithAncestors(key, 0);
        }
        QMap<QString, QStringList> children;
        for (const QString& root : std::as_const(m_tree.roots)) {
            const int cls = m_tree.rootClasses.value(root);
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
            m_nodes[root].key = root;
            m_nodes[root].rootClass = 0;
            for (auto it = m_tree.childLists.cbegin(); it != m_tree.childLists.cend(); ++it) {
                if (it.key().startsWith(root))
                    m_result.childLists.insert(it.key(), QString());
            }
            for (const QString& key : m_nodes.keys()) {
                if (key.size() > 1 && key.startsWith(root))
                    children[key.chopped(1)] << key.right(1);
            }
        }
        for (auto it = children.begin(); it != children.end(); ++it) {
            if (m_tree.rootClasses.value(it.key().left(1)) == 0) {
                std::sort(it->begin(), it->end());
                m_result.childLists.insert(it.key(), it->join(u','));
            }
        }
        for (const QString& root : std::as_const(m_tree.roots))
            appendDepthFirst(root, children);
    }

    const TemplateValues& m_values;
    TemplateTree m_tree;
    MenuSetDecoding m_result;
    QMap<QString, DecodedNode> m_nodes;
    QHash<QString, ChoiceTable> m_nodeTables;
    std::optional<ChoiceTable> m_noDialTable;
};

std::optional<int> codeDigitValue(QChar c)
{
    if (c >= u'0' && c <= u'9')
        return c.unicode() - u'0';
    if (c >= u'A' && c <= u'V')
        return c.unicode() - u'A' + 10;
    return std::nullopt;
}

// A decimal field: one digit, or a minus sign and digits. A list position is at least -1 (no
// selection), so its minus sign takes one digit (listPosition); a timing's run of digits leaves
// the final character for the field that follows (leaveOne).
std::optional<QString> takeSignedField(QStringView text, qsizetype& pos, bool leaveOne,
                                       bool listPosition = false)
{
    if (pos >= text.size())
        return std::nullopt;
    if (text[pos] != u'-') {
        if (!text[pos].isDigit())
            return std::nullopt;
        return text.mid(pos++, 1).toString();
    }
    qsizetype end = pos + 1;
    while (end < text.size() && text[end] >= u'0' && text[end] <= u'9' &&
           !(listPosition && end > pos + 1))
        ++end;
    if (leaveOne && end == text.size())
        --end;
    if (end == pos + 1)
        return std::nullopt;
    const QString field = text.mid(pos, end - pos).toString();
    pos = end;
    return field;
}

} // namespace

const DecodedNode* MenuSetDecoding::node(const QString& key) const
{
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
    if (hasSystemFile)
        return VoiceSetKind::Menu;
    return fileNames.contains(u"A%%%%G%%.mp3"_s) ? VoiceSetKind::Segment : VoiceSetKind::Unknown;
}

MenuSetDecoding decodeMenuSet(const QStringList& fileNames, const TemplateValues& values)
{
    return MenuDecoder(values).decode(fileNames);
}

bool decodeSystemFileName(const QString& fileName, SystemSettingsState& system, QString& reason,
                          QString& note)
{
    const QString stem = fileName.chopped(mp3.size());
    const QStringView fields = QStringView(stem).mid(1);
    qsizetype pos = 0;
    const auto fail = [&]() {
        reason = u"Not a system file: Y, the seven system values and .mp3."_s;
        return false;
    };
    if (fields.isEmpty() || !fields[0].isDigit())
        return fail();
    system.operErrCnt = fields[pos++].digitValue() - 1;
    int* lists[] = {&system.ringDealMode, &system.followMe, &system.cuiGua};
    for (int* list : lists) {
        const std::optional<QString> field = takeSignedField(fields, pos, false, true);
        if (!field)
            return fail();
        *list = field->toInt();
    }
    if (pos >= fields.size() || !fields[pos].isDigit())
        return fail();
    system.waitDialTime = fields[pos++].digitValue() - 1;
    QString* timings[] = {&system.holdTime, &system.noAnsTime};
    QStringList aboveRange;
    for (QString* timing : timings) {
        if (pos >= fields.size())
            return fail();
        if (fields[pos] == u'%') {
            *timing = u"32"_s;
            aboveRange << (timing == &system.holdTime ? u"hold time"_s : u"no-answer time"_s);
            ++pos;
        } else if (const std::optional<int> value = codeDigitValue(fields[pos])) {
            *timing = QString::number(*value);
            ++pos;
        } else {
            const std::optional<QString> field =
                takeSignedField(fields, pos, timing == &system.holdTime);
            if (!field)
                return fail();
            *timing = *field;
        }
    }
    if (pos != fields.size())
        return fail();
    try {
        if (SystemFileName(system) != fileName)
            return fail();
    } catch (const Error&) {
        return fail();
    }
    if (!aboveRange.isEmpty())
        note = u"The %1 is above 31, which the name does not tell; 32 was taken."_s.arg(
            aboveRange.join(u" and "_s));
    return true;
}

} // namespace ivr
