#include "voiceset/planwarnings.h"

#include "editor/choicecaptions.h"
#include "settings/language.h"
#include "voiceset/menusetdecoder.h"
#include "voiceset/namemeaning.h"
#include "voiceset/segmentplan.h"

#include <QSet>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace ivr {

namespace {

using Kind = VoiceSetEntry::Kind;

QString warningText(const Settings& settings, int key)
{
    return LoadText(settings.installation(), u"frmPreview", QString::number(key));
}

bool hasKeyOperationList(const Settings& settings, const QString& nodeKey, int rootClass)
{
    if (rootClass == 2 || rootClass == 3)
        return !settings.ReadLibraryValue(u"Oper"_s, nodeKey + u"_S"_s, QString()).isEmpty();
    return !settings.ReadLibraryValue(u"ListView"_s, u"code"_s + nodeKey.left(1), QString())
                .isEmpty();
}

// Transfers to a number the exchange was told it does not have. A stored position is read
// against the widest lists the editor offers, so that a choice made before the system page's
// numbers were lowered still shows the number it writes.
void warnTransfers(const Settings& settings, const QList<ChosenOperation>& choices,
                   const SystemSettingsState& shown, int row, const QString& subject,
                   PlanReport& report)
{
    for (const ChosenOperation& choice : choices) {
        if (!choice.option || !choice.option->number)
            continue;
        const QString series = choice.option->textKey.left(4);
        const int number = *choice.option->number;
        if (series == u"4108"_s && number > shown.extMaxNum) {
            report.warn(row, subject, warningText(settings, 1072).arg(number).arg(shown.extMaxNum));
        } else if (series == u"4113"_s && number > shown.groupMaxNum) {
            report.warn(row, subject,
                        warningText(settings, 1073).arg(number).arg(shown.groupMaxNum));
        }
    }
}

// A name that is also the file of another node: digit root ids let the node 35 of a key-first
// root 3 and the node 53 of a digits-first root 5 write the same prefix 35%%%.
void warnTwoWayNames(const Settings& settings, const VoiceSetPlan& plan, PlanReport& report)
{
    QStringList names;
    for (const VoiceSetEntry& entry : plan.entries) {
        if (!entry.nodeKey.isEmpty() && !entry.fileName.isEmpty())
            names << entry.fileName;
    }
    const TemplateValues values = TemplateValues::ofLibrary(settings);
    const QHash<QString, QList<NameOwner>> readings = nameReadings(names, values);
    const Installation& installation = settings.installation();
    for (int i = 0; i < plan.entries.size(); ++i) {
        const VoiceSetEntry& entry = plan.entries.at(i);
        if (entry.nodeKey.isEmpty() || entry.fileName.isEmpty())
            continue;
        const NameOwner own{entry.nodeKey, entry.kind == Kind::NoDial};
        for (const NameOwner& other : readings.value(entry.fileName)) {
            if (other == own)
                continue;
            QString path = nodePath(installation, values, other.nodeKey,
                                    MenuTree::rootClassOf(settings, other.nodeKey));
            if (other.noDial)
                path += u'\\' + LoadText(installation, u"frmMain", u"1017");
            report.warn(i, report.rows.at(i).subject,
                        warningText(settings, 1077).arg(entry.fileName, path));
        }
    }
}

} // namespace

void addMenuWarnings(const Settings& settings, const MenuTree& tree,
                     const SystemSettingsState& shown, const VoiceSetPlan& plan, PlanReport& report)
{
    const SeriesLimits stored = librarySeriesLimits(settings);
    const SeriesLimits widest{std::max({stored.extMaxNum, int(shown.extMaxNum), 256}),
                              std::max({stored.groupMaxNum, int(shown.groupMaxNum), 32})};
    QSet<QString> nodesWithFile;
    for (int i = 0; i < plan.entries.size(); ++i) {
        const VoiceSetEntry& entry = plan.entries.at(i);
        if (entry.kind == Kind::Menu)
            nodesWithFile.insert(entry.nodeKey);
        // A row that stops Make says enough already.
        if (entry.nodeKey.isEmpty() || !entry.problem.isEmpty())
            continue;
        const QString subject = report.rows.at(i).subject;
        const int rootClass = MenuTree::rootClassOf(settings, entry.nodeKey);
        if (entry.kind == Kind::Menu) {
            const MenuNode* node = tree.node(entry.nodeKey);
            // The editable menus of class 0 are what callers walk through; the other classes
            // hold optional features that are simply off while nothing is chosen.
            const bool callerMenu = rootClass == 0;
            if (callerMenu && !entry.isCopy() && node &&
                (node->isRoot() || !node->children.isEmpty()))
                report.warn(i, subject, warningText(settings, 1070));
            const QList<ChosenOperation> choices =
                keyOperationChoices(settings, entry.nodeKey, rootClass, widest);
            if (callerMenu && choices.isEmpty() &&
                hasKeyOperationList(settings, entry.nodeKey, rootClass))
                report.warn(i, subject, warningText(settings, 1071));
            warnTransfers(settings, choices, shown, i, subject, report);
        } else if (entry.kind == Kind::NoDial) {
            const QList<ChosenOperation> choices =
                noDialOperationChoices(settings, entry.nodeKey, widest);
            if (choices.isEmpty())
                report.warn(i, subject, warningText(settings, 1075));
            warnTransfers(settings, choices, shown, i, subject, report);
        }
    }
    warnTwoWayNames(settings, plan, report);
    // A root menu callers are greeted by, for which nothing is made.
    for (const QString& key : tree.rootKeys()) {
        if (MenuTree::rootClassOf(settings, key) == 0 && !nodesWithFile.contains(key)) {
            const QString path = tree.fullPath(key);
            report.warn(-1, path.isEmpty() ? key : path, warningText(settings, 1076));
        }
    }
}

void addSegmentWarnings(const Settings& settings, const SegmentConfig& config,
                        const VoiceSetPlan& plan, PlanReport& report)
{
    QSet<int> warned;
    for (int i = 0; i < plan.entries.size(); ++i) {
        const VoiceSetEntry& entry = plan.entries.at(i);
        const int s = entry.kind == Kind::Segment ? segmentOfFile(entry.fileName) : -1;
        // Only the first three segments have keys; the first file of a segment carries it.
        if (s < 0 || s >= SectionCount || warned.contains(s) || !config.segment(s).ticked)
            continue;
        warned.insert(s);
        bool allUnused = true;
        for (int j = 0; j < KeysPerSection; ++j)
            allUnused = allUnused && config.key(s * KeysPerSection + j).type == 0;
        if (allUnused)
            report.warn(i, report.rows.at(i).subject, warningText(settings, 1074));
    }
}

} // namespace ivr
