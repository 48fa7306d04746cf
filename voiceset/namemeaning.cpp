/*
 * Turns a node key and the choices made for it into readable text: a path of captions, then the
 * chosen options in words. nodeMeaning joins the two halves, which nodePath and choiceWords
 * supply. choiceWords and chosenSeriesNumber both start from choiceLists, which finds the [Oper]
 * lists that the choices point into, and both expand those lists within the series limits of the
 * same values. An option's words and its number therefore come from the same entry.
 */
#include "voiceset/namemeaning.h"

#include "editor/operationlists.h"
#include "settings/language.h"
#include "voiceset/choicetable.h"

using namespace Qt::Literals::StringLiterals;

namespace ivr {

namespace {

const QString frmMain = u"frmMain"_s;

QString textOr(const Installation& installation, const QString& key, const QString& fallback)
{
    const QString text = LoadText(installation, frmMain, key);
    return text.isEmpty() ? fallback : text;
}

// The caption of a position of an option list. A position the list does not offer is told by
// its value with the note that it is outside the list, as the node pane tells it: past the end of
// a numbered series it is that series carried on ("Extension #70: not in this list (largest 64)").
QString optionWords(const Installation& installation, const QString& list, OperationList kind,
                    SeriesLimits limits, const QString& position)
{
    const QList<OperationOption> options = expandOptionList(list, kind, limits);
    bool isNumber = false;
    const int index = position.toInt(&isNumber);
    // Text that is not a number and negative numbers skip both lookups and end in the last return,
    // which shows the position as it was given.
    if (isNumber && index >= 0 && index < options.size()) {
        const OperationOption& option = options[index];
        return optionCaption(option, textOr(installation, option.textKey, option.textKey));
    }
    // Reading the last option's number below relies on optionPastTheEnd giving a result only for a
    // list that ends in a numbered option.
    if (const auto past =
            isNumber && index >= 0 ? optionPastTheEnd(options, index) : std::nullopt) {
        const QString caption =
            optionCaption(*past, textOr(installation, past->textKey, past->textKey));
        return LoadText(installation, frmMain, u"6041")
            .arg(caption, QString::number(*options.last().number));
    }
    return LoadText(installation, frmMain, u"6042").arg(position);
}

} // namespace

QString nodePath(const Installation& installation, const TemplateValues& values,
                 const QString& nodeKey, int rootClass)
{
    const QString root = nodeKey.left(1);
    QString path = textOr(installation, values.value(u"ListView"_s, u"root"_s + root, root), root);
    // The first character is the root, so the parts start at length 2. Under a class 0 root, key
    // 352 adds text 2004 with 5, then text 2004 with 2; under other classes it adds 35, then 352,
    // the whole key so far.
    for (qsizetype length = 2; length <= nodeKey.size(); ++length) {
        path += u'\\';
        path += rootClass == 0 ? LoadText(installation, frmMain, u"2004") + nodeKey.at(length - 1)
                               : nodeKey.left(length);
    }
    return path;
}

namespace {

// The option lists a node's choices were made in, as the node pane fills them.
struct ChoiceLists
{
    bool byPosition = false; // the first choice is a position (classes 2 and 3), not a code
    QString tag;
    QStringList codes; // the first list's codes, where it is a code list
    QString second;
    QString third;
};

// Builds the [Oper] keys from a tag, which is the chosen code or, for a first choice by position,
// the node key with _S. Node 35 under a class 2 root has the tag 35_S, so its second list is
// sought under 35_S1 and then, for first choice 4, under 35_S_4.
ChoiceLists choiceLists(const TemplateValues& values, const QString& nodeKey, int rootClass,
                        const OperationChoices& choices, bool noDial)
{
    ChoiceLists lists;
    const auto oper = [&values](const QString& key) { return values.value(u"Oper"_s, key); };
    // No-dial choices start from a code under every root class, so the class matters only for the
    // dialled case.
    lists.byPosition = !noDial && (rootClass == 2 || rootClass == 3);
    lists.tag = lists.byPosition ? nodeKey + u"_S"_s : choices.first;
    lists.codes =
        splitCommaList(noDial ? values.value(u"ListView"_s, u"codeNoDial"_s, u"A,B,C,D,E,F"_s)
                              : values.value(u"ListView"_s, u"code"_s + nodeKey.left(1)));
    // The list under the tag and 1 serves every place where the code stands, and the list for one
    // position is looked up only when this one is empty.
    lists.second = oper(lists.tag + u'1');
    if (lists.second.isEmpty()) {
        // The position of a code in its first list picks the list where the code repeats;
        // the first occurrence is what the lists show.
        const QString position =
            lists.byPosition ? choices.first : QString::number(lists.codes.indexOf(choices.first));
        lists.second = oper(lists.tag + u'_' + position);
    }
    // A third list made for the chosen second position goes before the one shared by all of them:
    // with tag A and second choice 4, A14 is tried first, then A1%.
    lists.third = oper(lists.tag + u'1' + choices.second);
    if (lists.third.isEmpty())
        lists.third = oper(lists.tag + u"1%"_s);
    return lists;
}

} // namespace

QString choiceWords(const Installation& installation, const TemplateValues& values,
                    const QString& nodeKey, int rootClass, const OperationChoices& choices,
                    bool noDial)
{
    // An empty first choice settles the result alone; the second and third are not looked at.
    if (choices.first.isEmpty())
        return LoadText(installation, u"frmPreview", u"1038");
    const SeriesLimits limits = seriesLimits(values);
    const ChoiceLists lists = choiceLists(values, nodeKey, rootClass, choices, noDial);
    QStringList words;
    // A position is looked up in the list stored under the tag. A code must be in the code list,
    // and its caption falls back to the code itself; a code outside the list gets the same text as
    // a position outside one.
    if (lists.byPosition)
        words << optionWords(installation, values.value(u"Oper"_s, lists.tag),
                             OperationList::FirstKey, limits, choices.first);
    else if (lists.codes.contains(lists.tag))
        words << textOr(installation, values.value(u"Oper"_s, lists.tag), lists.tag);
    else
        words << LoadText(installation, frmMain, u"6042").arg(lists.tag);
    if (!choices.second.isEmpty())
        words << optionWords(installation, lists.second,
                             noDial ? OperationList::SecondNoDial : OperationList::SecondKey,
                             limits, choices.second);
    if (!choices.third.isEmpty())
        words << optionWords(installation, lists.third,
                             noDial ? OperationList::ThirdNoDial : OperationList::ThirdKey, limits,
                             choices.third);
    return words.join(u", "_s);
}

// Goes through the first, second and third choice in that order and returns the number of the
// first one whose option belongs to the series, judged by how its text key begins.
std::optional<int> chosenSeriesNumber(const TemplateValues& values, const QString& nodeKey,
                                      int rootClass, const OperationChoices& choices, bool noDial,
                                      QStringView seriesKey)
{
    const SeriesLimits limits = seriesLimits(values);
    const ChoiceLists lists = choiceLists(values, nodeKey, rootClass, choices, noDial);
    // The first list is left empty when the first choice is a code, which makes the loop skip it.
    // Otherwise a code made of digits would be taken for a position.
    const std::pair<QString, OperationList> chosen[] = {
        {lists.byPosition ? values.value(u"Oper"_s, lists.tag) : QString(),
         OperationList::FirstKey},
        {lists.second, noDial ? OperationList::SecondNoDial : OperationList::SecondKey},
        {lists.third, noDial ? OperationList::ThirdNoDial : OperationList::ThirdKey}};
    const QString positions[] = {choices.first, choices.second, choices.third};
    for (int i = 0; i < 3; ++i) {
        bool isNumber = false;
        const int position = positions[i].toInt(&isNumber);
        if (!isNumber || position < 0 || chosen[i].first.isEmpty())
            continue;
        const QList<OperationOption> options =
            expandOptionList(chosen[i].first, chosen[i].second, limits);
        std::optional<OperationOption> option;
        // A position past the end is carried on along the series as in optionWords, so the number
        // returned matches the one in the caption.
        if (position < options.size())
            option = options[position];
        else
            option = optionPastTheEnd(options, position);
        // An option without a number or from another series does not end the search, as a later
        // choice may still match.
        if (option && option->number && option->textKey.startsWith(seriesKey))
            return option->number;
    }
    return std::nullopt;
}

QString nodeMeaning(const Installation& installation, const TemplateValues& values,
                    const QString& nodeKey, int rootClass, const OperationChoices& choices,
                    bool noDial)
{
    QString path = nodePath(installation, values, nodeKey, rootClass);
    // No-dial handling is shown as one more step of the path, after the node's own part and before
    // the colon.
    if (noDial)
        path += u'\\' + textOr(installation, u"1017"_s, u"no dial"_s);
    return path + u": "_s + choiceWords(installation, values, nodeKey, rootClass, choices, noDial);
}

} // namespace ivr
