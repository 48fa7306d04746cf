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

QStringList differenceLines(const Installation& installation,
                            const QList<VoiceSetDifference>& differences)
{
    // As Compare with folder shows them: so many lines, the rest counted.
    constexpr qsizetype shownDifferences = 30;
    QStringList lines;
    for (qsizetype i = 0; i < differences.size() && i < shownDifferences; ++i) {
        const VoiceSetDifference& difference = differences[i];
        const char16_t* kindKey = difference.kind == VoiceSetDifference::Kind::Add      ? u"1207"
                                  : difference.kind == VoiceSetDifference::Kind::Remove ? u"1208"
                                                                                        : u"1209";
        const QString names = difference.oldFileName.isEmpty()
                                  ? difference.fileName
                                  : difference.oldFileName + u" \u2192 "_s + difference.fileName;
        lines << text(installation, kindKey) + u' ' + names + u'\n' + u"    "_s +
                     difference.meaning;
    }
    if (differences.size() > shownDifferences)
        lines << text(installation, u"1210") + u' ' +
                     QString::number(differences.size() - shownDifferences);
    return lines;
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
           differenceLines(installation, comparison.differences);
}

} // namespace ivr
