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

} // namespace ivr
