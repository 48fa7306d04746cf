#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace ivr::test {

// Everything below folder, one line per entry sorted by path: "path/ folder", "path -> target"
// for a link (never followed), "path special" for a FIFO or device (never opened), or
// "path sha256" for a file. Two digests compare equal when not a
// byte, name or link below folder changed. Entries for which skip(relative path) is true are
// left out with everything below them.
QStringList treeDigest(const QString& folder, const std::function<bool(const QString&)>& skip = {});

} // namespace ivr::test
