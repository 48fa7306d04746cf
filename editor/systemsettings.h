#pragma once

#include "settings/settings.h"

#include <QString>
#include <QStringList>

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

// The folders the editor falls back to when the stored ones do not exist.
QString defaultSourceFolder(const Installation& installation);
QString defaultOutputFolder(const Installation& installation);

// The timings the exchange can code are at most 31 (read by their leading number).
bool timingAccepted(QStringView text);

// What the OK button of the system page does with the page as shown: stores the five list
// positions and the two timing texts (trimmed, not normalised) in this order, or, when a
// timing is above 31, stores nothing and returns false.
bool storeSystemPage(const Settings& settings, const SystemSettingsState& page);

} // namespace ivr
