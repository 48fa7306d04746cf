#pragma once

#include "settings/installation.h"

#include <QWidget>

#include <functional>

namespace ivr {

// The right-hand node pane of the menu-tree editor: the tab strip tbsFile with the base page
// fraFile_0 (prompt, key operations cbOper_0..2, no-dial switch, tips) and the no-dial page
// fraFile_1 (no-dial prompt, cbNoDialOper_0..2), the listen buttons and the player.
class NodePane : public QWidget
{
    Q_OBJECT
public:
    // sourceFolder returns the text of txtSrcPath at the moment of the call.
    NodePane(Installation& installation, std::function<QString()> sourceFolder,
             QWidget* parent = nullptr);

    void setExtensionLimits(qint16 extMaxNum, qint16 groupMaxNum);
    void FillNoDialCodes();
    // Loads the pane for a selected tree node (frame caption, tag, tab 1, class rule, tips,
    // prompt, no-dial offer, key operations).
    void selectNode(const QString& nodeKey, const QString& fullPath, int rootClass, bool isRoot);
    // The editor's closing behaviour for the pane: closes the player, stores a pending prompt.
    void queryUnload();
};

} // namespace ivr
