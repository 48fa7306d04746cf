#pragma once

#include "editor/operationlists.h"
#include "settings/settings.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <array>

namespace ivr {

// What one drop-down list of the node pane holds: its captions, the selected position (-1 for
// none), whether it is shown, and what it says while nothing is selected (nothing stored, or a
// stored choice the list does not hold).
struct OperationListState
{
    QStringList captions;
    int current = -1;
    bool visible = true;
    QString placeholder;
};

// The operation controls of the node pane without their widgets: the key-operation trio
// cbOper(0..2), the no-dial trio cbNoDialOper(0..2), the no-dial switch chkNoDialDeal, the tips,
// and what selecting a tree node loads into them. Every choice is stored at once under the node
// being edited, and only when it differs from what was last stored for that node.
//
// A selection change, by the user (select()) or by the model itself, runs the member's handler,
// which may fill and select the next member; the window mirrors the lists from the signals,
// which arrive while a cascade is still running.
//
// Loading a node only looks: it writes nothing. A list whose choice is not stored, or whose
// stored choice it does not hold, shows no selection and says so; the stored value stays until
// the user picks. Only a pick (or a tick) stores, together with the defaults it brings along.
class KeyOperations : public QObject
{
    Q_OBJECT
public:
    enum class Trio
    {
        Key,
        NoDial
    };
    Q_ENUM(Trio)

    explicit KeyOperations(const Settings& settings, QObject* parent = nullptr);

    void setExtensionLimits(qint16 extMaxNum, qint16 groupMaxNum);
    SeriesLimits extensionLimits() const { return m_limits; }

    // Fills the first no-dial list from [ListView] codeNoDial; once, when the editor opens.
    void FillNoDialCodes();
    // Fill the first key-operation list from [ListView] "code" + root id, or for a node under a
    // class-2 or class-3 root from [Oper] node key + "_S"; false when the list stays empty.
    bool FillKeyOperationCodes(const QString& rootId);
    bool FillSectionOperationCodes(const QString& nodeKey);

    // Makes nodeKey the node being edited and loads tips, no-dial switch and key operations,
    // without writing anything. Returns false for the root of a class-1 or class-2 root, whose pane is disabled and keeps
    // what it showed.
    bool selectNode(const QString& nodeKey, int rootClass, bool isRoot);

    // The selection of a member changes to position (as the user picks it in the list).
    // Picking the position already selected changes nothing.
    void select(Trio trio, int member, int position);
    // The user ticks or unticks chkNoDialDeal.
    void setNoDialTicked(bool ticked);

    const OperationListState& list(Trio trio, int member) const;
    // The code behind each option of a first list.
    const QStringList& codes(Trio trio) const;
    QString tag(Trio trio) const { return trioOf(trio).tag; }
    // As last stored: the first choice (code, or position under class 2 and 3), then the
    // positions of the second and third choices.
    const std::array<QString, 3>& cache(Trio trio) const { return trioOf(trio).cache; }

    QString nodeKey() const { return m_nodeKey; }
    int rootClass() const { return m_rootClass; }
    bool isBasePageEnabled() const { return m_basePageEnabled; }
    bool isOperFrameVisible() const { return m_operFrameVisible; }
    bool isNoDialCheckVisible() const { return m_noDialCheckVisible; }
    bool isNoDialTicked() const { return m_noDialTicked; }
    bool isTabStripEnabled() const { return m_tabStripEnabled; }
    QString tips() const { return m_tips; }

signals:
    // The captions, selection or visibility of one list changed.
    void listChanged(ivr::KeyOperations::Trio trio, int member);
    // The switch, tab strip, frames or tips changed.
    void paneChanged();
    // The no-dial page was loaded for the node; prompt is its stored no-dial prompt name.
    void noDialPageLoaded(const QString& prompt);

private:
    struct TrioState
    {
        std::array<OperationListState, 3> lists;
        QStringList codes;
        QString tag;
        std::array<QString, 3> cache;
    };

    TrioState& trioOf(Trio trio) { return trio == Trio::Key ? m_key : m_noDial; }
    const TrioState& trioOf(Trio trio) const { return trio == Trio::Key ? m_key : m_noDial; }
    bool hasSectionCodes() const { return m_rootClass == 2 || m_rootClass == 3; }

    void loadTips();
    void loadNoDialOffer();
    void loadNoDialPage();
    void loadKeyOperations();
    void selectStoredFirstChoice(Trio trio);
    void selectStoredOrDefault(Trio trio, int member, const QList<OperationOption>& options,
                               int defaultPosition);
    void showUnchosen(Trio trio, int member, const QString& placeholder);
    QString notInListText(const QList<OperationOption>& options, const QString& stored) const;
    QString text(QStringView key) const;

    void runHandler(Trio trio, int member);
    void onFirstChoice(Trio trio);
    void onSecondChoice(Trio trio);
    void onThirdChoice(Trio trio);
    void updateNoDialCheck();

    void changeTick(bool ticked);
    void onNoDialClick();
    bool storedNoDialSwitch() const;

    void clearList(Trio trio, int member);
    void fillList(Trio trio, int member, const QList<OperationOption>& options);
    void hideDependentLists(Trio trio, int fromMember);
    void storeChoice(Trio trio, int member, const QString& value);
    void emptyStoredChoice(Trio trio, int member);
    QString storedChoice(Trio trio, int member) const;
    QString operValue(const QString& key) const;
    QString captionOfCode(const QString& code) const;
    int defaultSecondPosition(Trio trio, int optionCount) const;

    const Settings& m_settings;
    SeriesLimits m_limits;
    TrioState m_key;
    TrioState m_noDial;
    QString m_nodeKey;
    int m_rootClass = 0;
    bool m_noDialOffered = false;
    bool m_basePageEnabled = true;
    bool m_operFrameVisible = false;
    bool m_noDialCheckVisible = false;
    bool m_noDialTicked = false;
    bool m_tabStripEnabled = false;
    QString m_tips;
    // While a node loads, what is shown comes from the file and nothing goes back to it.
    bool m_loading = false;
};

} // namespace ivr
