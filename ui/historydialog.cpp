/*
 * Fills a dialog from the library's history and turns the chosen row into a restore. The
 * constructor gives the controls numeric text keys as captions, has LocalizeForm replace them,
 * then calls fill() for the rows. Each row carries its entry number, which restoreSelected() reads
 * back and passes to LibraryHistory once m_mayReplace agrees. A successful restore ends the dialog
 * with Accepted, which showLibraryHistory() reports as true; the Close button rejects it.
 */
#include "ui/historydialog.h"

#include "archive/librarycodepage.h"
#include "editor/historydescription.h"
#include "settings/error.h"
#include "settings/language.h"
#include "ui/dialogs.h"
#include "ui/localizeform.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace ivr {

HistoryDialog::HistoryDialog(const Installation& installation, std::function<bool()> mayReplace,
                             QWidget* parent)
    : QDialog(parent), m_installation(installation), m_mayReplace(std::move(mayReplace))
{
    // LocalizeForm takes this name as the language file section, so it must be set before that
    // call and match the section in text().
    setObjectName(u"frmHistory"_s);
    setWindowTitle(u"1000"_s);
    auto* layout = new QVBoxLayout(this);

    m_lvwHistory = new QTreeWidget(this);
    m_lvwHistory->setObjectName(u"lvwHistory"_s);
    m_lvwHistory->setRootIsDecorated(false);
    m_lvwHistory->setWordWrap(true);
    // LocalizeForm handles labels, buttons, group boxes and actions but not tree headers, so these
    // texts are looked up directly.
    m_lvwHistory->setHeaderLabels({text(u"1001"), text(u"1002"), text(u"1003"), text(u"1004")});
    layout->addWidget(m_lvwHistory, 1);

    m_lbEmpty = new QLabel(u"1008"_s, this);
    m_lbEmpty->setObjectName(u"lbEmpty"_s);
    m_lbEmpty->setWordWrap(true);
    layout->addWidget(m_lbEmpty);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cmdRestore = new QPushButton(u"1005"_s, this);
    m_cmdRestore->setObjectName(u"cmdRestore"_s);
    buttons->addWidget(m_cmdRestore);
    m_cmdClose = new QPushButton(u"1006"_s, this);
    m_cmdClose->setObjectName(u"cmdClose"_s);
    buttons->addWidget(m_cmdClose);
    layout->addLayout(buttons);

    connect(m_cmdRestore, &QPushButton::clicked, this, &HistoryDialog::restoreSelected);
    connect(m_cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_lvwHistory, &QTreeWidget::itemSelectionChanged, this,
            [this] { m_cmdRestore->setEnabled(m_lvwHistory->currentItem() != nullptr); });

    // Needs the captioned controls in place, since it walks the children that exist at this
    // moment.
    LocalizeForm(m_installation, this);
    fill();
    resize(900, 480);
}

QString HistoryDialog::text(const char16_t* key) const
{
    return LoadText(m_installation, u"frmHistory", QStringView(key));
}

void HistoryDialog::fill()
{
    m_lvwHistory->clear();
    const LibraryHistory history(m_installation.librarySettingsPath());
    const QList<HistoryLine> lines = describeHistory(
        m_installation, history, libraryCodePage(m_installation, m_installation.currentLibrary));
    // Walks backwards so that the last line lands in row 0: three lines are added as 2, 1, 0. An
    // empty list starts at -1 and adds no row.
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        const HistoryLine& line = lines.at(i);
        auto* item = new QTreeWidgetItem(
            m_lvwHistory, {QString::number(line.entry.number),
                           shortDateTimeText(m_installation.languageIndex, line.entry.time.toLocalTime()),
                           line.reason, line.changes.join(u'\n')});
        item->setData(0, Qt::UserRole, line.entry.number);
    }
    m_lvwHistory->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_lvwHistory->header()->setStretchLastSection(true);
    m_lbEmpty->setVisible(lines.isEmpty());
    // An empty list leaves the button off, as there is no row to select.
    m_cmdRestore->setEnabled(false);
    if (QTreeWidgetItem* newest = m_lvwHistory->topLevelItem(0))
        m_lvwHistory->setCurrentItem(newest);
}

void HistoryDialog::restoreSelected()
{
    const QTreeWidgetItem* item = m_lvwHistory->currentItem();
    if (!item)
        return;
    const int number = item->data(0, Qt::UserRole).toInt();
    // An empty m_mayReplace counts as consent; a refusal leaves the dialog open.
    if (m_mayReplace && !m_mayReplace())
        return;
    try {
        LibraryHistory(m_installation.librarySettingsPath())
            .restore(number, libraryCodePage(m_installation, m_installation.currentLibrary));
    } catch (const Error& error) {
        Dialogs::current().message(this, error.description(), windowTitle(),
                                   Dialogs::Icon::Critical);
        // Reads the history again so that the list matches what is stored after the failure; the
        // dialog stays open for another try.
        fill();
        return;
    }
    Dialogs::current().message(this, text(u"1007").arg(number), windowTitle(),
                               Dialogs::Icon::Information);
    accept();
}

bool showLibraryHistory(QWidget* parent, const Installation& installation,
                        std::function<bool()> mayReplace)
{
    HistoryDialog dialog(installation, std::move(mayReplace), parent);
    return Dialogs::current().exec(&dialog) == QDialog::Accepted;
}

} // namespace ivr
