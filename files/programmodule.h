#pragma once

#include <QFunctionPointer>
#include <QString>

namespace ivr {

// The program's own modules live in lib/ beside the executables and are loaded on first use, so
// that what only a few sessions need (the media back end, the audio tools and the libraries they
// pull in) costs the others nothing at start-up. Only that folder is looked in: never a search
// path, never the folder the program was started from.

// The file a module of that base name ("ivrdesk_playback") is loaded from.
QString programModulePath(const QString& baseName);

// The function exported as symbol by that module, loading the module if it is not loaded yet; a
// loaded module stays loaded until the process ends. Throws Error naming the module's file and
// the loader's reason when the module is missing, unreadable or lacks the function.
QFunctionPointer programModuleFunction(const QString& baseName, const char* symbol);

// The function table a module hands out through its one export, a function without arguments,
// loading the module on first use. A failed load throws out of the initialisation, so the next
// call tries again.
template <typename Table> const Table& programModuleTable(const char* baseName, const char* symbol)
{
    using GetTable = const Table* (*)();
    static const Table* const table =
        reinterpret_cast<GetTable>(programModuleFunction(QString::fromLatin1(baseName), symbol))();
    return *table;
}

// A module's functions return "" when they succeeded and the reason, the whole message for the
// user, when they did not; this throws that reason as an Error on the program's side.
void throwModuleFailure(const QString& reason);

} // namespace ivr
