#pragma once

#include "ui/makereport.h"
#include "voiceset/menuplan.h"

#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace ivr {

// What a window's Make shows around the writing.
struct MakeTexts
{
    QString errorTitle;                     // of the box that shows why Make stopped
    QString summaryTitle;                   // of the question and the summary box
    std::function<QString(qint32)> summary; // the summary text for a size total
};

// Make pressed on window, for a planned voice file set. A problem of the plan is shown at once
// and nothing is written. An output folder that holds files Make did not write is replaced only
// when the user answers Yes to the question that names them (No is the default). Then a busy
// pointer while the set is written and, when it copies more than a few files, a progress dialog
// naming the file being written; nothing else takes input until it ends. The summary box comes
// only once the new set is in place; on a failure a critical box with its description, and the
// output folder is as it was. What it wrote when it ended well.
std::optional<MakeReport> runMake(QWidget* window, const Installation& installation,
                                  const VoiceSetPlan& plan, const MakeTexts& texts);

// Make of the menu-tree editor: plans from the settings and the shown values, then runMake with
// the summary of frmMain; errorTitle is the editor's caption.
std::optional<MakeReport> runMenuMake(QWidget* window, const Settings& settings,
                                      const MenuMakeInputs& inputs, const QString& errorTitle);

} // namespace ivr
