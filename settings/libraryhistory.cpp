/*
 * Keeps numbered copies of a settings file in a folder beside it and can bring one back. The file
 * names are the only index: keep writes number, time and reason into a name, and parseName reads
 * them back for entries. Keeping and restoring both run under the settings file's write lock, from
 * listing the copies to writing the new one. Apart from that, a process-wide set of marked paths
 * decides whether a change to a settings file first keeps a copy.
 */
#include "settings/libraryhistory.h"

#include "settings/error.h"
#include "settings/profilestore.h"
#include "settings/writelock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace ivr {

namespace {

// Gives eight digits, "T" and nine digits, the shape that the pattern in parseName expects.
const QString timeFormat = u"yyyyMMdd'T'HHmmsszzz"_s;

// Each name returned here must also be in the pattern in parseName; otherwise the copy would be
// written but never listed, compared or removed.
QString reasonName(HistoryReason reason, int restoredFrom)
{
    switch (reason) {
    case HistoryReason::Opened:
        return u"opened"_s;
    case HistoryReason::Made:
        return u"made"_s;
    case HistoryReason::BeforeRestore:
        return u"before-restore"_s;
    case HistoryReason::Restored:
        return u"restored-%1"_s.arg(restoredFrom);
    }
    return QString();
}

// Names are "<number>_<UTC time>_<reason>.ini"; anything else in the folder is not a copy of ours
// and is neither listed nor removed.
std::optional<HistoryEntry> parseName(const QString& folder, const QString& name)
{
    static const QRegularExpression pattern(
        u"^(\\d{6})_(\\d{8}T\\d{9})_(opened|made|before-restore|restored-(\\d{1,6}))\\.ini$"_s);
    const QRegularExpressionMatch match = pattern.match(name);
    if (!match.hasMatch())
        return std::nullopt;
    HistoryEntry entry;
    entry.number = match.captured(1).toInt();
    entry.time = QDateTime::fromString(match.captured(2), timeFormat);
    // The parsed time counts as local at first. This relabels it as UTC without shifting the
    // digits, which keep took from a UTC clock.
    entry.time.setTimeSpec(Qt::UTC);
    const QString reason = match.captured(3);
    if (reason == u"opened"_s) {
        entry.reason = HistoryReason::Opened;
    } else if (reason == u"made"_s) {
        entry.reason = HistoryReason::Made;
    } else if (reason == u"before-restore"_s) {
        entry.reason = HistoryReason::BeforeRestore;
    } else {
        entry.reason = HistoryReason::Restored;
        entry.restoredFrom = match.captured(4).toInt();
    }
    entry.filePath = folder + u'/' + name;
    return entry;
}

std::optional<QByteArray> readWhole(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    // readAll returns what it got before a failure, so without this test a partial read would pass
    // for the whole file.
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

void writeWhole(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    // QSaveFile writes to a temporary file until commit. A failed open or short write skips
    // commit, and nothing appears under the final name.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        throw Error(u"The history copy %1 could not be written: %2"_s.arg(
            QDir::toNativeSeparators(path), file.errorString()));
    }
}

void requireHeld(const WriteLock& lock)
{
    if (!lock.isHeld())
        throw Error(lock.errorString());
}

QSet<QString>& openedForEditing()
{
    static QSet<QString> files;
    return files;
}

} // namespace

LibraryHistory::LibraryHistory(QString settingsFilePath)
    : m_settingsFilePath(std::move(settingsFilePath))
{
}

QString LibraryHistory::folder() const
{
    return QFileInfo(m_settingsFilePath).absolutePath() + u"/history"_s;
}

QList<HistoryEntry> LibraryHistory::entries() const
{
    const QString folder = this->folder();
    QList<HistoryEntry> list;
    const QFileInfo info(folder);
    if (info.isSymLink() || !info.isDir())
        return list;
    for (const QString& name :
         QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks)) {
        if (auto entry = parseName(folder, name))
            list.append(*entry);
    }
    // Ordered by number and not by time, so a clock set back does not matter. keep takes the last
    // entry as the newest, and removeOldCopies deletes from the front.
    std::sort(list.begin(), list.end(),
              [](const HistoryEntry& a, const HistoryEntry& b) { return a.number < b.number; });
    return list;
}

QByteArray LibraryHistory::contents(const HistoryEntry& entry) const
{
    const auto bytes = readWhole(entry.filePath);
    if (!bytes) {
        throw Error(u"The history copy %1 could not be read."_s.arg(
            QDir::toNativeSeparators(entry.filePath)));
    }
    return *bytes;
}

void LibraryHistory::keep(HistoryReason reason, int restoredFrom) const
{
    // Spares taking the lock when there is no file. The overload below tests again, as the file
    // may go while this call waits.
    if (!QFileInfo(m_settingsFilePath).isFile())
        return;
    const WriteLock held(m_settingsFilePath, ProfileStore::defaultWriteLockTimeout);
    requireHeld(held);
    keep(held, reason, restoredFrom);
}

// The unused parameter makes the caller show a lock; whether it is really held must be checked
// before, with requireHeld.
void LibraryHistory::keep(const WriteLock&, HistoryReason reason, int restoredFrom) const
{
    if (!QFileInfo(m_settingsFilePath).isFile())
        return;
    const auto current = readWhole(m_settingsFilePath);
    if (!current) {
        throw Error(u"The settings file %1 could not be read for its history copy."_s.arg(
            QDir::toNativeSeparators(m_settingsFilePath)));
    }
    QList<HistoryEntry> list = entries();
    // Only the newest copy is compared, so the states A, B, A give three copies. A newest copy
    // that cannot be read counts as different, and a new one is made.
    if (!list.isEmpty() && readWhole(list.last().filePath) == current)
        return;

    const QString folder = this->folder();
    const QFileInfo info(folder);
    if (info.isSymLink() || (info.exists() && !info.isDir())) {
        throw Error(u"The history folder %1 is not a plain folder; no copy was kept."_s.arg(
            QDir::toNativeSeparators(folder)));
    }
    if (!info.exists() && !QDir().mkdir(folder)) {
        throw Error(
            u"The history folder %1 could not be created."_s.arg(QDir::toNativeSeparators(folder)));
    }
    // Old copies are removed from the low end only, so the highest number stays: after copies 3 to
    // 52 comes 53.
    const int number = list.isEmpty() ? 1 : list.last().number + 1;
    const QString name = u"%1_%2_%3.ini"_s.arg(number, 6, 10, QChar(u'0'))
                             .arg(QDateTime::currentDateTimeUtc().toString(timeFormat),
                                  reasonName(reason, restoredFrom));
    writeWhole(folder + u'/' + name, *current);
    // The new copy joins the list so that it counts towards keptCopies in the removal.
    if (const auto made = parseName(folder, name))
        list.append(*made);
    removeOldCopies(list);
}

void LibraryHistory::removeOldCopies(const QList<HistoryEntry>& list) const
{
    // With 52 entries, indexes 0 and 1 go and 2 stops the loop, as 2 + 50 is not below 52. A copy
    // that cannot be deleted is listed again and tried at the next removal.
    for (qsizetype i = 0; i + keptCopies < list.size(); ++i)
        QFile::remove(list[i].filePath);
}

void LibraryHistory::restore(int number, CodePage codePage) const
{
    const WriteLock held(m_settingsFilePath, ProfileStore::defaultWriteLockTimeout);
    requireHeld(held);
    const QList<HistoryEntry> list = entries();
    const auto found = std::find_if(list.begin(), list.end(),
                                    [number](const HistoryEntry& e) { return e.number == number; });
    if (found == list.end())
        throw Error(u"The history of %1 holds no copy number %2."_s
                        .arg(QDir::toNativeSeparators(m_settingsFilePath))
                        .arg(number));
    // Read before the current state is kept, because that may push out this very copy: with 50
    // copies, restoring the oldest adds a 51st and deletes the one asked for.
    const QByteArray bytes = contents(*found);
    keep(held, HistoryReason::BeforeRestore, 0);
    if (!ProfileStore::shared().replace(held, m_settingsFilePath, bytes, codePage)) {
        throw Error(u"The settings file %1 could not be replaced by copy number %2; it was left "
                    u"as it was."_s.arg(QDir::toNativeSeparators(m_settingsFilePath))
                        .arg(number));
    }
    // Adds nothing when the restored bytes equal the copy kept just before.
    keep(held, HistoryReason::Restored, number);
}

void markOpenedForEditing(const QString& settingsFilePath)
{
    // Stored as an absolute path so that relative and absolute spellings of one file meet in the
    // same mark.
    openedForEditing().insert(QFileInfo(settingsFilePath).absoluteFilePath());
}

void keepBeforeFirstChange(const QString& settingsFilePath)
{
    QSet<QString>& opened = openedForEditing();
    const QString path = QFileInfo(settingsFilePath).absoluteFilePath();
    if (!opened.contains(path))
        return;
    try {
        LibraryHistory(path).keep(HistoryReason::Opened);
        // Reached only when keep did not throw. That includes a missing file or an unchanged
        // newest copy, where the mark goes although no copy was made.
        opened.remove(path);
    } catch (const Error&) {
        // The change itself must not be lost for a copy that could not be kept; the next change
        // tries again.
    }
}

} // namespace ivr
