/*
 * Turns the kept copies of a library settings file into lines of text: why each copy was kept, and
 * what differs from the last copy that could be read before it. All wording but an error's own
 * description comes from the frmHistory texts of the language file.
 */
#include "editor/historydescription.h"

#include "editor/settingschanges.h"
#include "settings/error.h"
#include "settings/language.h"

using namespace Qt::Literals::StringLiterals;

namespace ivr {

namespace {

QString reasonText(const Installation& installation, const HistoryEntry& entry)
{
    const auto text = [&installation](const char16_t* key) {
        return LoadText(installation, u"frmHistory", QStringView(key));
    };
    switch (entry.reason) {
    case HistoryReason::Opened:
        return text(u"1010");
    case HistoryReason::Made:
        return text(u"1011");
    case HistoryReason::BeforeRestore:
        return text(u"1012");
    case HistoryReason::Restored:
        return text(u"1013").arg(entry.restoredFrom);
    }
    return QString();
}

} // namespace

QList<HistoryLine> describeHistory(const Installation& installation, const LibraryHistory& history,
                                   CodePage codePage)
{
    QList<HistoryLine> lines;
    std::optional<QByteArray> previous;
    for (const HistoryEntry& entry : history.entries()) {
        HistoryLine line{entry, reasonText(installation, entry), {}};
        try {
            const QByteArray bytes = history.contents(entry);
            if (previous) {
                for (const SettingsChange& change : settingsChanges(*previous, bytes, codePage))
                    line.changes.append(describeChange(installation, change));
                if (line.changes.isEmpty())
                    line.changes.append(LoadText(installation, u"frmHistory", u"1031"));
            } else {
                // Without an earlier readable copy there is nothing to compare with, so a fixed
                // text stands in for the changes.
                line.changes.append(LoadText(installation, u"frmHistory", u"1032"));
            }
            // Reached only when reading and comparing succeeded. With copies A, B and C and B
            // unreadable, B shows its error and C is described against A.
            previous = bytes;
        } catch (const Error& error) {
            line.changes.append(error.description());
        }
        lines.append(line);
    }
    return lines;
}

} // namespace ivr
