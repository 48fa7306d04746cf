#pragma once

#include "support/generatedlibrary.h"
#include "voiceset/callscripts.h"

#include <QStringList>

namespace ivr::bench {

// The generated library of 10,000 menus under one root (keys of up to five characters), every
// menu with a prompt of its own (1.4 s of MPEG frames) and waiting for a key: what a rehearsed
// call meets at each step. Made once per process.
struct RehearsedLibrary
{
    static constexpr int menuCount = 10000;
    static constexpr int deepestCount = menuCount - 1111; // below the root and three levels of ten

    RehearsedLibrary();
    static const RehearsedLibrary& shared();
    // The keys below the root of every deepest menu of script: deepestCount paths of four keys.
    static QStringList deepestPaths(const CallScript& script);

    GeneratedLibrary library{1, menuCount};
};

} // namespace ivr::bench
