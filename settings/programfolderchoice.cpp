/*
 * Decides by looking for a config subfolder, first beside the executable and then in the delivered
 * data. A writable folder is returned at once and nothing is copied; otherwise the delivered data
 * and the user's folder go to bringDeliveredData, and the user's folder is the result. Nothing is
 * cached, so each call looks at the disk again.
 */
#include "settings/programfolderchoice.h"

#include "settings/deliveredcopy.h"
#include "settings/error.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace ivr {

namespace {

bool holdsConfigFolder(const QString& folder)
{
    return QFileInfo(folder + u"/config"_s).isDir();
}

} // namespace

QString chooseProgramFolder(const QString& executableFolder, DeliveryNotes* notes)
{
    // On this path notes is left as the caller passed it.
    if (isWritableProgramFolder(executableFolder))
        return executableFolder;
    const QString delivered = deliveredDataFolder(executableFolder);
    if (delivered.isEmpty()) {
        throw Error(u"The program's data is missing: neither \"%1\" nor \"%2\" holds its config "
                    u"folder. Reinstall the program."_s.arg(
                        QDir::toNativeSeparators(executableFolder),
                        QDir::toNativeSeparators(QDir::cleanPath(
                            executableFolder + u'/' + QStringLiteral(IVR_DELIVERED_DATA)))));
    }
    const QString folder = userProgramFolder();
    const DeliveryNotes brought = bringDeliveredData(delivered, folder);
    if (notes)
        *notes = brought;
    return folder;
}

bool isWritableProgramFolder(const QString& folder)
{
    const QFileInfo info(folder);
    // Creating a file in a Unix folder takes both write and search permission, hence isExecutable.
    return holdsConfigFolder(folder) && info.isWritable() && info.isExecutable();
}

QString deliveredDataFolder(const QString& executableFolder)
{
    if (holdsConfigFolder(executableFolder))
        return executableFolder;
    const QString installed =
        QDir::cleanPath(executableFolder + u'/' + QStringLiteral(IVR_DELIVERED_DATA));
    return holdsConfigFolder(installed) ? installed : QString();
}

QString userProgramFolder()
{
    const QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    // An empty string is not absolute either, so this one test covers unset, empty and relative.
    const QString base =
        QDir::isAbsolutePath(dataHome) ? dataHome : QDir::homePath() + u"/.local/share"_s;
    return QDir::cleanPath(base + u"/ivrdesk"_s);
}

} // namespace ivr
