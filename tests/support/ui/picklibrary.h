#pragma once

#include <QString>

namespace ivr {
class MainWindow;
}

namespace ivr::test {

// Picks a library in the main window's list as a user does, which opens its editor; false when
// the list does not hold it.
bool pickLibrary(MainWindow& window, const QString& name);

} // namespace ivr::test
