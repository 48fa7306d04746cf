/*
 * Turns a finished plan into rows and warnings that a user can read. The two describe functions
 * walk the entries in plan order: baseRow fills what does not depend on the editor, the loop adds
 * the subject and meaning, and addRow appends the result. Warnings refer to rows by index, so
 * those about the plan as a whole are added after the loop and then sorted, while the rows keep
 * their order. Problems are taken over from the plan and kept apart from warnings; planProblems
 * lists them without building a report.
 */
#include "voiceset/planreport.h"

#include "editor/choicecaptions.h"
#include "editor/otherparameters.h"
#include "settings/language.h"
#include "settings/profilestore.h"
#include "voiceset/audioduration.h"
#include "voiceset/outputfolderguard.h"
#include "voiceset/planwarnings.h"
#include "voiceset/promptdescription.h"
#include "voiceset/segmentplan.h"

#include <QFileInfo>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace ivr {

namespace {

using Kind = VoiceSetEntry::Kind;

QString previewText(const Installation& installation, int key)
{
    return LoadText(installation, u"frmPreview", QString::number(key));
}

QString kindText(const Installation& installation, Kind kind)
{
    // The captions follow the order of the Kind enumerators: the first has key 1010, the next
    // 1011. Reordering or inserting a kind shifts the captions of those after it.
    static constexpr int firstKindKey = 1010;
    return previewText(installation, firstKindKey + int(kind));
}

// A label of the editor used in a sentence: without the colon some languages end it with.
QString labelText(const Installation& installation, QStringView section, int key)
{
    // Some languages use the full-width colon U+FF1A, so both forms are dropped, and the loop also
    // handles a label that ends with several.
    QString label = LoadText(installation, section, QString::number(key));
    while (label.endsWith(u':') || label.endsWith(u'\uFF1A'))
        label.chop(1);
    return label.trimmed();
}

// Holds the audio warning beside the row until the row is in the report, since a warning needs the
// row's index and a subject that is filled in later.
struct DescribedRow
{
    PlanReportRow row;
    QString audioWarning;
};

// Fills the columns that both editors share and returns as soon as nothing more can be said about
// the source. Subject and meaning stay empty for the caller to add.
DescribedRow baseRow(const Installation& installation, const VoiceSetEntry& entry)
{
    DescribedRow described;
    PlanReportRow& row = described.row;
    row.fileName = entry.fileName;
    row.kind = kindText(installation, entry.kind);
    row.sourcePath = entry.isCopy() ? entry.sourcePath : QString();
    row.problem = entry.problem;
    // An entry without a file name has nothing to be written, so its row carries the kind, the
    // source path and the problem but no content.
    if (entry.fileName.isEmpty())
        return described;
    if (!entry.isCopy()) {
        row.content = previewText(installation, 1022);
        return described;
    }
    const QFileInfo source(entry.sourcePath);
    // A source directly in the tone folder counts as built in, except for the tone entry itself.
    // The folders are compared as absolute path text, without resolving links.
    const bool builtIn =
        entry.kind != Kind::Tone &&
        source.absolutePath() == QFileInfo(installation.toneFolder()).absoluteFilePath();
    row.content = previewText(installation, builtIn ? 1021 : 1020) + u' ' + source.fileName();
    // A source Make would not copy (a link, a FIFO) is not opened to be described either.
    if (source.isSymLink() || !source.isFile()) {
        // isFile follows links, so a link to a regular file is shown by name without the extra
        // note, while a missing file, a folder or a broken link gets it.
        if (!source.isFile())
            row.content += u" ("_s + previewText(installation, 1023) + u')';
        return described;
    }
    QStringList details{byteSizeText(source.size())};
    // The tone file is a WAV file by design; every prompt is meant to be MP3.
    if (entry.kind == Kind::Tone) {
        // When no duration can be read the details show the size alone, and no warning is raised.
        if (const std::optional<qint64> duration = audioFileDurationMs(entry.sourcePath))
            details << durationText(*duration);
    } else {
        const PromptDescription prompt =
            describePromptFile(installation, entry.sourcePath, source.fileName());
        described.audioWarning = prompt.warning;
        if (prompt.durationMs)
            details << durationText(*prompt.durationMs);
        if (!prompt.formatText().isEmpty())
            details << prompt.formatText();
    }
    row.content += u" ("_s + details.join(u", "_s) + u')';
    return described;
}

// Warnings in the order of their rows, as check prints them; those without a row last.
void sortWarnings(PlanReport& report)
{
    std::stable_sort(report.warnings.begin(), report.warnings.end(),
                     [](const PlanWarning& a, const PlanWarning& b) {
                         // The cast turns row -1 into the largest unsigned value, which puts
                         // warnings without a row last. The stable sort keeps several warnings of
                         // one row in the order they were added.
                         return unsigned(a.row) < unsigned(b.row);
                     });
}

// Adds a described row, with the warning about its audio when there is one.
void addRow(PlanReport& report, const DescribedRow& described)
{
    report.rows << described.row;
    // The row has to be in the list first, because warn also writes the text into the row at that
    // index. A row without a subject is named by its file name.
    if (!described.audioWarning.isEmpty()) {
        const PlanReportRow& row = report.rows.last();
        report.warn(int(report.rows.size() - 1), row.subject.isEmpty() ? row.fileName : row.subject,
                    described.audioWarning);
    }
}

// Lists the one-based positions of the '1' characters, so "1011" gives "1, 3, 4". An empty string
// or one without a '1' gives the caption 1035 instead.
QString extensionList(const Installation& installation, const QString& bits)
{
    QStringList members;
    for (int i = 0; i < bits.size(); ++i) {
        if (bits.at(i) == u'1')
            members << QString::number(i + 1);
    }
    return members.isEmpty() ? previewText(installation, 1035) : members.join(u", "_s);
}

QString chosenOption(const QStringList& options, int position)
{
    // A position outside the list, such as -1 or one beyond the options loaded, shows as a dash
    // instead of being used as an index.
    return position >= 0 && position < options.size() ? options.at(position) : u"-"_s;
}

QString systemMeaning(const Installation& installation, const SystemSettingsState& shown)
{
    const auto pair = [&](int labelKey, const QString& value) {
        return labelText(installation, u"frmMain", labelKey) + u": "_s + value;
    };
    // These positions count from zero, so position 0 is shown as 1; a negative one means nothing
    // is chosen.
    const auto shownCount = [](int position) {
        return position < 0 ? u"-"_s : QString::number(position + 1);
    };
    return QStringList{pair(1005, shownCount(shown.operErrCnt)),
                       pair(1006, chosenOption(shown.ringDealModeOptions, shown.ringDealMode)),
                       pair(1007, chosenOption(shown.followMeOptions, shown.followMe)),
                       pair(1008, chosenOption(shown.cuiGuaOptions, shown.cuiGua)),
                       pair(1009, shownCount(shown.waitDialTime)),
                       pair(1020, shown.holdTime.trimmed()),
                       pair(1010, shown.noAnsTime.trimmed())}
        .join(u"; "_s);
}

QString groupMeaning(const Installation& installation, const QStringList& rowBits)
{
    // Rows 0 and 1 of the parameters belong to the group file. QStringList::value returns an empty
    // string for a missing row, which extensionList turns into its caption for no members.
    const QString extensions = previewText(installation, 1034);
    return labelText(installation, u"frmMain", 4203) + u": "_s + extensions + u' ' +
           extensionList(installation, rowBits.value(0)) + u"; "_s +
           labelText(installation, u"frmMain", 4204) + u": "_s + extensions + u' ' +
           extensionList(installation, rowBits.value(1));
}

QString ringMeaning(const Installation& installation, const QStringList& rowBits, int line)
{
    return labelText(installation, u"frmMain", 4250 + line - 1) + u": "_s +
           labelText(installation, u"frmMain", 4257) + u' ' +
           extensionList(installation, rowBits.value(1 + line)) + u"; "_s +
           labelText(installation, u"frmMain", 4258) + u' ' +
           extensionList(installation, rowBits.value(5 + line));
}

QString operationMeaning(const Installation& installation, const QStringList& captions)
{
    return captions.isEmpty() ? previewText(installation, 1038) : captions.join(u" \u203A "_s);
}

// Ring files are written in line order after the group file; their line is their place.
int ringLine(const QList<VoiceSetEntry>& entries, qsizetype index)
{
    int line = 0;
    for (qsizetype i = 0; i <= index; ++i) {
        if (entries.at(i).kind == Kind::Ring)
            ++line;
    }
    return line;
}

// The key a key file stands for: its first character is the key digit, its second the section.
int keyOfFile(const QString& fileName)
{
    if (fileName.size() < 2 || !fileName.at(0).isDigit())
        return -1;
    // A name starting with "3B" gives section 1 and so key KeysPerSection + 3. Characters before
    // 'A' come out negative and are refused with those past the last section.
    const int section = fileName.at(1).unicode() - u'A';
    if (section < 0 || section >= SectionCount)
        return -1;
    return section * KeysPerSection + fileName.at(0).digitValue();
}

QString segmentTitle(const Installation& installation, int s)
{
    return LoadText(installation, u"frmMainMode1", QString::number(1001 + s));
}

// Foreign files are marked where a refused output folder is: Make replaces the folder only when
// it is told to delete them.
QString outputFolderProblemOf(const VoiceSetPlan& plan)
{
    // A refusal comes first: foreign files are mentioned when the folder is otherwise usable.
    if (!plan.outputFolderProblem.isEmpty() || plan.foreignFiles.isEmpty())
        return plan.outputFolderProblem;
    return foreignFilesProblem(plan.outputFolder, plan.foreignFiles);
}

} // namespace

// Warnings do not count here, so a report can hold warnings and still have no problems.
bool PlanReport::hasProblems() const
{
    return !setProblems.isEmpty() || !outputFolderProblem.isEmpty() ||
           std::any_of(rows.cbegin(), rows.cend(),
                       [](const PlanReportRow& row) { return !row.problem.isEmpty(); });
}

void PlanReport::warn(int row, const QString& subject, const QString& text)
{
    // The list keeps each warning separately, while the row joins its own into one text with
    // spaces. A row index of -1 or out of range reaches the list alone.
    warnings << PlanWarning{row, subject, text};
    if (row >= 0 && row < rows.size()) {
        QString& shown = rows[row].warning;
        shown = shown.isEmpty() ? text : shown + u' ' + text;
    }
}

QString PlanWarning::line() const
{
    return subject.isEmpty() ? text : subject + u": "_s + text;
}

// Gathers the problems from the widest to the narrowest: the set, then the folder, then the
// entries in plan order. The folder text comes from the same helper the reports use, so both say
// the same.
QStringList planProblems(const VoiceSetPlan& plan)
{
    QStringList problems = plan.setProblems;
    if (const QString folderProblem = outputFolderProblemOf(plan); !folderProblem.isEmpty())
        problems << folderProblem;
    for (const VoiceSetEntry& entry : plan.entries) {
        if (!entry.problem.isEmpty())
            problems << entry.problem;
    }
    return problems;
}

PlanReport describeMenuPlan(const Settings& settings, const MenuTree& tree,
                            const SystemSettingsState& shown, const VoiceSetPlan& plan)
{
    const ProfileStore::ReadScope readScope;
    const Installation& installation = settings.installation();
    const SeriesLimits limits = librarySeriesLimits(settings);
    const QStringList otherParameters = LoadOtherParameters(settings);
    // Rows and warnings start empty and are filled below; the problems are already complete in the
    // plan.
    PlanReport report{plan.setProblems, plan.outputFolder, outputFolderProblemOf(plan), {}, {}};
    for (qsizetype i = 0; i < plan.entries.size(); ++i) {
        const VoiceSetEntry& entry = plan.entries.at(i);
        DescribedRow described = baseRow(installation, entry);
        PlanReportRow& row = described.row;
        if (!entry.nodeKey.isEmpty()) {
            const QString path = tree.fullPath(entry.nodeKey);
            // A key for which the tree gives no path is shown as it is, so the row still names its
            // node.
            row.subject = path.isEmpty() ? entry.nodeKey : path;
        }
        switch (entry.kind) {
        case Kind::Menu:
            row.meaning = operationMeaning(
                installation,
                keyOperationCaptions(settings, entry.nodeKey,
                                     MenuTree::rootClassOf(settings, entry.nodeKey), limits));
            break;
        case Kind::NoDial:
            row.meaning = operationMeaning(
                installation, noDialOperationCaptions(settings, entry.nodeKey, limits));
            break;
        case Kind::System:
            row.meaning = systemMeaning(installation, shown);
            break;
        case Kind::Group:
            row.meaning = groupMeaning(installation, otherParameters);
            break;
        case Kind::Ring:
            // Passes the entry's index in the whole plan, since ringLine counts the ring files up
            // to it.
            row.meaning = ringMeaning(installation, otherParameters, ringLine(plan.entries, i));
            break;
        // The remaining kinds have no settings to spell out, so their meaning stays empty.
        default:
            break;
        }
        addRow(report, described);
    }
    // Runs after the loop so that the rows a warning may point to exist; sorting comes last to
    // cover these warnings as well as the audio ones.
    addMenuWarnings(settings, tree, shown, plan, report);
    sortWarnings(report);
    return report;
}

PlanReport describeSegmentPlan(const Settings& settings, const SegmentConfig& config,
                               const VoiceSetPlan& plan)
{
    const ProfileStore::ReadScope readScope;
    const Installation& installation = settings.installation();
    PlanReport report{plan.setProblems, plan.outputFolder, outputFolderProblemOf(plan), {}, {}};
    for (const VoiceSetEntry& entry : plan.entries) {
        DescribedRow described = baseRow(installation, entry);
        PlanReportRow& row = described.row;
        if (entry.kind == Kind::Segment) {
            const int s = segmentOfFile(entry.fileName);
            row.subject = s < 0 ? QString() : segmentTitle(installation, s);
        } else if (entry.kind == Kind::Key) {
            const int k = keyOfFile(entry.fileName);
            // A name that does not lead to a key leaves subject and meaning empty, and config.key
            // is not asked for a negative index.
            if (k >= 0) {
                // Undoes the sum in keyOfFile: the remainder is the key digit, which picks the
                // label, and the quotient is the section, which picks the title.
                row.subject = labelText(installation, u"frmMainMode1", 1010 + k % KeysPerSection) +
                              u" \u00B7 "_s + segmentTitle(installation, k / KeysPerSection);
                const KeyState& key = config.key(k);
                const QStringList types = keyTypeTexts(installation);
                // The texts for the value depend on the key's type and the model, so key.value has
                // a meaning only within this list.
                const QStringList values =
                    keyValueTexts(installation, key.type, config.modelIndex());
                row.meaning =
                    chosenOption(types, key.type) + u": "_s + chosenOption(values, key.value);
            }
        }
        addRow(report, described);
    }
    addSegmentWarnings(settings, config, plan, report);
    sortWarnings(report);
    return report;
}

QString byteSizeText(qint64 bytes)
{
    // Units step by 1024: 1023 stays "1023 B", 1536 becomes "1.5 KB" and 1048576 becomes "1.00
    // MB". The unit is chosen before rounding, so 1048575 shows as "1024.0 KB".
    if (bytes < 1024)
        return u"%1 B"_s.arg(bytes);
    if (bytes < 1024 * 1024)
        return u"%1 KB"_s.arg(double(bytes) / 1024, 0, 'f', 1);
    return u"%1 MB"_s.arg(double(bytes) / 1024 / 1024, 0, 'f', 2);
}

} // namespace ivr
