/*
 * Loads the system page from the library settings, compares two states of it and stores it back.
 * Loading turns each stored list position into a selection, with -1 for a position the list does
 * not offer, and storing leaves out the lists that show -1. Folder paths take their own way:
 * shownFolder reads them with a fallback to the library's default folders, and storeFolderPath
 * writes them one at a time, apart from the rest of the page.
 */
#include "editor/systemsettings.h"

#include "catalogue/libraryname.h"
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

// Gives nothing when the number overflows, so that each caller can choose its own answer: no
// selection for a list, the default for a limit. Other exceptions pass through.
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
    // Valid positions run from 0 to optionCount - 1: with the nine numbers "8" selects the last
    // entry, while "9" and "-1" give -1.
    return index && *index >= 0 && *index < optionCount ? *index : -1;
}

// Each element of the stored list is a language text key (its first four characters).
QStringList optionTexts(const Settings& settings, const QString& key, const QString& defaultValue)
{
    const QString value = settings.ReadLibraryValue(sysSection, key, defaultValue);
    QStringList texts;
    // One text is added per element, in stored order, so a stored position is an index into the
    // result.
    for (const QString& element : splitCommaList(value))
        texts.append(LoadText(settings.installation(), u"frmMain", element));
    return texts;
}

// Only path is checked. The fallback is returned as it is, even when it is empty or no such folder
// exists.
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

// Only a valid library name gives default folders: "../x" would put them anywhere.
QString defaultSourceFolder(const Installation& installation)
{
    if (!isValidLibraryName(installation.currentLibrary))
        return QString();
    return installation.libraryFolder(installation.currentLibrary) + u"/src"_s;
}

// Empty for an invalid library name, as for the source folder; shownFolder then has no folder to
// fall back to.
QString defaultOutputFolder(const Installation& installation)
{
    if (!isValidLibraryName(installation.currentLibrary))
        return QString();
    return installation.libraryFolder(installation.currentLibrary) + u"/RAZUDUZU"_s;
}

SystemSettingsState LoadSystemSettings(const Settings& settings)
{
    SystemSettingsState state;

    state.sourceFolder = shownFolder(settings, 0);
    state.outputFolder = shownFolder(settings, 1);

    // The stored values are positions from 0, not the numbers shown: the default "3" of operErrCnt
    // selects "4", and the default "5" of WaitDialTime selects "6".
    const qsizetype numberCount = systemNumberOptions().size();
    state.operErrCnt = storedListIndex(settings, u"operErrCnt"_s, u"3"_s, numberCount);

    // The options must be loaded before the position, because their number decides which positions
    // are valid.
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

// which is 0 for the source folder; any other value means the output folder. The default folder is
// used twice, as the default for the read and again when the path read is not an existing folder.
QString shownFolder(const Settings& settings, int which)
{
    const Installation& installation = settings.installation();
    const QString fallback =
        which == 0 ? defaultSourceFolder(installation) : defaultOutputFolder(installation);
    return existingFolderOr(
        settings.ReadLibraryValue(folderSection, which == 0 ? u"src"_s : u"des"_s, fallback),
        fallback);
}

// Compares only the seven values that storeSystemPage writes. Folders, option texts and the two
// limits are left out, so a difference in those alone does not count.
bool systemValuesDiffer(const SystemSettingsState& shown, const SystemSettingsState& stored)
{
    return shown.operErrCnt != stored.operErrCnt || shown.ringDealMode != stored.ringDealMode ||
           shown.followMe != stored.followMe || shown.cuiGua != stored.cuiGua ||
           shown.waitDialTime != stored.waitDialTime || shown.holdTime != stored.holdTime ||
           shown.noAnsTime != stored.noAnsTime;
}

std::optional<ValueRefusal> storeFolderPath(const Settings& settings, int which,
                                            const QString& path)
{
    return storeValue(settings, which == 0 ? u"src"_s : u"des"_s, path,
                      [&] { return settings.WriteFilePath(which, path); });
}

// Both ends are included: 0 and 31 are accepted, -1 and 32 are not.
bool timingAccepted(QStringView text)
{
    const double number = leadingNumber(text);
    return number >= 0 && number <= 31;
}

SystemPageResult storeSystemPage(const Settings& settings, const SystemSettingsState& page)
{
    SystemPageResult result;
    // Checked before anything else, so one timing out of range leaves every value of the page
    // unwritten, the list positions included.
    if (!timingAccepted(page.holdTime) || !timingAccepted(page.noAnsTime)) {
        result.outcome = SystemPageResult::Outcome::TimingRefused;
        return result;
    }
    QList<std::pair<QString, QString>> values;
    // A list showing no choice holds a stored value it does not offer: that value stays as it
    // is until the user picks one.
    const std::pair<QString, int> positions[]{
        {u"operErrCnt"_s, page.operErrCnt}, {u"RingDealMode"_s, page.ringDealMode},
        {u"FollowMe"_s, page.followMe},     {u"CuiGua"_s, page.cuiGua},
        {u"WaitDialTime"_s, page.waitDialTime},
    };
    // Position 0 is a real choice and is written; only -1 is skipped.
    for (const auto& [key, position] : positions) {
        if (position >= 0)
            values.append({key, QString::number(position)});
    }
    values.append({u"HoldTime"_s, page.holdTime.trimmed()});
    values.append({u"NoAnsTime"_s, page.noAnsTime.trimmed()});
    // The page is stored as a whole: a text the file cannot hold keeps every value as it was.
    for (const auto& [key, value] : values) {
        // This pass writes nothing and does not stop at the first refusal, so the result names
        // every text the code page check turns down.
        if (auto refusal = valueRefusal(key, value, settings.libraryCodePage()))
            result.refusals.append(*refusal);
    }
    if (result.refusals.isEmpty()) {
        for (const auto& [key, value] : values) {
            // Captured by name: clang before 16 cannot capture a structured binding.
            if (auto refusal = storeValue(settings, key, value, [&settings, &k = key, &v = value] {
                    return settings.WriteSysValue(k, v);
                }))
                result.refusals.append(*refusal);
        }
    }
    // Refusals from the check and from the writing share one list, so either kind ends in
    // NotStored.
    if (!result.refusals.isEmpty())
        result.outcome = SystemPageResult::Outcome::NotStored;
    return result;
}

} // namespace ivr
