#pragma once

#include "editor/callflowlayout.h"
#include "editor/menutree.h"
#include "editor/segmentconfig.h"
#include "settings/installation.h"
#include "voiceset/menuplan.h"
#include "voiceset/planreport.h"
#include "voiceset/voicesetcompare.h"

#include <QDialog>
#include <functional>
#include <optional>

class QLabel;
class QListWidget;
class QPushButton;
class QTableWidget;
class QTabWidget;

namespace ivr {

// frmPreview: every file Make would write, in Make's order, with what it is, its content and
// what the exchange will do; rows that would stop Make are marked and explained. Make is offered
// only when nothing is marked: the window then closes with Accepted and the editor runs its own
// Make, so that the preview never writes anything itself. A menu-tree library also shows its
// call flow, which can be exported as SVG or PNG.
//
// Controls: lbOutputFolder, lstProblems (what stops Make, then the warnings about meaning in
// their own colour, which never stop it; a click shows its row), tbsPreview
// (tabs: the table tblFiles, the call flow picCallFlow), lbStatus, cmdExport, cmdMake, cmdClose.
class PreviewWindow : public QDialog
{
    Q_OBJECT
public:
    PreviewWindow(const Installation& installation, PlanReport report,
                  std::optional<CallFlowLayout> callFlow, QWidget* parent = nullptr);

    const PlanReport& report() const { return m_report; }
    // What Make of this plan would change in a folder; shows cmdCompare when set.
    using FolderComparison = std::function<QList<VoiceSetDifference>(const QString& folder)>;
    void setFolderComparison(FolderComparison compare);
    // Writes the call flow to path: SVG text for a name ending in .svg, else a PNG picture.
    // Throws Error when there is no call flow or the file cannot be written.
    void exportCallFlow(const QString& path) const;

    static constexpr int columnCount = 6;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildControls();
    void fillTable();
    void fitColumns();
    void fillProblems();
    void showStatus();
    void chooseExportFile();
    void compareWithChosenFolder();
    QString text(int key) const;

    const Installation& m_installation;
    PlanReport m_report;
    QList<int> m_naturalWidths; // each column as wide as its widest text
    std::optional<CallFlowLayout> m_callFlow;

    QTabWidget* m_tbsPreview = nullptr;
    QTableWidget* m_tblFiles = nullptr;
    QLabel* m_lbOutputFolder = nullptr;
    QListWidget* m_lstProblems = nullptr;
    QLabel* m_lbStatus = nullptr;
    QPushButton* m_cmdExport = nullptr;
    QPushButton* m_cmdMake = nullptr;
    QPushButton* m_cmdClose = nullptr;
    QPushButton* m_cmdCompare = nullptr;
    FolderComparison m_compare;
};

// Show the preview of what the editor's Make would write now; true when the user chose Make.
bool previewMenuMake(QWidget* parent, const Settings& settings, const MenuTree& tree,
                     const MenuMakeInputs& inputs);
bool previewSegmentMake(QWidget* parent, const Settings& settings, const SegmentConfig& config);

} // namespace ivr
