/*
 * Builds the menu tree from the comma lists in [ListView] and keeps it in step with them when a
 * node is added or deleted. All nodes sit in one map by key, a child's key being its parent's key
 * followed by its list item; the roots, the collection order and the child lists refer to nodes by
 * key. BuildMenuTree() drops the tree and reads it anew, while Add() and Delete() write the
 * settings first and touch the tree only when that succeeded.
 */
#include "editor/menutree.h"

#include "editor/operationlists.h"
#include "editor/valuerefusal.h"
#include "settings/conversions.h"
#include "settings/error.h"
#include "settings/language.h"
#include "settings/profilestore.h"

#include <QSet>
#include <QStringBuilder>
#include <QStringTokenizer>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace ivr {

namespace {

const QString listSection = u"ListView"_s;
const QString textSection = u"frmMain"_s;
const QString childCaptionKey = u"2004"_s;

QString rootIdOf(const QString& nodeKey)
{
    // The first character selects the root's settings, so node A12 reads classA and layerA.
    return nodeKey.left(1);
}

} // namespace

void MenuTree::BuildMenuTree(const Settings& settings)
{
    const ProfileStore::ReadScope readScope;
    m_roots.clear();
    m_nodes.clear();
    m_order.clear();

    // Read once per build: the language file does not change while the tree is built.
    const QString childPrefix = LoadText(settings.installation(), textSection, childCaptionKey);
    for (const QString& rootId :
         splitCommaList(settings.ReadLibraryValue(listSection, u"root"_s, {}))) {
        if (rootId.isEmpty())
            continue;
        MenuNode root;
        root.key = rootId;
        root.rootClass = rootClassOf(settings, rootId);
        // Copied now, because root is moved from before its children are added.
        const int rootClass = root.rootClass;
        const QString captionKey =
            settings.ReadLibraryValue(listSection, u"root"_s + rootId, rootId);
        root.caption = LoadText(settings.installation(), textSection, captionKey);
        // A root id listed twice is taken once, at its first place.
        if (!insertNode(std::move(root)))
            continue;
        m_roots.append(rootId);
        AddChildNodes(settings, rootId, rootClass, childPrefix);
    }
}

void MenuTree::AddChildNodes(const Settings& settings, const QString& parentKey, int rootClass,
                             const QString& childPrefix)
{
    const QString list = settings.ReadLibraryValue(listSection, parentKey, {});
    if (list.isEmpty())
        return;
    // The children are gathered with their captions and handed to the parent once, in caption
    // order: a tree of thousands of nodes is read once per opening of the editor.
    QList<std::pair<QString, QString>> children; // caption, key
    for (const QStringView item : QStringView(list).tokenize(u',')) {
        MenuNode child;
        child.key = parentKey % item;
        child.parentKey = parentKey;
        child.rootClass = rootClass;
        // Item 3 under A1 is captioned with the prefix and 3 in class 0, and with its whole key
        // A13 in the other classes.
        child.caption = rootClass == 0 ? QString(childPrefix % item) : child.key;
        const QString key = child.key;
        const QString caption = child.caption;
        // A repeated or empty item names a node that exists already; following it again would
        // add its subtree twice (or never end, for an empty item).
        if (!insertNode(std::move(child)))
            continue;
        children.append({caption, key});
        AddChildNodes(settings, key, rootClass, childPrefix);
    }
    // Most stored lists are in caption order already: one pass tells.
    const auto before = [](const std::pair<QString, QString>& a,
                           const std::pair<QString, QString>& b) {
        return captionBefore(a.first, b.first);
    };
    if (!std::is_sorted(children.cbegin(), children.cend(), before))
        std::stable_sort(children.begin(), children.end(), before);
    // Looked up only after the loop: the recursion inserts into m_nodes, so a reference taken
    // before it could not be relied on.
    QStringList& keys = m_nodes[parentKey].children;
    keys.reserve(keys.size() + children.size());
    for (const auto& child : std::as_const(children))
        keys.append(child.second);
}

bool MenuTree::insertNode(MenuNode node)
{
    // One look-up finds the place and tells whether the key was there.
    const qsizetype countBefore = m_nodes.size();
    MenuNode& slot = m_nodes[node.key];
    if (m_nodes.size() == countBefore)
        return false;
    // The key is noted before the node is moved away. A build therefore gives each parent before
    // its children, in the order of the stored lists rather than by caption, and nodes added later
    // come at the end.
    m_order.append(node.key);
    slot = std::move(node);
    return true;
}

// Children stay in caption order; equal captions keep the order they were added in.
bool MenuTree::captionBefore(const QString& a, const QString& b)
{
    // Case decides only between captions that are otherwise equal: "a" comes before "B", and "A"
    // before "a". Digits compare as text, so "10" comes before "2".
    const int folded = a.compare(b, Qt::CaseInsensitive);
    return folded != 0 ? folded < 0 : a < b;
}

void MenuTree::sortChildren(MenuNode& parent)
{
    const auto before = [this](const QString& a, const QString& b) {
        // The look-ups are not checked, so each child has to be in m_nodes before its parent is
        // sorted.
        return captionBefore(m_nodes.constFind(a)->caption, m_nodes.constFind(b)->caption);
    };
    if (std::is_sorted(parent.children.cbegin(), parent.children.cend(), before))
        return;
    std::stable_sort(parent.children.begin(), parent.children.end(), before);
}

QStringList MenuTree::rootKeys() const
{
    return m_roots;
}

// The pointer leads into the map and should not be kept across a change of the tree; an unknown
// key gives nullptr.
const MenuNode* MenuTree::node(const QString& key) const
{
    const auto found = m_nodes.constFind(key);
    return found == m_nodes.cend() ? nullptr : &found.value();
}

QString MenuTree::fullPath(const QString& key) const
{
    QStringList captions;
    // Climbs from the node to its root, putting each caption in front. An unknown key gives an
    // empty path.
    for (const MenuNode* current = node(key); current; current = node(current->parentKey)) {
        captions.prepend(current->caption);
        if (current->isRoot())
            break;
    }
    return captions.join(u'\\');
}

QStringList MenuTree::collectionOrder() const
{
    return m_order;
}

int MenuTree::childIndex(const QString& parentKey, const QString& childKey) const
{
    const MenuNode* parent = node(parentKey);
    // -1 stands both for an unknown parent and for a key that is not among its children.
    return parent ? int(parent->children.indexOf(childKey)) : -1;
}

int MenuTree::rootClassOf(const Settings& settings, const QString& nodeKey)
{
    try {
        return WholeNumber(
            settings.ReadLibraryValue(listSection, u"class"_s + rootIdOf(nodeKey), u"0"_s));
    } catch (const OverflowError&) {
        // A class number too large to convert becomes 255, which is not 0, so such a root gets
        // plain keys as captions and no edit menu.
        return 255;
    }
}

qint16 MenuTree::layerLimit(const Settings& settings, const QString& nodeKey)
{
    // Unlike in rootClassOf(), an OverflowError goes on to the caller.
    return WholeNumber(
        settings.ReadLibraryValue(listSection, u"layer"_s + rootIdOf(nodeKey), u"1"_s));
}

bool MenuTree::acceptsChild(const QString& nodeKey, qint16 layer)
{
    // The limit counts the characters of the key, root id included: with layer 3, A1 accepts a
    // child and A12 does not.
    return nodeKey.size() < layer;
}

bool MenuTree::showsEditMenu(const Settings& settings, bool rightButton, const QString& selectedKey,
                             const QString& contextKey)
{
    if (!rightButton || contextKey.isEmpty() || selectedKey.isEmpty())
        return false;
    return contextKey == selectedKey && rootClassOf(settings, selectedKey) == 0;
}

std::optional<QString> MenuTree::dialledKey(const QString& answer)
{
    const QString key = answer.trimmed();
    // Compared with the plain digits, so digits of other scripts are refused. " 5 " gives 5, while
    // "12" gives nothing.
    if (key.size() != 1 || key[0] < u'0' || key[0] > u'9')
        return std::nullopt;
    return key;
}

MenuTree::AddResult MenuTree::Add(const Settings& settings, const QString& parentKey,
                                  const QString& answer, QString* childKey)
{
    // Only a truly empty answer counts as cancelled; one of blanks goes on and is refused.
    if (answer.isEmpty())
        return AddResult::Cancelled;
    const MenuNode* parent = node(parentKey);
    const std::optional<QString> digit = dialledKey(answer);
    if (!parent || !digit || m_nodes.contains(parentKey + *digit))
        return AddResult::Refused;

    // A list longer than a value comes back cut: the last items, or half of one, would vanish.
    const QString oldList = settings.ReadLibraryValue(listSection, parentKey, QString());
    // Composed only to measure it, in encoded bytes rather than characters; AddListValue() does
    // the writing.
    const QString newList = oldList.isEmpty() ? *digit : oldList + u',' + *digit;
    if (encodeText(newList, settings.libraryCodePage()).size() > maxStoredValueBytes)
        return AddResult::ListFull;
    if (!settings.AddListValue(parentKey, *digit))
        return AddResult::NotWritten;

    MenuNode child;
    child.key = parentKey + *digit;
    child.parentKey = parentKey;
    child.rootClass = parent->rootClass;
    child.caption = LoadText(settings.installation(), textSection, childCaptionKey) + *digit;
    const QString key = child.key;
    insertNode(std::move(child));
    // Looked up again, since inserting the child may have moved the nodes and left the parent
    // pointer invalid.
    MenuNode& parentNode = m_nodes[parentKey];
    parentNode.children.append(key);
    sortChildren(parentNode);
    if (childKey)
        *childKey = key;
    return AddResult::Added;
}

MenuTree::DeleteResult MenuTree::Delete(const Settings& settings, const QString& key)
{
    const MenuNode* target = node(key);
    // A key that is not in the tree gets the same answer as a root.
    if (!target || target->isRoot())
        return DeleteResult::RootRefused;
    const ProfileStore::ReadScope readScope;
    const QString parentKey = target->parentKey;
    QList<std::pair<QString, QString>> lists;
    // The part of the key after the parent's key is the list item: deleting A12 takes 2 out of the
    // list of A1.
    if (const auto rest = settings.ListValueWithout(parentKey, key.mid(parentKey.size())))
        lists.append({parentKey, *rest});
    ClearSubtreeLists(key, lists);
    // The shortened parent list and the emptied lists of the subtree go out in one call, and the
    // tree stays as it was when that fails.
    if (!settings.WriteListValues(lists))
        return DeleteResult::NotWritten;
    removeSubtree(key);
    return DeleteResult::Deleted;
}

void MenuTree::ClearSubtreeLists(const QString& key,
                                 QList<std::pair<QString, QString>>& lists) const
{
    const MenuNode* current = node(key);
    // A node without children has no list to empty.
    if (!current || current->children.isEmpty())
        return;
    lists.append({key, QString()});
    for (const QString& childKey : current->children)
        ClearSubtreeLists(childKey, lists);
}

void MenuTree::removeSubtree(const QString& key)
{
    QSet<QString> removed;
    // The keys are gathered first, while the child lists that lead to them still exist, and
    // removed afterwards.
    QStringList pending{key};
    while (!pending.isEmpty()) {
        const QString current = pending.takeLast();
        removed.insert(current);
        pending += m_nodes.value(current).children;
    }
    const QString parentKey = m_nodes.value(key).parentKey;
    if (m_nodes.contains(parentKey))
        m_nodes[parentKey].children.removeAll(key);
    for (const QString& gone : removed)
        m_nodes.remove(gone);
    m_order.removeIf([&removed](const QString& k) { return removed.contains(k); });
}

int MenuTree::descendantCount(const QString& key) const
{
    const MenuNode* found = node(key);
    if (!found)
        return 0;
    int count = 0;
    for (const QString& child : found->children)
        count += 1 + descendantCount(child);
    return count;
}

} // namespace ivr
