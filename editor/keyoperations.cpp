/*
 * Loads a node's stored operation choices into two cascades of three dependent lists and stores
 * what the user picks. Selecting an option runs that list's handler, which finds the next list's
 * options in [Oper], fills it and selects the stored or default position there, which runs the
 * next handler in turn. Both cascades share the node key, the root class and m_loading; while
 * m_loading is set, the handlers show choices but store none. FillNoDialCodes() has to run before
 * a node's no-dial page is loaded, because loading a node does not fill that first list.
 */
#include "editor/keyoperations.h"

#include "settings/conversions.h"
#include "settings/language.h"
#include "settings/profilestore.h"

#include <QScopedValueRollback>
#include <exception>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace ivr {

namespace {

const QString listSection = u"ListView"_s;
const QString operSection = u"Oper"_s;
const QString fileNameSection = u"FileName"_s;
const QString noDialSection = u"NoDial"_s;
const QString tipsSection = u"Tips"_s;
const QString captionSection = u"frmMain"_s;
const QString defaultNoDialCodes = u"A,B,C,D,E,F"_s;
// A third-list entry that says the chosen second option has no third list.
const QString noThirdList = u"%"_s;

// The longest node key, root id included, that is offered the no-dial page: with one character per
// level, A12 still qualifies and A123 does not.
constexpr int noDialKeyLength = 3;

// Appended to the node key to name the stored choice of each list, so node A1 keeps its second
// choice under A1_c1. Both trios use the same names; only the section keeps them apart.
const std::array<QString, 3> choiceSuffixes{u"_c0"_s, u"_c1"_s, u"_c2"_s};

bool allowsNoDial(const QString& code)
{
    // Compared with the tag of the key trio. The tag of a node with section codes ends in "_S" and
    // so never matches.
    return code == u"N"_s || code == u"M"_s || code == u"H"_s || code == u"G"_s;
}

// Whether a stored flag or count reads as a whole number other than 0.
bool isNonZero(const QString& text)
{
    return roundHalfEven(leadingNumber(text)) != 0;
}

// A stored position as a position of a list with count options; nothing when it is empty or
// outside the list.
std::optional<int> storedPosition(const QString& stored, qsizetype count)
{
    if (stored.isEmpty())
        return std::nullopt;
    const double position = roundHalfEven(leadingNumber(stored));
    // The range is checked while the value is still a double, since converting a double that does
    // not fit into an int is undefined. With three options, 0 to 2 pass and 3 is refused.
    if (position < 0 || position >= static_cast<double>(count))
        return std::nullopt;
    return static_cast<int>(position);
}

// Node selection goes on with the next step when one step fails.
template <typename Step> void skipOnError(Step step)
{
    // What the step changed before it failed stays changed; only exceptions derived from
    // std::exception stop here.
    try {
        step();
    } catch (const std::exception&) {
    }
}

} // namespace

// The settings are held by reference and have to outlive this object.
KeyOperations::KeyOperations(const Settings& settings, QObject* parent)
    : QObject(parent), m_settings(settings)
{
}

// The limits apply to lists expanded from now on; lists already filled keep their options until
// they are filled again.
void KeyOperations::setExtensionLimits(qint16 extMaxNum, qint16 groupMaxNum)
{
    m_limits = {extMaxNum, groupMaxNum};
}

void KeyOperations::FillNoDialCodes()
{
    clearList(Trio::NoDial, 0);
    m_noDial.codes.clear();
    const QStringList codes = splitCommaList(
        m_settings.ReadLibraryValue(listSection, u"codeNoDial"_s, defaultNoDialCodes));
    OperationListState& first = m_noDial.lists[0];
    // Codes and captions grow in step, so a position in the list is also the index of its code.
    // onFirstChoice() and selectStoredFirstChoice() rely on that.
    for (const QString& code : codes) {
        m_noDial.codes.append(code);
        first.captions.append(captionOfCode(code));
    }
    emit listChanged(Trio::NoDial, 0);
}

bool KeyOperations::FillKeyOperationCodes(const QString& rootId)
{
    // Clearing also drops the selection. select() ignores the position already selected, so
    // without this a node with the same first choice as the last one would not load its own later
    // lists.
    clearList(Trio::Key, 0);
    m_key.codes.clear();
    const QStringList codes =
        splitCommaList(m_settings.ReadLibraryValue(listSection, u"code"_s + rootId, QString()));
    OperationListState& first = m_key.lists[0];
    for (const QString& code : codes) {
        m_key.codes.append(code);
        first.captions.append(captionOfCode(code));
    }
    emit listChanged(Trio::Key, 0);
    return !codes.isEmpty();
}

bool KeyOperations::FillSectionOperationCodes(const QString& nodeKey)
{
    clearList(Trio::Key, 0);
    m_key.codes.clear();
    m_key.tag = nodeKey + u"_S"_s;
    const QList<OperationOption> options =
        expandOptionList(operValue(m_key.tag), OperationList::FirstKey, m_limits);
    fillList(Trio::Key, 0, options);
    // Every option gets the same code, because here the tag names the node and the position alone
    // tells the options apart. onFirstChoice() adds that position when it looks for the second
    // list.
    for (qsizetype i = 0; i < options.size(); ++i)
        m_key.codes.append(m_key.tag);
    return !options.isEmpty();
}

bool KeyOperations::selectNode(const QString& nodeKey, int rootClass, bool isRoot)
{
    const ProfileStore::ReadScope readScope;
    // Put back on every way out, the early return and an exception included, so that later picks
    // by the user are stored again.
    const QScopedValueRollback loading(m_loading, true);
    m_nodeKey = nodeKey;
    m_rootClass = rootClass;
    if ((rootClass == 1 || rootClass == 2) && isRoot) {
        m_basePageEnabled = false;
        // The no-dial page still shows the node selected before; it must not be reachable
        // while its stores would go to this root.
        m_tabStripEnabled = false;
        emit paneChanged();
        return false;
    }
    m_basePageEnabled = true;
    emit paneChanged();
    // The no-dial offer has to come before the key operations: selecting the first key choice runs
    // updateNoDialCheck(), which reads the offer and the tick of this node. Each step is guarded
    // on its own, so missing tips do not keep the lists from loading.
    skipOnError([this] { loadTips(); });
    skipOnError([this] { loadNoDialOffer(); });
    skipOnError([this] { loadKeyOperations(); });
    return true;
}

void KeyOperations::select(Trio trio, int member, int position)
{
    OperationListState& state = trioOf(trio).lists.at(member);
    if (position < 0 || position >= state.captions.size() || position == state.current)
        return;
    state.current = position;
    state.placeholder.clear();
    // The state is complete before the signal, since directly connected slots read it at once. The
    // handler comes last, so this list is announced before the lists that depend on it.
    emit listChanged(trio, member);
    runHandler(trio, member);
}

void KeyOperations::setNoDialTicked(bool ticked)
{
    changeTick(ticked);
}

// member has to be 0, 1 or 2; at() throws std::out_of_range for anything else.
const OperationListState& KeyOperations::list(Trio trio, int member) const
{
    return trioOf(trio).lists.at(member);
}

const QStringList& KeyOperations::codes(Trio trio) const
{
    return trioOf(trio).codes;
}

void KeyOperations::loadTips()
{
    // The [Tips] entry of a node holds the key of a text in the language file, not the text
    // itself.
    const QString textKey = m_settings.ReadLibraryValue(tipsSection, m_nodeKey, QString());
    m_tips = textKey.isEmpty() ? QString()
                               : LoadText(m_settings.installation(), captionSection, textKey);
    emit paneChanged();
}

void KeyOperations::loadNoDialOffer()
{
    const QString rootId = m_nodeKey.left(1);
    m_noDialOffered =
        isNonZero(m_settings.ReadLibraryValue(listSection, u"noDial"_s + rootId, u"0"_s)) &&
        m_nodeKey.size() <= noDialKeyLength;
    if (!m_noDialOffered) {
        // The hidden box carries no tick over from another node, so that no choice made here
        // can switch off a value this node never showed.
        m_noDialCheckVisible = false;
        m_noDialTicked = false;
        m_tabStripEnabled = false;
        emit paneChanged();
        return;
    }
    m_noDialCheckVisible = true;
    emit paneChanged();
    // The tick takes the stored value, so onNoDialClick() finds the two equal, writes nothing and
    // does not load the page. That is why the page is loaded separately below.
    changeTick(storedNoDialSwitch());
    m_tabStripEnabled = m_noDialTicked;
    emit paneChanged();
    if (m_noDialTicked)
        loadNoDialPage();
}

void KeyOperations::loadNoDialPage()
{
    emit noDialPageLoaded(m_settings.ReadLibraryValue(noDialSection, m_nodeKey, QString()));
    // The cache has to be filled before the first choice is selected, because the handlers take
    // the second and third choices from it.
    for (int member = 0; member < 3; ++member)
        m_noDial.cache[member] = storedChoice(Trio::NoDial, member);
    // The first list keeps its options from node to node; without a fresh start, a node whose
    // first choice equals the one shown would not get its own second and third lists.
    m_noDial.lists[0].current = -1;
    emit listChanged(Trio::NoDial, 0);
    selectStoredFirstChoice(Trio::NoDial);
}

void KeyOperations::loadKeyOperations()
{
    const bool filled = hasSectionCodes() ? FillSectionOperationCodes(m_nodeKey)
                                          : FillKeyOperationCodes(m_nodeKey.left(1));
    if (!filled) {
        m_operFrameVisible = false;
        hideDependentLists(Trio::Key, 1);
        emit paneChanged();
        return;
    }
    m_operFrameVisible = true;
    emit paneChanged();
    for (int member = 0; member < 3; ++member)
        m_key.cache[member] = storedChoice(Trio::Key, member);
    selectStoredFirstChoice(Trio::Key);
}

void KeyOperations::selectStoredFirstChoice(Trio trio)
{
    TrioState& state = trioOf(trio);
    const QString stored = state.cache[0];
    // With section codes the first choice is stored as a position, like the second and third, and
    // needs the option count to be checked. Otherwise it is stored as a code and is looked up
    // among the codes.
    if (trio == Trio::Key && hasSectionCodes()) {
        const QList<OperationOption> options =
            expandOptionList(operValue(state.tag), OperationList::FirstKey, m_limits);
        selectStoredOrDefault(trio, 0, options, 0);
        return;
    }
    if (stored.isEmpty()) {
        // Outside loading, the user has just ticked the no-dial switch: the first option is picked
        // and stored, with the defaults that follow from it. While loading nothing may be written,
        // so the list only says that nothing is chosen.
        if (m_loading)
            showUnchosen(trio, 0, text(u"6040"));
        else
            select(trio, 0, 0);
        return;
    }
    const qsizetype position = state.codes.indexOf(stored);
    if (position >= 0) {
        select(trio, 0, static_cast<int>(position));
        return;
    }
    // A stored code that the list no longer offers: nothing is chosen, and no second or third
    // list of another node stays on show.
    const QString caption = captionOfCode(stored);
    showUnchosen(trio, 0, text(u"6043").arg(caption.isEmpty() ? stored : caption));
}

void KeyOperations::selectStoredOrDefault(Trio trio, int member,
                                          const QList<OperationOption>& options,
                                          int defaultPosition)
{
    const QString& stored = trioOf(trio).cache.at(member);
    // After a new pick the cache of the later lists is empty, which leads to the default. While
    // loading, a stored "2" selects the third of three options; in a list of two it is reported as
    // not held and stays stored.
    if (const std::optional<int> position = storedPosition(stored, options.size())) {
        select(trio, member, *position);
        return;
    }
    if (m_loading)
        showUnchosen(trio, member, notInListText(options, stored));
    else
        select(trio, member, defaultPosition);
}

void KeyOperations::showUnchosen(Trio trio, int member, const QString& placeholder)
{
    TrioState& state = trioOf(trio);
    OperationListState& list = state.lists.at(member);
    list.current = -1;
    list.visible = true;
    list.placeholder = placeholder;
    emit listChanged(trio, member);
    if (member == 0) {
        // Without a first choice there is no tag, so updateNoDialCheck() finds the choice
        // unsuitable and hides the switch, unless the node being loaded has it stored as on.
        state.tag.clear();
        if (trio == Trio::Key)
            updateNoDialCheck();
    }
    // What the later lists offer depends on this choice, which is not made.
    if (member < 2)
        hideDependentLists(trio, member + 1);
}

// Picks one of three wordings: nothing stored, a position for which optionPastTheEnd() still finds
// an option, named together with the last number offered, or any other value, quoted as it is
// stored.
QString KeyOperations::notInListText(const QList<OperationOption>& options,
                                     const QString& stored) const
{
    if (stored.isEmpty())
        return text(u"6040");
    const double position = roundHalfEven(leadingNumber(stored));
    // Checked before the cast, as a stored number may be larger than an int can hold.
    if (position >= 0 && position <= std::numeric_limits<int>::max()) {
        if (const auto past = optionPastTheEnd(options, static_cast<int>(position))) {
            const QString caption = optionCaption(
                *past, LoadText(m_settings.installation(), captionSection, past->textKey));
            return text(u"6041").arg(caption, QString::number(*options.last().number));
        }
    }
    return text(u"6042").arg(stored);
}

QString KeyOperations::text(QStringView key) const
{
    return LoadText(m_settings.installation(), captionSection, key.toString());
}

void KeyOperations::runHandler(Trio trio, int member)
{
    // This asks the stored switch, not the tick on show. While it is off, a no-dial selection
    // changes only its own list: nothing is stored and no later list is filled.
    if (trio == Trio::NoDial && !storedNoDialSwitch())
        return;
    switch (member) {
    case 0:
        onFirstChoice(trio);
        break;
    case 1:
        onSecondChoice(trio);
        break;
    default:
        onThirdChoice(trio);
        break;
    }
}

void KeyOperations::onFirstChoice(Trio trio)
{
    TrioState& state = trioOf(trio);
    const int position = state.lists[0].current;
    state.tag = state.codes.value(position);
    if (trio == Trio::Key)
        updateNoDialCheck();

    const QString chosen =
        trio == Trio::Key && hasSectionCodes() ? QString::number(position) : state.tag;
    // The later choices belonged to the old first choice, so the cache forgets them. Their stored
    // values are replaced when the new lists select their defaults, or emptied below when there is
    // no list.
    if (!m_loading && state.cache[0] != chosen) {
        state.cache = {chosen, QString(), QString()};
        storeChoice(trio, 0, chosen);
    }

    // The list shared by all positions is tried first, then the one for this position: for tag N
    // at position 2, first N1 and then N_2.
    QString optionList = operValue(state.tag + u'1');
    if (optionList.isEmpty())
        optionList = operValue(state.tag + u'_' + QString::number(position));
    const auto column = trio == Trio::Key ? OperationList::SecondKey : OperationList::SecondNoDial;
    const QList<OperationOption> options = expandOptionList(optionList, column, m_limits);
    clearList(trio, 1);
    // A series whose range is empty leaves no option to choose, like a missing list.
    if (options.isEmpty()) {
        hideDependentLists(trio, 1);
        // While loading, stored second and third choices stay in the file even though no list can
        // show them.
        if (m_loading)
            return;
        emptyStoredChoice(trio, 1);
        emptyStoredChoice(trio, 2);
        state.cache[1].clear();
        state.cache[2].clear();
        return;
    }
    // An earlier choice without a second list may have hidden this one.
    state.lists[1].visible = true;
    fillList(trio, 1, options);
    selectStoredOrDefault(trio, 1, options,
                          defaultSecondPosition(trio, static_cast<int>(options.size())));
}

void KeyOperations::onSecondChoice(Trio trio)
{
    TrioState& state = trioOf(trio);
    const QString position = QString::number(state.lists[1].current);
    // A different second choice makes the third one meaningless, so its cache entry is dropped and
    // the third list starts from its default.
    if (!m_loading && state.cache[1] != position) {
        state.cache[1] = position;
        state.cache[2].clear();
        storeChoice(trio, 1, position);
    }

    // The list for this very option comes first, then the one shared by all second options: for
    // tag N and second position 3, first N13 and then N1%. A lone "%" under N13 is not empty, so
    // it keeps that option from falling back to the shared list.
    QString optionList = operValue(state.tag + u'1' + position);
    if (optionList.isEmpty())
        optionList = operValue(state.tag + u"1%"_s);
    const auto column = trio == Trio::Key ? OperationList::ThirdKey : OperationList::ThirdNoDial;
    const QList<OperationOption> options = optionList == noThirdList
                                               ? QList<OperationOption>()
                                               : expandOptionList(optionList, column, m_limits);
    clearList(trio, 2);
    if (options.isEmpty()) {
        hideDependentLists(trio, 2);
        if (m_loading)
            return;
        emptyStoredChoice(trio, 2);
        state.cache[2].clear();
        return;
    }
    state.lists[2].visible = true;
    fillList(trio, 2, options);
    selectStoredOrDefault(trio, 2, options, 0);
}

void KeyOperations::onThirdChoice(Trio trio)
{
    TrioState& state = trioOf(trio);
    const QString position = QString::number(state.lists[2].current);
    // The cascade ends here. The comparison with the cache keeps a choice that is already stored
    // from being written again.
    if (!m_loading && state.cache[2] != position) {
        state.cache[2] = position;
        storeChoice(trio, 2, position);
    }
}

void KeyOperations::updateNoDialCheck()
{
    // The switch is offered only where the node qualifies; elsewhere it stays hidden.
    if (allowsNoDial(m_key.tag) && m_noDialOffered) {
        m_noDialCheckVisible = true;
        emit paneChanged();
        return;
    }
    if (m_loading && m_noDialTicked) {
        // Stored as switched on beside a choice that does not allow it: shown as it is, so the
        // user sees it and can switch it off, rather than switched off by looking.
        m_noDialCheckVisible = true;
        emit paneChanged();
        return;
    }
    m_noDialCheckVisible = false;
    emit paneChanged();
    // Reached with a tick only after a pick by the user, so the switch is stored as off. The
    // no-dial choices themselves stay stored and come back when it is ticked again.
    if (m_noDialTicked)
        changeTick(false);
}

void KeyOperations::changeTick(bool ticked)
{
    if (m_noDialTicked == ticked)
        return;
    m_noDialTicked = ticked;
    emit paneChanged();
    onNoDialClick();
}

void KeyOperations::onNoDialClick()
{
    // The new switch is written before the page is loaded, because runHandler() reads it back and
    // would ignore each no-dial selection while it is still stored as off.
    if (m_noDialTicked != storedNoDialSwitch()) {
        m_settings.WriteFileNameValue(m_nodeKey + u"_NoDial"_s, m_noDialTicked ? u"1"_s : u"0"_s);
        if (m_noDialTicked)
            loadNoDialPage();
    }
    m_tabStripEnabled = m_noDialTicked;
    emit paneChanged();
}

bool KeyOperations::storedNoDialSwitch() const
{
    return isNonZero(
        m_settings.ReadLibraryValue(fileNameSection, m_nodeKey + u"_NoDial"_s, u"0"_s));
}

// Empties the list but leaves it visible or hidden as it was, unlike hideDependentLists().
void KeyOperations::clearList(Trio trio, int member)
{
    OperationListState& state = trioOf(trio).lists.at(member);
    state.captions.clear();
    state.current = -1;
    state.placeholder.clear();
    emit listChanged(trio, member);
}

void KeyOperations::fillList(Trio trio, int member, const QList<OperationOption>& options)
{
    OperationListState& state = trioOf(trio).lists.at(member);
    // Captions are appended, so the list has to be cleared first.
    for (const OperationOption& option : options)
        state.captions.append(optionCaption(
            option, LoadText(m_settings.installation(), captionSection, option.textKey)));
    emit listChanged(trio, member);
}

void KeyOperations::hideDependentLists(Trio trio, int fromMember)
{
    for (int member = fromMember; member < 3; ++member) {
        OperationListState& state = trioOf(trio).lists.at(member);
        state.captions.clear();
        state.current = -1;
        state.visible = false;
        state.placeholder.clear();
        emit listChanged(trio, member);
    }
}

// Only the file is changed; the callers keep the cache in step themselves.
void KeyOperations::storeChoice(Trio trio, int member, const QString& value)
{
    const QString key = m_nodeKey + choiceSuffixes.at(member);
    if (trio == Trio::Key)
        m_settings.WriteFileNameValue(key, value);
    else
        m_settings.WriteNoDialValue(key, value);
}

void KeyOperations::emptyStoredChoice(Trio trio, int member)
{
    // The file is asked rather than the cache, which may have been cleared already by a new first
    // choice. A value that is missing or empty is not written again.
    if (!storedChoice(trio, member).isEmpty())
        storeChoice(trio, member, QString());
}

QString KeyOperations::storedChoice(Trio trio, int member) const
{
    return m_settings.ReadLibraryValue(trio == Trio::Key ? fileNameSection : noDialSection,
                                       m_nodeKey + choiceSuffixes.at(member), QString());
}

QString KeyOperations::operValue(const QString& key) const
{
    return m_settings.ReadLibraryValue(operSection, key, QString());
}

QString KeyOperations::captionOfCode(const QString& code) const
{
    // Two look-ups: [Oper] gives the text key for the code, and the language file gives the text
    // for that key.
    return LoadText(m_settings.installation(), captionSection, operValue(code));
}

int KeyOperations::defaultSecondPosition(Trio trio, int optionCount) const
{
    // Class 3 starts the second list at its second option; a list of one option has only
    // the first.
    if (trio == Trio::Key && m_rootClass == 3 && optionCount > 1)
        return 1;
    return 0;
}

} // namespace ivr
