#pragma once

#include "settings/settings.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace ivr {

// One node of the menu tree: its key (root id + one digit text per level), caption and children.
struct MenuNode
{
    QString key;
    QString caption;
    QString parentKey;    // empty for a root
    QStringList children; // child keys, kept sorted by caption
    int rootClass = 0;
    bool isRoot() const { return parentKey.isEmpty(); }
};

// The menu tree of the current library, built from [ListView]. Holds the rules the editor
// applies to it (captions, Add, Delete, the pop-up condition) and the node order Make walks:
// the order in which nodes were added to the tree.
class MenuTree
{
public:
    enum class AddResult
    {
        Added,      // node created and appended to its parent's stored list
        Cancelled,  // empty answer: nothing changed
        Refused,    // not one digit 0 to 9, or the key exists already: nothing written
        ListFull,   // the parent's list would no longer fit in one value: nothing written
        NotWritten, // the settings file did not take the list: nothing changed
    };
    enum class DeleteResult
    {
        Deleted,
        RootRefused,
        NotWritten, // the settings file did not take the lists: nothing changed
    };

    // Empties the tree and rebuilds it from the current library's settings file.
    void BuildMenuTree(const Settings& settings);

    QStringList rootKeys() const;
    const MenuNode* node(const QString& key) const;
    int nodeCount() const { return int(m_nodes.size()); }
    // Captions from the root down to the node, joined by "\".
    QString fullPath(const QString& key) const;
    // Every node key in the order the nodes were added: roots in list order, each followed
    // depth-first by its descendants in stored child order, then nodes added since.
    QStringList collectionOrder() const;

    // The class of the root a node key belongs to, read from the settings file now. A value
    // too large for a whole number behaves like the classes without editing rules (255).
    static int rootClassOf(const Settings& settings, const QString& nodeKey);
    // "layer" + root id: how long a key may grow through Add. Throws OverflowError.
    static qint16 layerLimit(const Settings& settings, const QString& nodeKey);
    // Whether Add may give this node a child (its key is shorter than the root's layer).
    static bool acceptsChild(const QString& nodeKey, qint16 layer);

    // Whether a right-button release shows the Add/Delete menu: there is a context node, it is
    // the selected node, and the selected node's root is of class 0.
    static bool showsEditMenu(const Settings& settings, bool rightButton,
                              const QString& selectedKey, const QString& contextKey);

    // The key an answer of the digit box stands for: one digit 0 to 9 once the blanks around it
    // are removed, or nothing. A caller dials one key at a time, so "12" is no key: as a digit
    // text it would make node "1"+"12" the same as "11"+"2".
    static std::optional<QString> dialledKey(const QString& answer);

    // Adds the child that the digit box answered under parentKey and appends its digit text to
    // the parent's stored list. The layer limit is checked by the caller before asking.
    AddResult Add(const Settings& settings, const QString& parentKey, const QString& answer,
                  QString* childKey = nullptr);
    // Removes the node and its subtree: the digit text leaves the parent's stored list, the
    // lists of the node and of its descendants that have children are emptied, and every other
    // stored value of the removed nodes stays.
    // The file is written once, whatever the size of the subtree.
    DeleteResult Delete(const Settings& settings, const QString& key);
    // Adds an empty [ListView] list for the node and for every descendant that has children to
    // lists, the values Delete writes in one go.
    void ClearSubtreeLists(const QString& key, QList<std::pair<QString, QString>>& lists) const;

    // How many nodes lie below the node, at any depth.
    int descendantCount(const QString& key) const;

    // Position of a child among its parent's (sorted) children, or -1.
    int childIndex(const QString& parentKey, const QString& childKey) const;

private:
    void AddChildNodes(const Settings& settings, const QString& parentKey, int rootClass,
                       const QString& childPrefix);
    // Adds the node to the nodes and to the collection order, not to its parent's children;
    // false when its key exists already.
    bool insertNode(MenuNode node);
    static bool captionBefore(const QString& a, const QString& b);
    void sortChildren(MenuNode& parent);
    void removeSubtree(const QString& key);

    QStringList m_roots;
    QHash<QString, MenuNode> m_nodes;
    QStringList m_order;
};

} // namespace ivr
