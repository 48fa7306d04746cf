#pragma once

#include "editor/valuerefusal.h"
#include "settings/settings.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace ivr {

// What the system page and the folders page of the menu-tree editor show: list positions
// (-1 when the stored index is outside its list) and box texts.
struct SystemSettingsState
{
    QString sourceFolder;
    QString outputFolder;
    QStringList ringDealModeOptions;
    QStringList followMeOptions;
    QStringList cuiGuaOptions;
    int operErrCnt = -1;
    int ringDealMode = -1;
    int followMe = -1;
    int cuiGua = -1;
    int waitDialTime = -1;
    QString holdTime;
    QString noAnsTime;
    qint16 extMaxNum = 256;
    qint16 groupMaxNum = 32;
};

// The values the editor shows right after it opened the current library.
SystemSettingsState LoadSystemSettings(const Settings& settings);

// The entries of the two number lists (wrong operations, wait-for-dial time): "1" to "9".
QStringList systemNumberOptions();

// The folders the editor falls back to when the stored ones do not exist; "" for a library name
// that is not valid.
QString defaultSourceFolder(const Installation& installation);
QString defaultOutputFolder(const Installation& installation);

// What the folder box shows for the stored folder (0 source, otherwise output): the stored path,
// or the library's default folder when no folder is there.
QString shownFolder(const Settings& settings, int which);
// Stores a folder box's text; nothing when it is stored, else why the file did not take it.
std::optional<ValueRefusal> storeFolderPath(const Settings& settings, int which,
                                            const QString& path);

// The timings the exchange can code are 0 to 31 (read by their leading number).
bool timingAccepted(QStringView text);

// What the OK button of the system page did.
struct SystemPageResult
{
    enum class Outcome
    {
        Stored,
        TimingRefused, // a timing outside 0 to 31: nothing stored
        NotStored      // the file did not take the values in refusals
    };
    Outcome outcome = Outcome::Stored;
    // Keyed HoldTime or NoAnsTime when a timing text cannot be held (then nothing is stored);
    // any key whose write failed.
    QList<ValueRefusal> refusals;
    bool stored() const { return outcome == Outcome::Stored; }
};

// Whether the system page shows other values than stored does: a list position or a timing
// text (as typed, blanks included) differs. The folders are stored on their own.
bool systemValuesDiffer(const SystemSettingsState& shown, const SystemSettingsState& stored);

// What the OK button of the system page does with the page as shown: stores the five list
// positions (a list showing no choice keeps its stored value) and the two timing texts
// (trimmed, not normalised) in this order. A timing outside
// 0 to 31, or one the settings file cannot hold, stores nothing of the page.
SystemPageResult storeSystemPage(const Settings& settings, const SystemSettingsState& page);

} // namespace ivr
