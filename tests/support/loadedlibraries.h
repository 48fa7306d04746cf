#pragma once

#include <QString>

namespace ivr::test {

// #include "support/loadedlibraries.h"
//
// Whether a shared library whose file name starts with namePrefix is mapped into this process
// now, read from the kernel's list of the process's mappings.
//
//   QVERIFY(!isLibraryLoaded(u"libQt6Multimedia"_s));
bool isLibraryLoaded(const QString& namePrefix);

} // namespace ivr::test
