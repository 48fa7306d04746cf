/*
 * Walks the libraries the catalogue lists, reads the FileName entry of each segment from their
 * config.ini files and gathers the file names into one set. Doubt ends the whole walk: a catalogue
 * that throws or an entry that cannot be read gives no set at all, because a partial one would
 * make a chosen prompt look unused.
 */
#include "catalogue/chosensharedprompts.h"

#include "editor/segmentconfig.h"
#include "settings/error.h"
#include "settings/librarycodepage.h"
#include "settings/profilestore.h"

#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace ivr {

std::optional<QSet<QString>> chosenSharedPrompts(const Installation& installation,
                                                 const Catalogue& catalogue)
{
    QList<LibraryEntry> libraries;
    try {
        libraries = catalogue.ListLibraries();
    } catch (const Error&) {
        return std::nullopt;
    }
    QSet<QString> chosen;
    ProfileStore& store = ProfileStore::shared();
    for (const LibraryEntry& library : std::as_const(libraries)) {
        // Every listed library, whatever its type says: a type changed by hand keeps its choices.
        const QString settingsPath = installation.libraryFolder(library.name) + u"/config.ini"_s;
        const QFileInfo settings(settingsPath);
        // A symbolic link whose target is missing goes on to the read instead of passing for a
        // library that chooses nothing.
        if (!settings.exists() && !settings.isSymLink())
            continue;
        const FileCodePage codePage = libraryFileCodePage(settingsPath, installation.codePage());
        for (int s = 0; s < SegmentCount; ++s) {
            QString error;
            const QString entry = store.read(settingsPath, u"FileName", segmentSettingsKey(s),
                                             QString(), codePage, &error);
            if (!error.isEmpty())
                return std::nullopt;
            const qsizetype comma = entry.indexOf(u',');
            // "x,welcome.ogg" has its comma at 1, so mid(2) adds "welcome.ogg"; an entry without a
            // comma, or with nothing after it, adds nothing.
            if (comma >= 0 && comma + 1 < entry.size())
                chosen.insert(entry.mid(comma + 1));
        }
    }
    return chosen;
}

} // namespace ivr
