#pragma once

#include <QByteArray>

namespace ivr::test {

// #include "support/randomlibrary.h"
//
// The day and night menus (digit roots 1 and 2) of a library's settings (model 0's template)
// replaced by a random tree of up to four levels with random stored values of every kind a
// settings file can hold, not only what the editor's lists offer: codes no list holds, positions
// past the end of a list, two-digit positions, transfers above the largest extension, no-dial
// handling; and a system page of thirteen ring modes with random positions. The largest
// extension number stays the model's (64), which a set's names do not carry: a transfer to
// extension 70 is above it in the library and in its set alike. The same seed gives the same
// library. Make can write every library it gives.
QByteArray withRandomMenus(const QByteArray& settings, quint32 seed);

} // namespace ivr::test
