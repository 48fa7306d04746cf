/*
 * Reads the settings of a library into a tree of CallFlowNode values shaped like the menu tree.
 * buildCallFlow starts at the roots and flowNode calls itself for the children, so a node is
 * complete with its subtree before its parent takes it in. The series limits are read once and
 * handed down the whole walk.
 */
#include "editor/callflow.h"

#include "editor/choicecaptions.h"
#include "settings/conversions.h"
#include "settings/error.h"
#include "settings/profilestore.h"

using namespace Qt::Literals::StringLiterals;

namespace ivr {

namespace {

// The no-dial switch as Make reads it: on when its byte value is 1. A value out of byte range
// is Make's problem to report; here it simply does not count as on.
bool noDialSwitchedOn(const Settings& settings, const QString& key)
{
    try {
        return ByteNumber(settings.ReadLibraryValue(u"FileName"_s, key + u"_NoDial"_s, u"0"_s)) ==
               1;
    } catch (const OverflowError&) {
        return false;
    }
}

CallFlowNode flowNode(const Settings& settings, const MenuTree& tree, const MenuNode& node,
                      SeriesLimits limits)
{
    const int rootClass = MenuTree::rootClassOf(settings, node.key);
    CallFlowNode flow;
    flow.key = node.key;
    flow.caption = node.caption;
    // A child's key starts with its parent's key, and what follows is the digit text: "12" under
    // "1" gives "2".
    if (!node.isRoot())
        flow.digit = node.key.mid(node.parentKey.size());
    flow.operation =
        keyOperationCaptions(settings, node.key, rootClass, limits).join(u" \u203A "_s);
    flow.prompt = settings.ReadLibraryValue(u"FileName"_s, node.key, QString());
    flow.builtInPrompt =
        flow.prompt.isEmpty() && !node.isRoot() && (rootClass == 1 || rootClass == 2);
    flow.noDial = noDialSwitchedOn(settings, node.key);
    // With the switch off both no-dial texts stay empty, whatever the settings hold for them.
    if (flow.noDial) {
        flow.noDialOperation =
            noDialOperationCaptions(settings, node.key, limits).join(u" \u203A "_s);
        flow.noDialPrompt = settings.ReadLibraryValue(u"NoDial"_s, node.key, QString());
    }
    // A child key for which the tree has no node is left out.
    for (const QString& childKey : node.children) {
        if (const MenuNode* child = tree.node(childKey))
            flow.children << flowNode(settings, tree, *child, limits);
    }
    return flow;
}

int countNodes(const QList<CallFlowNode>& nodes)
{
    // Each node counts as one plus its subtree: a root with two leaves gives 3.
    int count = 0;
    for (const CallFlowNode& node : nodes)
        count += 1 + countNodes(node.children);
    return count;
}

} // namespace

int CallFlow::nodeCount() const
{
    return countNodes(roots);
}

CallFlow buildCallFlow(const Settings& settings, const MenuTree& tree)
{
    // Lives until the function returns, so it spans the limits and the whole walk.
    const ProfileStore::ReadScope readScope;
    const SeriesLimits limits = librarySeriesLimits(settings);
    CallFlow flow;
    for (const QString& rootKey : tree.rootKeys()) {
        if (const MenuNode* root = tree.node(rootKey))
            flow.roots << flowNode(settings, tree, *root, limits);
    }
    return flow;
}

} // namespace ivr
