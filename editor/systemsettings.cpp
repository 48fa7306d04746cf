#include "editor/systemsettings.h"

#include "editor/operationlists.h"
#include "settings/conversions.h"
#include "settings/error.h"
#include "settings/language.h"

#include <QFileInfo>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace ivr {

namespace {

const QString sysSection = u"SYS"_s;
const QString folderSection = u"FilePath"_s;

std::optional<qint16> storedWholeNumber(const Settings& settings, const QString& key,
                                        const QString& defaultValue)
{
    try {
        return WholeNumber(settings.ReadLibraryValue(sysSection, key, defaultValue));
    } catch (const OverflowError&) {
        return std::nullopt;
    }
}

// A stored position outside the list leaves the list without a selection.
int storedListIndex(const Settings& settings, const QString& key, const QString& defaultValue,
                    qsizetype optionCount)
{
    const std::optional<qint16> index = storedWholeNumber(settings, key, defaultValue);
    return index && *index >= 0 && *index < optionCount ? *index : -1;
}

// Each element of the stored list is a language text key (its first four characters).
QStringList optionTexts(const Settings& settings, const QString& key, const QString& defaultValue)
{
    const QString value = settings.ReadLibraryValue(sysSection, key, defaultValue);
    QStringList texts;
    for (const QString& element : splitCommaList(value))
        texts.append(LoadText(settings.installation(), u"frmMain", element));
    return texts;
}

QString existingFolderOr(const QString& path, const QString& fallback)
{
    return QFileInfo(path).isDir() ? path : fallback;
}

} // namespace

QStringList systemNumberOptions()
{
    QStringList numbers;
    for (int n = 1; n <= 9; ++n)
        numbers.append(QString::number(n));
    return numbers;
}

QString defaultSourceFolder(const Installation& installation)
{
    return installation.libraryFolder(installation.currentLibrary) + u"/src"_s;
}

QString defaultOutputFolder(const Installation& installation)
{
    return installation.libraryFolder(installation.currentLibrary) + u"/RAZUDUZU"_s;
}

SystemSettingsState LoadSystemSettings(const Settings& settings)
{
    const Installation& installation = settings.installation();
    SystemSettingsState state;

    const QString sourceDefault = defaultSourceFolder(installation);
    const QString outputDefault = defaultOutputFolder(installation);
    state.sourceFolder = existingFolderOr(
        settings.ReadLibraryValue(folderSection, u"src"_s, sourceDefault), sourceDefault);
    state.outputFolder = existingFolderOr(
        settings.ReadLibraryValue(folderSection, u"des"_s, outputDefault), outputDefault);

    const qsizetype numberCount = systemNumberOptions().size();
    state.operErrCnt = storedListIndex(settings, u"operErrCnt"_s, u"3"_s, numberCount);

    state.ringDealModeOptions = optionTexts(settings, u"RingDealModeStr"_s, u"4126,4127,4128"_s);
    state.ringDealMode =
        storedListIndex(settings, u"RingDealMode"_s, u"0"_s, state.ringDealModeOptions.size());
    state.followMeOptions = optionTexts(settings, u"FollowMeStr"_s, u"4129,4130,4131,4132"_s);
    state.followMe = storedListIndex(settings, u"FollowMe"_s, u"0"_s, state.followMeOptions.size());
    state.cuiGuaOptions = optionTexts(settings, u"CuiGuaStr"_s, u"4129,4133"_s);
    state.cuiGua = storedListIndex(settings, u"CuiGua"_s, u"0"_s, state.cuiGuaOptions.size());

    state.waitDialTime = storedListIndex(settings, u"WaitDialTime"_s, u"5"_s, numberCount);

    state.holdTime = NumberText(settings.ReadLibraryValue(sysSection, u"HoldTime"_s, u"10"_s));
    state.noAnsTime = NumberText(settings.ReadLibraryValue(sysSection, u"NoAnsTime"_s, u"25"_s));

    // The limits keep their defaults when the stored number does not fit.
    state.extMaxNum =
        storedWholeNumber(settings, u"extMaxNum"_s, u"256"_s).value_or(state.extMaxNum);
    state.groupMaxNum =
        storedWholeNumber(settings, u"groupMaxNum"_s, u"32"_s).value_or(state.groupMaxNum);
    return state;
}

bool timingAccepted(QStringView text)
{
    return leadingNumber(text) <= 31;
}

bool storeSystemPage(const Settings& settings, const SystemSettingsState& page)
{
    if (!timingAccepted(page.holdTime) || !timingAccepted(page.noAnsTime))
        return false;
    settings.WriteSysValue(u"operErrCnt"_s, QString::number(page.operErrCnt));
    settings.WriteSysValue(u"RingDealMode"_s, QString::number(page.ringDealMode));
    settings.WriteSysValue(u"FollowMe"_s, QString::number(page.followMe));
    settings.WriteSysValue(u"CuiGua"_s, QString::number(page.cuiGua));
    settings.WriteSysValue(u"WaitDialTime"_s, QString::number(page.waitDialTime));
    settings.WriteSysValue(u"HoldTime"_s, page.holdTime.trimmed());
    settings.WriteSysValue(u"NoAnsTime"_s, page.noAnsTime.trimmed());
    return true;
}

} // namespace ivr
