/*
 * Finds a module beside the executable, loads it and looks up one exported function, turning each
 * failure into an Error worded for the user. programModuleFunction takes its path from
 * programModulePath, and throwModuleFailure turns a failure text handed back by a module into an
 * exception again.
 */
#include "files/programmodule.h"

#include "settings/error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

using namespace Qt::Literals::StringLiterals;

namespace ivr {

QString programModulePath(const QString& baseName)
{
    // applicationDirPath needs the application object, so a call made too early, such as from a
    // static initialiser, is stopped here.
    if (!QCoreApplication::instance())
        throw Error(
            u"The module %1 cannot be found before the program has started."_s.arg(baseName));
    // For "ivrdesk_playback" the path ends in /lib/libivrdesk_playback.so.
    return QCoreApplication::applicationDirPath() + u"/lib/lib"_s + baseName + u".so"_s;
}

QFunctionPointer programModuleFunction(const QString& baseName, const char* symbol)
{
    const QString path = programModulePath(baseName);
    if (!QFileInfo(path).isFile()) {
        throw Error(u"A part of the program is missing: \"%1\". Reinstall the program."_s.arg(
            QDir::toNativeSeparators(path)));
    }
    // Loading an absolute path: the loader searches nothing. Its reference count keeps the module
    // loaded once this handle is gone.
    QLibrary library(path);
    if (!library.load()) {
        throw Error(u"A part of the program could not be loaded: %1. Reinstall the program."_s.arg(
            library.errorString()));
    }
    const QFunctionPointer function = library.resolve(symbol);
    if (!function) {
        throw Error(
            u"\"%1\" is not the module this program needs (%2 is missing). Reinstall the program."_s
                .arg(path, QString::fromLatin1(symbol)));
    }
    return function;
}

void throwModuleFailure(const QString& reason)
{
    if (!reason.isEmpty())
        throw Error(reason);
}

} // namespace ivr
