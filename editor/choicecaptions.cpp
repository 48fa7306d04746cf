/*
 * Reads the operation stored for a node, a chain of up to three choices, and gives each choice its
 * caption and, where known, its option. The public functions say in a TrioSource which section and
 * lists apply to a key or to dialling nothing. TrioReader then follows the chain, where each
 * stored value helps to find the [Oper] list for the next. The caption functions take the same
 * path and keep only the texts. Settings are read anew on each call.
 */
#include "editor/choicecaptions.h"

#include "settings/conversions.h"
#include "settings/error.h"
#include "settings/language.h"

#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace ivr {

namespace {

// The defaults suit key operations; the no-dial function replaces both lists.
struct TrioSource
{
    QString section;           // FileName or NoDial
    QString codeList;          // the first list's codes; unused for section codes
    bool sectionCodes = false; // class 2 and 3: the first choice is a position in [Oper] key + "_S"
    OperationList secondList = OperationList::SecondKey;
    OperationList thirdList = OperationList::ThirdKey;
};

class TrioReader
{
public:
    TrioReader(const Settings& settings, SeriesLimits limits)
        : m_settings(settings), m_limits(limits)
    {
    }

    // The stored choices in list order; stops at the first member that is not stored.
    QList<ChosenOperation> choices(const QString& nodeKey, const TrioSource& source) const
    {
        // The three members of node "A1" are stored under "A1_c0", "A1_c1" and "A1_c2".
        const QString c0 = stored(source.section, nodeKey + u"_c0"_s);
        if (c0.isEmpty())
            return {};
        QList<ChosenOperation> result;
        QString tag;
        int firstPosition = -1;
        // tag is the stem of the [Oper] keys used further down: the node's own "A1_S" here, or the
        // stored code itself, such as "C", in the other branch.
        if (source.sectionCodes) {
            tag = nodeKey + u"_S"_s;
            firstPosition = position(c0);
            result << positionChoice(oper(tag), OperationList::FirstKey, c0);
        } else {
            tag = c0;
            // "C" in "A,B,C,D,E,F" gives 2; a code that is not in the list gives -1 but still
            // keeps its caption.
            firstPosition = int(splitCommaList(source.codeList).indexOf(c0));
            const QString caption = text(oper(c0));
            // A code without a caption is shown as it is stored. There is no option to hand on,
            // since the code was not picked from an option list.
            result << ChosenOperation{caption.isEmpty() ? c0 : caption, std::nullopt};
        }

        // For code "C" at position 2, "C1" is tried first and "C_2" only if that is empty.
        QString second = oper(tag + u"1"_s);
        if (second.isEmpty())
            second = oper(tag + u"_"_s + QString::number(firstPosition));
        const QString c1 = stored(source.section, nodeKey + u"_c1"_s);
        if (second.isEmpty() || c1.isEmpty())
            return result;
        result << positionChoice(second, source.secondList, c1);

        // With tag "C" and a second choice of 4, "C14" is tried first, then "C1%", which serves
        // any second choice.
        QString third = oper(tag + u"1"_s + QString::number(position(c1)));
        if (third.isEmpty())
            third = oper(tag + u"1%"_s);
        const QString c2 = stored(source.section, nodeKey + u"_c2"_s);
        // A list of just "%" counts as no third list, so the chain ends after two choices.
        if (third.isEmpty() || third == u"%"_s || c2.isEmpty())
            return result;
        result << positionChoice(third, source.thirdList, c2);
        return result;
    }

private:
    static int position(const QString& stored)
    {
        bool isNumber = false;
        const int value = stored.trimmed().toInt(&isNumber);
        // -1 marks text that is not a number; callers treat it as outside every list.
        return isNumber ? value : -1;
    }

    ChosenOperation positionChoice(const QString& optionList, OperationList list,
                                   const QString& storedPosition) const
    {
        const QList<OperationOption> options = expandOptionList(optionList, list, m_limits);
        const int at = position(storedPosition);
        // Past the end of a numbered series the position still means that series' number (the
        // extension a caller reaches), as the user knows it.
        if (const auto past = at >= 0 ? optionPastTheEnd(options, at) : std::nullopt)
            return {optionCaption(*past, text(past->textKey)), past};
        // This must come after the series check, which also handles positions beyond the list.
        // What is left is shown raw, so a stored 7 that matches nothing becomes "#7".
        if (at < 0 || at >= options.size())
            return {u"#"_s + storedPosition, std::nullopt};
        const OperationOption& option = options.at(at);
        return {optionCaption(option, text(option.textKey)), option};
    }

    QString stored(const QString& section, const QString& key) const
    {
        return m_settings.ReadLibraryValue(section, key, QString());
    }
    QString oper(const QString& key) const
    {
        return m_settings.ReadLibraryValue(u"Oper"_s, key, QString());
    }
    QString text(const QString& key) const
    {
        // An option without a text key gets an empty text, with no lookup.
        return key.isEmpty() ? QString() : LoadText(m_settings.installation(), u"frmMain", key);
    }

    const Settings& m_settings;
    SeriesLimits m_limits;
};

int storedLimit(const Settings& settings, const QString& key, const QString& defaultValue)
{
    try {
        return WholeNumber(settings.ReadLibraryValue(u"SYS"_s, key, defaultValue));
    } catch (const OverflowError&) {
        // A stored number too large to convert falls back to the default, which must itself
        // convert, as nothing catches an error here.
        return WholeNumber(defaultValue);
    }
}

} // namespace

namespace {

QStringList operationCaptions(const QList<ChosenOperation>& choices)
{
    QStringList captions;
    for (const ChosenOperation& choice : choices)
        captions << choice.caption;
    return captions;
}

} // namespace

QList<ChosenOperation> keyOperationChoices(const Settings& settings, const QString& nodeKey,
                                           int rootClass, SeriesLimits limits)
{
    TrioSource source;
    source.section = u"FileName"_s;
    source.sectionCodes = rootClass == 2 || rootClass == 3;
    // Classes 2 and 3 store a position instead of a code, so they need no code list. For the
    // others the node key's first character picks it: "A12" reads "codeA".
    if (!source.sectionCodes)
        source.codeList =
            settings.ReadLibraryValue(u"ListView"_s, u"code"_s + nodeKey.left(1), QString());
    return TrioReader(settings, limits).choices(nodeKey, source);
}

QList<ChosenOperation> noDialOperationChoices(const Settings& settings, const QString& nodeKey,
                                              SeriesLimits limits)
{
    TrioSource source;
    source.section = u"NoDial"_s;
    // The letters apply when the library has no list of its own; their order decides the position
    // used in the "_" keys.
    source.codeList = settings.ReadLibraryValue(u"ListView"_s, u"codeNoDial"_s, u"A,B,C,D,E,F"_s);
    source.secondList = OperationList::SecondNoDial;
    source.thirdList = OperationList::ThirdNoDial;
    return TrioReader(settings, limits).choices(nodeKey, source);
}

QStringList keyOperationCaptions(const Settings& settings, const QString& nodeKey, int rootClass,
                                 SeriesLimits limits)
{
    return operationCaptions(keyOperationChoices(settings, nodeKey, rootClass, limits));
}

QStringList noDialOperationCaptions(const Settings& settings, const QString& nodeKey,
                                    SeriesLimits limits)
{
    return operationCaptions(noDialOperationChoices(settings, nodeKey, limits));
}

SeriesLimits librarySeriesLimits(const Settings& settings)
{
    // Filled by position: the extension limit first, then the group limit.
    return {storedLimit(settings, u"extMaxNum"_s, u"256"_s),
            storedLimit(settings, u"groupMaxNum"_s, u"32"_s)};
}

} // namespace ivr
