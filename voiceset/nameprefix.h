#pragma once

#include <QString>

namespace ivr {

// The five characters in front of a node's code: the exchange finds the node by them.
// A key too long for its prefix throws Error (the fill count would be negative).

// Root classes 0 and 3: digits after the root id first. A gives A%%%%, A12 gives 12A%%.
QString digitsFirstPrefix(const QString& nodeKey);
// Every other root class: the key as it is. A12 gives A12%%.
QString keyFirstPrefix(const QString& nodeKey);
// No-dial files, whatever the class: A gives AU%%%, A12 gives 12AU%.
QString noDialPrefix(const QString& nodeKey);

} // namespace ivr
