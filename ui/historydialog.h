#pragma once

#include "settings/installation.h"

#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;
class QTreeWidget;

namespace ivr {

// frmHistory: the kept copies of the current library's settings file, newest first, with why
// each was kept and what changed since the copy before it. Restore brings the selected copy back
// (the library's history keeps the state it replaces), and the window closes with Accepted so
// that the editor reloads the library.
//
// Controls: lvwHistory, lbEmpty (shown while nothing is kept), cmdRestore, cmdClose.
class HistoryDialog : public QDialog
{
    Q_OBJECT
public:
    // mayReplace is asked right before a copy is restored; false stops the restore.
    HistoryDialog(const Installation& installation, std::function<bool()> mayReplace,
                  QWidget* parent = nullptr);

private:
    void fill();
    void restoreSelected();
    QString text(const char16_t* key) const;

    const Installation& m_installation;
    std::function<bool()> m_mayReplace;
    QTreeWidget* m_lvwHistory = nullptr;
    QLabel* m_lbEmpty = nullptr;
    QPushButton* m_cmdRestore = nullptr;
    QPushButton* m_cmdClose = nullptr;
};

// Shows the history of the current library through the dialog seam; true when a copy was
// restored and the editor must load the library afresh. mayReplace settles what the editor has
// not stored before a restore replaces it.
bool showLibraryHistory(QWidget* parent, const Installation& installation,
                        std::function<bool()> mayReplace);

} // namespace ivr
