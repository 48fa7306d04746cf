#pragma once

#include "editor/menutree.h"
#include "settings/settings.h"

#include <QList>
#include <QString>

namespace ivr {

// One menu of the call flow: what the caller dials to reach it, what it plays and what the
// exchange then does.
struct CallFlowNode
{
    QString key;
    QString caption;   // as the tree shows it
    QString digit;     // the digit text dialled in the parent menu; "" for a root
    QString operation; // the captions of the chosen operations, or "" when none is chosen
    QString prompt;    // the prompt file name, or "" when none is set
    // Without a prompt of its own, a menu under a root of class 1 or 2 plays the exchange's
    // built-in prompt for its key.
    bool builtInPrompt = false;
    // What happens when the caller dials nothing, when the node has that handling switched on.
    bool noDial = false;
    QString noDialOperation;
    QString noDialPrompt;
    QList<CallFlowNode> children; // in the tree's order
};

// The menu tree of a menu-tree library as a caller meets it, read without writing anything.
struct CallFlow
{
    QList<CallFlowNode> roots;
    int nodeCount() const;
};

CallFlow buildCallFlow(const Settings& settings, const MenuTree& tree);

} // namespace ivr
