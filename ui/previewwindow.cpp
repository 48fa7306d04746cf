/*
 * Shows what a Make would write as a table with its problems and warnings, and closes with
 * Accepted when the user goes ahead. The two functions at the end build a plan, describe it as a
 * report, run the window and return the user's choice. The constructor works from one fixed
 * report: buildControls() has to run first, because fillTable(), fillProblems() and showStatus()
 * fill the widgets it creates. The call flow is optional and decides whether its tab exists and
 * whether export is enabled. Comparison with a folder is a function handed in after construction,
 * so the window itself needs neither the settings nor the plan.
 */
#include "ui/previewwindow.h"

#include "catalogue/catalogue.h"
#include "editor/callflow.h"
#include "editor/callflowsvg.h"
#include "settings/error.h"
#include "settings/language.h"
#include "ui/callflowpainter.h"
#include "ui/dialogs.h"
#include "ui/differencelines.h"
#include "ui/lastfolders.h"
#include "ui/mnemonics.h"
#include "voiceset/segmentplan.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <numeric>

using namespace Qt::Literals::StringLiterals;

namespace ivr {

namespace {

// showStatus() repeats the two text colours as #a41e1e and #7a4b00 in its style strings, so a
// change here has to be made there too.
const QColor problemBackground(0xfd, 0xe2, 0xe1);
const QColor problemText(0xa4, 0x1e, 0x1e);
const QColor warningBackground(0xff, 0xf1, 0xc2);
const QColor warningText(0x7a, 0x4b, 0x00);

// Makes a read-only table item. Without a tooltip of its own it shows its full text there, because
// fitColumns() may make the column too narrow for it.
QTableWidgetItem* cell(const QString& text, const QString& toolTip = QString())
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    item->setToolTip(toolTip.isEmpty() ? text : toolTip);
    return item;
}

// QSaveFile writes to a temporary file and replaces the target only in commit(). If opening,
// writing or committing fails, a file already at path keeps its old content and the caller gets an
// Error with the path and the system's reason.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw Error(u"\"%1\": %2"_s.arg(path, file.errorString()));
}

} // namespace

// The installation is kept by reference and read each time a text is loaded, so it must outlive
// the window. The report and the call flow are taken over by value.
PreviewWindow::PreviewWindow(const Installation& installation, PlanReport report,
                             std::optional<CallFlowLayout> callFlow, QWidget* parent)
    : QDialog(parent), m_installation(installation), m_report(std::move(report)),
      m_callFlow(std::move(callFlow))
{
    setObjectName(u"frmPreview"_s);
    setWindowTitle(text(1000));
    buildControls();
    fillTable();
    fillProblems();
    showStatus();
    // Runs after buildControls(), since the buttons and their captions have to exist before
    // mnemonics can be assigned to them.
    assignButtonMnemonics(this);
    resize(1180, 640);
}

QString PreviewWindow::text(int key) const
{
    return LoadText(m_installation, u"frmPreview", QString::number(key));
}

void PreviewWindow::buildControls()
{
    auto* layout = new QVBoxLayout(this);
    m_lbOutputFolder = new QLabel(this);
    m_lbOutputFolder->setObjectName(u"lbOutputFolder"_s);
    m_lbOutputFolder->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_lbOutputFolder->setWordWrap(true);
    layout->addWidget(m_lbOutputFolder);
    m_lstProblems = new QListWidget(this);
    m_lstProblems->setObjectName(u"lstProblems"_s);
    m_lstProblems->setWordWrap(true);
    layout->addWidget(m_lstProblems);

    m_tbsPreview = new QTabWidget(this);
    m_tbsPreview->setObjectName(u"tbsPreview"_s);
    // Three places must agree on the columns: columnCount, the heading list below and the item
    // list in fillTable(), which is indexed up to columnCount.
    m_tblFiles = new QTableWidget(0, columnCount, m_tbsPreview);
    m_tblFiles->setObjectName(u"tblFiles"_s);
    m_tblFiles->setHorizontalHeaderLabels(
        {text(1001), text(1002), text(1003), text(1004), text(1005), text(1006)});
    m_tblFiles->verticalHeader()->setVisible(false);
    m_tblFiles->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tblFiles->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tblFiles->setWordWrap(false);
    m_tblFiles->setAlternatingRowColors(true);
    m_tbsPreview->addTab(m_tblFiles, text(1048));
    // Without a call flow there is just the table tab. The scroll area takes ownership of the
    // view.
    if (m_callFlow) {
        auto* scroll = new QScrollArea(m_tbsPreview);
        scroll->setObjectName(u"picCallFlow"_s);
        scroll->setWidget(new CallFlowView(*m_callFlow, scroll));
        scroll->setBackgroundRole(QPalette::Base);
        m_tbsPreview->addTab(scroll, text(1049));
    }
    layout->addWidget(m_tbsPreview, 1);

    auto* buttons = new QHBoxLayout;
    m_lbStatus = new QLabel(this);
    m_lbStatus->setObjectName(u"lbStatus"_s);
    m_lbStatus->setWordWrap(true);
    buttons->addWidget(m_lbStatus, 1);
    m_cmdExport = new QPushButton(text(1008), this);
    m_cmdExport->setObjectName(u"cmdExport"_s);
    // The button stays disabled without a call flow, so the Error that exportCallFlow() throws in
    // that case concerns direct callers of that method.
    m_cmdExport->setEnabled(m_callFlow.has_value());
    m_cmdMake = new QPushButton(text(1007), this);
    m_cmdMake->setObjectName(u"cmdMake"_s);
    m_cmdClose = new QPushButton(text(1009), this);
    m_cmdClose->setObjectName(u"cmdClose"_s);
    m_cmdCompare = new QPushButton(text(1060), this);
    m_cmdCompare->setObjectName(u"cmdCompare"_s);
    // Hidden until setFolderComparison() supplies a function; compareWithChosenFolder() calls that
    // function without testing it.
    m_cmdCompare->hide();
    buttons->addWidget(m_cmdCompare);
    buttons->addWidget(m_cmdExport);
    buttons->addWidget(m_cmdMake);
    buttons->addWidget(m_cmdClose);
    layout->addLayout(buttons);

    connect(m_cmdExport, &QPushButton::clicked, this, &PreviewWindow::chooseExportFile);
    // The same test as in showStatus(), which enables the button, is made again here, so a report
    // with problems cannot close the window as Accepted.
    connect(m_cmdMake, &QPushButton::clicked, this, [this] {
        if (!m_report.hasProblems())
            accept();
    });
    connect(m_cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_cmdCompare, &QPushButton::clicked, this, &PreviewWindow::compareWithChosenFolder);
}

// An empty function hides the button again, which keeps compareWithChosenFolder() from calling
// nothing.
void PreviewWindow::setFolderComparison(FolderComparison compare)
{
    m_compare = std::move(compare);
    m_cmdCompare->setVisible(bool(m_compare));
}

// Runs the comparison on a folder the user picks, starting from the output folder of the report.
// An empty path ends it without a message. An Error, no differences and a list of differences each
// end in one message box titled with the button's caption.
void PreviewWindow::compareWithChosenFolder()
{
    const QString folder = Dialogs::current().pickFolder(this, m_report.outputFolder);
    if (folder.isEmpty())
        return;
    QList<VoiceSetDifference> differences;
    try {
        differences = m_compare(folder);
    } catch (const Error& error) {
        Dialogs::current().message(this, error.description(), m_cmdCompare->text(),
                                   Dialogs::Icon::Critical);
        return;
    }
    if (differences.isEmpty()) {
        Dialogs::current().message(this, text(1061), m_cmdCompare->text(),
                                   Dialogs::Icon::Information);
        return;
    }
    // The first line names the folder compared; the lines made from the differences follow it.
    const QStringList lines =
        QStringList{text(1062) + u' ' + QDir::toNativeSeparators(folder)} +
        differenceLines({text(1063), text(1064), text(1065), text(1066), text(1067)}, differences);
    Dialogs::current().message(this, lines.join(u'\n'), m_cmdCompare->text(),
                               Dialogs::Icon::Information);
}

// Fills one table row for each report row, at the same index. fillProblems() relies on that when
// it stores row numbers for its clicks, so the table must not be sorted or filtered without
// changing both.
void PreviewWindow::fillTable()
{
    m_tblFiles->setRowCount(int(m_report.rows.size()));
    for (int i = 0; i < m_report.rows.size(); ++i) {
        const PlanReportRow& row = m_report.rows.at(i);
        // The last column has room for one text, and a problem takes precedence over a warning, as
        // it does for the colours below.
        const QString problem = row.problem.isEmpty() ? row.warning : row.problem;
        // The content cell shows just the content; its tooltip adds the source path on a second
        // line when there is one.
        const QList<QTableWidgetItem*> items{cell(row.fileName), cell(row.kind),
                                             cell(row.subject),
                                             cell(row.content, row.sourcePath.isEmpty()
                                                                   ? row.content
                                                                   : row.content + u'\n' +
                                                                         row.sourcePath),
                                             cell(row.meaning),  cell(problem)};
        for (int column = 0; column < columnCount; ++column) {
            if (!row.problem.isEmpty()) {
                items[column]->setBackground(problemBackground);
                items[column]->setForeground(problemText);
            } else if (!row.warning.isEmpty()) {
                items[column]->setBackground(warningBackground);
                items[column]->setForeground(warningText);
            }
            // The table takes ownership of the item.
            m_tblFiles->setItem(i, column, items[column]);
        }
    }
    // The file names get their fixed-width font before the columns are measured; set afterwards,
    // the first column would have the width of the other font.
    QFont mono = m_tblFiles->font();
    mono.setFamilies({u"DejaVu Sans Mono"_s, u"monospace"_s});
    for (int i = 0; i < m_tblFiles->rowCount(); ++i)
        m_tblFiles->item(i, 0)->setFont(mono);
    m_tblFiles->resizeColumnsToContents();
    // Measured before the last section is set to stretch, since a stretched column reports the
    // space it was given and not the width of its text. The widths are appended, so this method is
    // meant to run once.
    for (int column = 0; column < columnCount; ++column)
        m_naturalWidths << m_tblFiles->columnWidth(column);
    m_tblFiles->horizontalHeader()->setStretchLastSection(true);
    fitColumns();
}

// Every column within the window: the widest texts give way first, down to what their heading
// needs; long texts stay readable in their tooltips and in the problem list above the table.
void PreviewWindow::fitColumns()
{
    // A resize can arrive before fillTable() has recorded the natural widths; there is nothing to
    // fit then.
    if (m_naturalWidths.size() != columnCount)
        return;
    // Starts from the natural widths each time and not from the current ones, so columns grow back
    // when the window is made wider.
    QList<int> widths = m_naturalWidths;
    const QHeaderView* header = m_tblFiles->horizontalHeader();
    QList<int> least;
    // The least width is the heading plus 24 pixels, but at least 80, and never more than the
    // natural width. A heading of 100 pixels gives 124; a column whose natural width is 90 under
    // that heading stays at 90.
    for (int column = 0; column < columnCount; ++column)
        least << std::min(widths[column],
                          std::max(80, header->fontMetrics().horizontalAdvance(
                                           m_tblFiles->horizontalHeaderItem(column)->text()) +
                                           24));
    // The pixels by which the natural widths exceed the visible area. Zero or less skips the loop
    // and leaves the columns at their natural widths.
    int excess = std::accumulate(widths.cbegin(), widths.cend(), 0) -
                 m_tblFiles->viewport()->width();
    // Each round narrows the widest column that is still above its least width, down to the next
    // narrower one. With columns 2 to 5 at 200, 600, 400 and 150, least widths of 90 and an excess
    // of 150, column 3 drops to 450 and the loop ends. With an excess of 300 it first drops by 200
    // to 400, and the next round removes the other 100. On a tie the leftmost column gives way.
    while (excess > 0) {
        int widest = -1;
        // Starts at 2: the first two columns, file name and kind, keep their natural widths.
        for (int column = 2; column < columnCount; ++column) {
            if (widths[column] > least[column] && (widest < 0 || widths[column] > widths[widest]))
                widest = column;
        }
        // The columns that may shrink are at their least widths, so the rest of the excess is left
        // to the table's horizontal scrolling.
        if (widest < 0)
            break;
        int next = least[widest];
        for (int column = 2; column < columnCount; ++column) {
            if (column != widest && widths[column] < widths[widest])
                next = std::max(next, widths[column]);
        }
        // The cut is at least 1, so excess falls in each round and the loop ends; it is at most
        // excess, so no column loses more than needed.
        const int cut = std::min(excess, std::max(1, widths[widest] - next));
        widths[widest] -= cut;
        excess -= cut;
    }
    // The last column is left out because its section stretches over whatever width remains.
    for (int column = 0; column + 1 < columnCount; ++column)
        m_tblFiles->setColumnWidth(column, widths[column]);
}

void PreviewWindow::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    fitColumns();
}

// Lists the problems of the set as a whole, then those of single rows, then the warnings. A
// problem with the output folder is not listed here; showStatus() puts it into the label above.
void PreviewWindow::fillProblems()
{
    // These entries carry no row number, so a click on one does nothing. The list owns the items
    // created with it as parent.
    for (const QString& problem : m_report.setProblems)
        new QListWidgetItem(problem, m_lstProblems);
    for (int i = 0; i < m_report.rows.size(); ++i) {
        const PlanReportRow& row = m_report.rows.at(i);
        if (row.problem.isEmpty())
            continue;
        auto* item = new QListWidgetItem(row.problem, m_lstProblems);
        item->setForeground(problemText);
        // The index into the report's rows, which is also the table row that a click selects.
        item->setData(Qt::UserRole, i);
    }
    for (const PlanWarning& warning : m_report.warnings) {
        auto* item = new QListWidgetItem(warning.line(), m_lstProblems);
        item->setForeground(warningText);
        item->setBackground(warningBackground);
        // A negative row marks a warning that belongs to no single row; it gets no data and a
        // click on it is ignored.
        if (warning.row >= 0)
            item->setData(Qt::UserRole, warning.row);
    }
    connect(m_lstProblems, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        const QVariant row = item->data(Qt::UserRole);
        if (!row.isValid())
            return;
        // The call flow tab may be in front, so the table is brought forward before the row is
        // selected.
        m_tbsPreview->setCurrentWidget(m_tblFiles);
        m_tblFiles->selectRow(row.toInt());
        m_tblFiles->scrollToItem(m_tblFiles->item(row.toInt(), 0));
    });
    m_lstProblems->setVisible(m_lstProblems->count() > 0);
    // Room for at most five entries, measured by the height of the first; longer lists scroll.
    // Three entries of 20 pixels with a frame of 1 give 3 * 20 + 2 + 2 = 64. An empty list is
    // hidden, and has no first row to measure.
    if (m_lstProblems->count() > 0) {
        const int rows = qMin(m_lstProblems->count(), 5);
        m_lstProblems->setFixedHeight(rows * m_lstProblems->sizeHintForRow(0) +
                                      2 * m_lstProblems->frameWidth() + 2);
    }
}

void PreviewWindow::showStatus()
{
    QString folder = text(1030) + u' ' + m_report.outputFolder;
    // Only a folder with a problem is shown as rich text. Path and problem are escaped because
    // either may contain characters such as & or <. Both go into one arg() call, so a "%2" within
    // the path is not taken for a place to fill.
    if (!m_report.outputFolderProblem.isEmpty()) {
        folder = u"<span style=\"color:#a41e1e\"><b>%1</b><br>%2</span>"_s.arg(
            folder.toHtmlEscaped(), m_report.outputFolderProblem.toHtmlEscaped());
        m_lbOutputFolder->setTextFormat(Qt::RichText);
    }
    m_lbOutputFolder->setText(folder);

    // Counts rows with a problem, the folder's problem as one, and the problems of the set: two
    // bad rows, a bad folder and one set problem give 4. Warnings have their own count and do not
    // enter this one.
    const auto problemCount =
        std::count_if(m_report.rows.cbegin(), m_report.rows.cend(),
                      [](const PlanReportRow& row) { return !row.problem.isEmpty(); }) +
        (m_report.outputFolderProblem.isEmpty() ? 0 : 1) + m_report.setProblems.size();
    const bool canMake = !m_report.hasProblems();
    const bool warned = !m_report.warnings.isEmpty();
    // The closing words and the colour follow the same order: problems come before warnings, and
    // warnings before the plain text, so a report with both reads as one that cannot be made.
    m_lbStatus->setText(text(1040) + u' ' + QString::number(m_report.rows.size()) + u"   "_s +
                        text(1047) + u' ' + QString::number(problemCount) + u"   "_s + text(1050) +
                        u' ' + QString::number(m_report.warnings.size()) + u"   "_s +
                        text(!canMake ? 1032
                             : warned ? 1053
                                      : 1031));
    m_lbStatus->setStyleSheet(!canMake ? u"color:#a41e1e; font-weight:bold"_s
                              : warned ? u"color:#7a4b00; font-weight:bold"_s
                                       : QString());
    m_cmdMake->setEnabled(canMake);
}

void PreviewWindow::exportCallFlow(const QString& path) const
{
    if (!m_callFlow)
        throw Error(text(1043));
    // Only the last suffix counts, in any case: "flow.SVG" becomes SVG, while any other name, or
    // one without a suffix, gets PNG data.
    if (QFileInfo(path).suffix().compare(u"svg"_s, Qt::CaseInsensitive) == 0) {
        writeFile(path, callFlowSvg(*m_callFlow));
        return;
    }
    // The image is written straight into the save file. The format is named because a device gives
    // save() no file name to infer it from. The conditions run in order, so commit() is reached
    // only after the whole picture has been written, and an earlier file survives a failure.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !callFlowImage(*m_callFlow, 2).save(&file, "PNG") ||
        !file.commit())
        throw Error(u"\"%1\": %2"_s.arg(path, file.errorString()));
}

// Asks for a file name, proposing one made from the current library, and reports success or
// failure in a message box. Cancelling leaves the remembered folder as it was.
void PreviewWindow::chooseExportFile()
{
    QFileDialog picker(this);
    picker.setObjectName(u"cdgExport"_s);
    picker.setAcceptMode(QFileDialog::AcceptSave);
    picker.setNameFilters({text(1045), text(1046)});
    picker.setDefaultSuffix(u"svg"_s);
    picker.setDirectory(lastFolder(PickerKind::CallFlow));
    picker.selectFile(m_installation.currentLibrary + u"-callflow.svg"_s);
    if (Dialogs::current().exec(&picker) != QDialog::Accepted || picker.selectedFiles().isEmpty())
        return;
    QString path = picker.selectedFiles().first();
    // Remembered before writing, so the next dialog starts in this folder even if the export
    // fails.
    rememberFolderOf(PickerKind::CallFlow, path);
    const bool pngChosen = picker.selectedNameFilter() == text(1046);
    if (QFileInfo(path).suffix().isEmpty())
        path += pngChosen ? u".png"_s : u".svg"_s;
    try {
        exportCallFlow(path);
        Dialogs::current().message(this, text(1090).arg(QDir::toNativeSeparators(path)),
                                   windowTitle(), Dialogs::Icon::Information);
    } catch (const Error& error) {
        Dialogs::current().message(this, text(1044) + u'\n' + error.description(), windowTitle(),
                                   Dialogs::Icon::Critical);
    }
}

// Plans, shows and returns the choice; writing is left to the caller after true. An Error raised
// while the plan, the call flow or the report is made passes on to the caller, since nothing here
// catches it.
bool previewMenuMake(QWidget* parent, const Settings& settings, const MenuTree& tree,
                     const MenuMakeInputs& inputs)
{
    const Installation& installation = settings.installation();
    const VoiceSetPlan plan = BuildMenuPlan(settings, inputs);
    const CallFlowLayout callFlow = layoutCallFlow(
        buildCallFlow(settings, tree), callFlowTexts(installation, installation.currentLibrary));
    PreviewWindow preview(installation, describeMenuPlan(settings, tree, inputs.shown, plan),
                          callFlow, parent);
    // The comparison holds its own copy of the plan but refers to the caller's settings. That
    // holds because the window runs and is destroyed within this call.
    preview.setFolderComparison([&settings, plan](const QString& folder) {
        return comparePlanWithFolder(settings, Ordinary, plan, folder);
    });
    return Dialogs::current().exec(&preview) == QDialog::Accepted;
}

// Works like previewMenuMake() for a segment configuration. It passes no call flow, so the window
// has no second tab and its export button stays disabled.
bool previewSegmentMake(QWidget* parent, const Settings& settings, const SegmentConfig& config)
{
    const VoiceSetPlan plan = SegmentPlan(settings.installation(), config);
    PreviewWindow preview(settings.installation(), describeSegmentPlan(settings, config, plan),
                          std::nullopt, parent);
    preview.setFolderComparison([&settings, plan](const QString& folder) {
        return comparePlanWithFolder(settings, MultiSegment, plan, folder);
    });
    return Dialogs::current().exec(&preview) == QDialog::Accepted;
}

} // namespace ivr
