#pragma once

#include "editor/menutree.h"
#include "editor/segmentconfig.h"
#include "editor/systemsettings.h"
#include "voiceset/voicesetplan.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace ivr {

// One file of a voice file set told in the user's language, for the preview table.
struct PlanReportRow
{
    QString fileName;   // "" when the name itself could not be built
    QString kind;       // tone, menu, no-dial, system, group, ring, segment, key
    QString subject;    // which node, segment or key: a menu node with its caption path
    QString content;    // copy of which prompt with its size and duration, or the empty marker
    QString sourcePath; // the file a copy is made of; "" for an empty file
    QString meaning;    // what the exchange does with it, decoded from the name's code
    QString problem;    // why Make would stop here; "" when the file can be written
    QString warning;    // what callers will not get as meant; "" when nothing is odd
};

// Something Make writes without complaint but that callers will not hear or get as meant.
struct PlanWarning
{
    int row = -1;    // the row it belongs to; -1 when no file is made for it
    QString subject; // which node, segment or prompt
    QString text;

    // "subject: text", one line for check.
    QString line() const;
};

// Every file Make would write, in Make's order, one row per planned entry.
struct PlanReport
{
    QStringList setProblems; // what stops Make that belongs to no one file
    QString outputFolder;
    QString outputFolderProblem;
    QList<PlanReportRow> rows;
    QList<PlanWarning> warnings; // in row order, those without a row after their place

    bool hasProblems() const;
    // Adds a warning and shows it in its row.
    void warn(int row, const QString& subject, const QString& text);
};

// What stops Make, in the order Make would meet it: the problems of the set as a whole, the
// refused output folder or the foreign
// files it holds first, then every file that cannot be written. Empty when Make would run to the
// end.
QStringList planProblems(const VoiceSetPlan& plan);

// Reports on a plan without changing it. The menu report takes the tree the plan was built from
// (for caption paths) and the values shown on the system page (for the system file's meaning).
PlanReport describeMenuPlan(const Settings& settings, const MenuTree& tree,
                            const SystemSettingsState& shown, const VoiceSetPlan& plan);
PlanReport describeSegmentPlan(const Settings& settings, const SegmentConfig& config,
                               const VoiceSetPlan& plan);

// "812 B", "12.7 KB", "1.50 MB".
QString byteSizeText(qint64 bytes);

} // namespace ivr
