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

} // namespace ivr
