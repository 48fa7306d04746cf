// The other-parameters page picOptherPara of the menu-tree editor: ten rows of eight extension
// boxes over the tree, for the one model that has them.
#include "editor/otherparameters.h"
#include "settings/language.h"
#include "ui/dialogs.h"
#include "ui/frmmain.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace ivr {

namespace {

constexpr int BoxesPerRow = 8;
constexpr int DayRowCount = 4;

// Row 0..9 of the page: chkextGroup1, chkextGroup2, chkringExt1..8.
QString rowBoxPrefix(int row)
{
    return row < 2 ? u"chkextGroup%1"_s.arg(row + 1) : u"chkringExt%1"_s.arg(row - 1);
}

} // namespace

bool FrmMain::offersOtherParameters() const
{
    return m_modelIndex == 2;
}

// The frame and its buttons exist from the start, so that the buttons are localised and get
// their mnemonics with the rest of the window; the rows come at the first opening.
QFrame* FrmMain::buildOtherParametersPage()
{
    auto* page = new QFrame(this);
    page->setObjectName(u"picOptherPara"_s);
    page->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(page);
    layout->addStretch(1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cmdOtherParaOk = new QPushButton(u"4255"_s, page);
    m_cmdOtherParaOk->setObjectName(u"cmdOtherParaOk"_s);
    connect(m_cmdOtherParaOk, &QPushButton::clicked, this, &FrmMain::storeOtherParametersPage);
    buttons->addWidget(m_cmdOtherParaOk);
    auto* back = new QPushButton(u"4256"_s, page);
    back->setObjectName(u"cmdReturn"_s);
    connect(back, &QPushButton::clicked, this, [this] {
        m_picOptherPara->hide();
        m_tvwMainMenu->show();
        updateUnsavedChanges();
    });
    buttons->addWidget(back);
    layout->addLayout(buttons);

    page->setVisible(false);
    return page;
}

// Eighty boxes that most libraries never show: they are built when the page first opens, not
// each time the editor does.
void FrmMain::buildOtherParametersRows()
{
    auto* layout = static_cast<QVBoxLayout*>(m_picOptherPara->layout());
    auto* groups = new QGroupBox(text(u"4201"), m_picOptherPara);
    groups->setObjectName(u"fraOtherPara_extGroup"_s);
    auto* groupsLayout = new QVBoxLayout(groups);
    for (int row = 0; row < 2; ++row)
        groupsLayout->addWidget(buildCheckRow(row, QString::number(4203 + row), groups));
    layout->insertWidget(0, groups);

    auto* rings = new QGroupBox(text(u"4202"), m_picOptherPara);
    rings->setObjectName(u"fraOtherPara_ringExt"_s);
    auto* ringsLayout = new QGridLayout(rings);
    // Night rows take the places of the day rows of the same outside line.
    for (int frame = 0; frame < 2 * DayRowCount; ++frame) {
        QGroupBox* rowFrame =
            buildCheckRow(frame + 2, QString::number(4250 + frame % DayRowCount), rings);
        ringsLayout->addWidget(rowFrame, frame % DayRowCount, 0);
        m_ringFrames << rowFrame;
    }
    auto* dayNight = new QHBoxLayout;
    for (int index = 0; index < 2; ++index) {
        auto* option = new QRadioButton(text(QString::number(4257 + index)), rings);
        option->setObjectName(u"optdayNight_%1"_s.arg(index));
        connect(option, &QRadioButton::toggled, this, [this, index](bool on) {
            if (on)
                showDayNightRows(index);
        });
        dayNight->addWidget(option);
        m_optDayNight << option;
    }
    dayNight->addStretch(1);
    ringsLayout->addLayout(dayNight, DayRowCount, 0);
    layout->insertWidget(1, rings);

    // New controls join the end of the Tab order; the rows take the places they have on the
    // page, before its buttons.
    QWidget* previous = m_cmdOtherParaOk->previousInFocusChain();
    while (previous != m_cmdOtherParaOk && !(previous->focusPolicy() & Qt::TabFocus))
        previous = previous->previousInFocusChain();
    for (const QGroupBox* part : {groups, rings}) {
        for (QWidget* control : part->findChildren<QWidget*>()) {
            if (control->focusPolicy() & Qt::TabFocus) {
                setTabOrder(previous, control);
                previous = control;
            }
        }
    }
}

QGroupBox* FrmMain::buildCheckRow(int row, const QString& captionKey, QWidget* parent)
{
    auto* frame = new QGroupBox(text(captionKey), parent);
    frame->setObjectName(row < 2 ? u"fraOtherPara_extGroup_n_%1"_s.arg(row)
                                 : u"fraOtherPara_ringExt_n_%1"_s.arg(row - 2));
    auto* layout = new QHBoxLayout(frame);
    QList<QCheckBox*> boxes;
    for (int position = 0; position < BoxesPerRow; ++position) {
        // The boxes stand for the extensions 1 to 8 of the model that has this page.
        auto* box = new QCheckBox(QString::number(position + 1), frame);
        box->setObjectName(u"%1_%2"_s.arg(rowBoxPrefix(row)).arg(position));
        connect(box, &QCheckBox::toggled, this, [this] { updateUnsavedChanges(); });
        layout->addWidget(box);
        boxes << box;
    }
    layout->addStretch(1);
    auto* setAll = new QCheckBox(text(u"4254"), frame);
    setAll->setObjectName(u"chkextGroup%1_edit"_s.arg(row + 1));
    connect(setAll, &QCheckBox::clicked, this, [this, row](bool ticked) { setRow(row, ticked); });
    layout->addWidget(setAll);
    m_rowBoxes << boxes;
    return frame;
}

void FrmMain::openOtherParameters()
{
    if (m_rowBoxes.isEmpty())
        buildOtherParametersRows();
    // The page covers the tree; hiding the tree also keeps the keyboard away from it.
    m_tvwMainMenu->hide();
    m_picOptherPara->show();
    m_optDayNight[0]->setChecked(true);
    showDayNightRows(0);
    showOtherParameters();
}

void FrmMain::showOtherParameters()
{
    const QStringList rows = LoadOtherParameters(m_settings);
    for (int row = 0; row < int(m_rowBoxes.size()) && row < int(rows.size()); ++row) {
        for (int position = 0; position < BoxesPerRow; ++position) {
            // One look at the file for the whole page, not one per box.
            const QSignalBlocker blocker(m_rowBoxes[row][position]);
            m_rowBoxes[row][position]->setChecked(rows[row][position] == u'1');
        }
    }
    updateUnsavedChanges();
}

void FrmMain::showDayNightRows(int index)
{
    for (int frame = 0; frame < int(m_ringFrames.size()); ++frame)
        m_ringFrames[frame]->setVisible((frame < DayRowCount) == (index == 0));
}

void FrmMain::setRow(int row, bool ticked)
{
    for (QCheckBox* box : std::as_const(m_rowBoxes[row])) {
        const QSignalBlocker blocker(box);
        box->setChecked(ticked);
    }
    updateUnsavedChanges();
}

QStringList FrmMain::shownOtherParameterRows() const
{
    QStringList rows;
    for (const QList<QCheckBox*>& boxes : std::as_const(m_rowBoxes)) {
        QString bits;
        for (const QCheckBox* box : boxes)
            bits += box->isChecked() ? u'1' : u'0';
        rows << bits;
    }
    return rows;
}

// Changes on the other-parameters page count while it is open; its Return button drops them.
bool FrmMain::otherParametersUnsaved() const
{
    return !m_picOptherPara->isHidden() &&
           shownOtherParameterRows() != LoadOtherParameters(m_settings);
}

// False when the file did not take every row; the page then shows what is stored.
bool FrmMain::storeOtherParametersRows()
{
    const QStringList rows = shownOtherParameterRows();
    QList<ValueRefusal> refusals;
    pushStoredEdit(StoredEditKind::OtherParameters, QString(),
                   SettingsEdit::record(m_settings,
                                        [&] { refusals = storeOtherParameters(m_settings, rows); }),
                   [this] { showStoredOtherParameters(); });
    if (refusals.isEmpty())
        return true;
    showOtherParameters();
    showRefusals(refusals);
    return false;
}

void FrmMain::storeOtherParametersPage()
{
    if (!storeOtherParametersRows())
        return;
    updateUnsavedChanges();
    Dialogs::current().message(this, text(u"2010"), caption(), Dialogs::Icon::Information);
}

} // namespace ivr
