/*
 * Finds the combo box by its object name and replays a user's choice in it.
 */
#include "support/ui/picklibrary.h"

#include "ui/mainwindow.h"

#include <QComboBox>

using namespace Qt::Literals::StringLiterals;

namespace ivr::test {

bool pickLibrary(MainWindow& window, const QString& name)
{
    auto* list = window.findChild<QComboBox*>(u"cbRecorderName"_s);
    const int index = list ? list->findText(name) : -1;
    if (index < 0)
        return false;
    list->setCurrentIndex(index);
    // setCurrentIndex() does not emit activated, which Qt keeps for user choices.
    emit list->activated(index);
    return true;
}

} // namespace ivr::test
