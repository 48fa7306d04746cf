#pragma once

#include "settings/settings.h"

#include <QList>
#include <QString>
#include <QStringList>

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
    // Empties the tree and rebuilds it from the current library's settings file.
    void BuildMenuTree(const Settings& settings);

    QStringList rootKeys() const;
    const MenuNode* node(const QString& key) const;
    // Captions from the root down to the node, joined by "\".
    QString fullPath(const QString& key) const;
    // Every node key in the order the nodes were added: roots in list order, each followed
    // depth-first by its descendants in stored child order, then nodes added since.
    QStringList collectionOrder() const;

    // Further operations (Add, Delete, ClearSubtreeLists, the pop-up condition) are declared
    // by the owner of this file.
};

} // namespace ivr
