/*
 * Turns differences between two voice sets into the text lines of a message box.
 * exportedSetComparisonLines runs the comparison for an imported library and answers with a single
 * line when it failed, has no list or found no difference; otherwise a heading comes first and
 * differenceLines supplies the rest. The words come from the frmMdiMain language texts through
 * importDifferenceWords.
 */
#include "ui/differencelines.h"

#include "archive/exportedsetcomparison.h"
#include "settings/error.h"
#include "settings/language.h"

using namespace Qt::Literals::StringLiterals;

namespace ivr {

namespace {

QString text(const Installation& installation, const char16_t* key)
{
    return LoadText(installation, u"frmMdiMain", QStringView(key));
}

} // namespace

QStringList differenceLines(const DifferenceWords& words,
                            const QList<VoiceSetDifference>& differences)
{
    // A box shows only so many lines; the rest is counted, and the command line lists all.
    constexpr qsizetype shownDifferences = 30;
    QStringList lines;
    for (qsizetype i = 0; i < differences.size() && i < shownDifferences; ++i) {
        const VoiceSetDifference& difference = differences[i];
        const QString& kind = difference.kind == VoiceSetDifference::Kind::Add      ? words.add
                              : difference.kind == VoiceSetDifference::Kind::Remove ? words.remove
                                                                                    : words.change;
        // A difference with an old file name shows both names, old before new; an empty
        // oldFileName leaves the one name alone.
        const QString names = difference.oldFileName.isEmpty()
                                  ? difference.fileName
                                  : difference.oldFileName + u" \u2192 "_s + difference.fileName;
        QString meaning = difference.meaning;
        // The space goes in only between two texts, so a difference without a meaning of its own
        // does not start with a blank.
        if (difference.otherBytes)
            meaning += (meaning.isEmpty() ? QString() : u" "_s) + words.otherBytes;
        lines << kind + u' ' + names + u'\n' + u"    "_s + meaning;
    }
    // With 45 differences the loop stops after 30 and this line counts the other 15; with exactly
    // 30 no count is added.
    if (differences.size() > shownDifferences)
        lines << words.more + u' ' + QString::number(differences.size() - shownDifferences);
    return lines;
}

DifferenceWords importDifferenceWords(const Installation& installation)
{
    // The values are matched to the fields of DifferenceWords by position, so this order must
    // follow the struct.
    return {text(installation, u"1207"), text(installation, u"1208"), text(installation, u"1209"),
            text(installation, u"1210"), text(installation, u"1216")};
}

QStringList exportedSetComparisonLines(const Installation& installation, const QString& library,
                                       const ImportedArchive& imported)
{
    ExportedSetComparison comparison;
    try {
        comparison = compareWithExportedSet(installation, library, imported);
    } catch (const Error& error) {
        return {text(installation, u"1213").arg(error.description())};
    }
    if (!comparison.listed)
        return {text(installation, u"1212")};
    if (comparison.differences.isEmpty())
        return {text(installation, u"1214").arg(comparison.fileCount)};
    return QStringList{text(installation, u"1215")} +
           differenceLines(importDifferenceWords(installation), comparison.differences);
}

} // namespace ivr
