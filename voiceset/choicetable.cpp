#include "voiceset/choicetable.h"

#include "editor/operationlists.h"
#include "settings/conversions.h"
#include "settings/error.h"

#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace ivr {

namespace {

const QString operSection = u"Oper"_s;

// One trio of lists as the editor fills it: the first list's tags (the code behind each
// position) and how a choice is stored, then the second and third lists from [Oper].
struct TrioShape
{
    QStringList tags;    // per position of the first list
    bool storesPosition; // classes 2 and 3 store the position, the others the code
    OperationList secondList;
    OperationList thirdList;
};

// Visits every choice the lists offer, in list order, then the choices cut short where a later
// list is offered but nothing was stored in it (a template changed after the choice was made):
// those are read only when no complete choice gives the code.
void enumerate(const TrioShape& shape, const TemplateValues& values, SeriesLimits limits,
               const std::function<void(const OperationChoices&, bool cutShort)>& visit)
{
    QList<OperationChoices> cutShort;
    visit(OperationChoices{}, false);
    const auto oper = [&values](const QString& key) { return values.value(operSection, key); };
    for (qsizetype p0 = 0; p0 < shape.tags.size(); ++p0) {
        const QString& tag = shape.tags[p0];
        OperationChoices choices;
        choices.first = shape.storesPosition ? QString::number(p0) : tag;
        QString secondList = oper(tag + u'1');
        if (secondList.isEmpty())
            secondList = oper(tag + u'_' + QString::number(p0));
        const qsizetype secondCount = expandOptionList(secondList, shape.secondList, limits).size();
        if (secondCount == 0) {
            visit(choices, false);
            continue;
        }
        cutShort << choices;
        for (qsizetype p1 = 0; p1 < secondCount; ++p1) {
            choices.second = QString::number(p1);
            choices.third.clear();
            QString thirdList = oper(tag + u'1' + QString::number(p1));
            if (thirdList.isEmpty())
                thirdList = oper(tag + u"1%"_s);
            const qsizetype thirdCount =
                thirdList == u"%"_s ? 0
                                    : expandOptionList(thirdList, shape.thirdList, limits).size();
            if (thirdCount == 0) {
                visit(choices, false);
                continue;
            }
            cutShort << choices;
            for (qsizetype p2 = 0; p2 < thirdCount; ++p2) {
                choices.third = QString::number(p2);
                visit(choices, false);
            }
        }
    }
    for (const OperationChoices& choices : std::as_const(cutShort))
        visit(choices, true);
}

ChoiceTable tableOf(const TrioShape& shape, const TemplateValues& values,
                    const std::function<QString(const OperationChoices&)>& encode)
{
    ChoiceTable table;
    enumerate(shape, values, seriesLimits(values),
              [&](const OperationChoices& choices, bool cutShort) {
                  try {
                      if (!cutShort)
                          table.add(encode(choices), choices);
                      else if (const QString code = encode(choices); !table.find(code))
                          table.add(code, choices);
                  } catch (const Error&) {
                      // A choice the name builders refuse can never be read back from a name.
                  }
              });
    return table;
}

OperLookup operLookup(const TemplateValues& values)
{
    return [&values](const QString& key) { return values.value(operSection, key); };
}

} // namespace

SeriesLimits seriesLimits(const TemplateValues& values)
{
    SeriesLimits limits;
    try {
        limits.extMaxNum = WholeNumber(values.value(u"SYS"_s, u"extMaxNum"_s, u"256"_s));
        limits.groupMaxNum = WholeNumber(values.value(u"SYS"_s, u"groupMaxNum"_s, u"32"_s));
    } catch (const Error&) {
        // The editor cannot open such a library either; the default ranges are the best guess.
    }
    return limits;
}

const CodeChoice* ChoiceTable::find(const QString& code) const
{
    const auto found = m_codes.constFind(code);
    return found == m_codes.cend() ? nullptr : &*found;
}

void ChoiceTable::add(const QString& code, const OperationChoices& choices)
{
    auto found = m_codes.find(code);
    if (found == m_codes.end())
        m_codes.insert(code, CodeChoice{choices, 0});
    else
        ++found->alternatives;
}

ChoiceTable nodeChoiceTable(const QString& nodeKey, int rootClass, const TemplateValues& values)
{
    TrioShape shape{
        {}, rootClass == 2 || rootClass == 3, OperationList::SecondKey, OperationList::ThirdKey};
    if (shape.storesPosition) {
        const QString tag = nodeKey + u"_S"_s;
        const qsizetype count = expandOptionList(values.value(operSection, tag),
                                                 OperationList::FirstKey, seriesLimits(values))
                                    .size();
        for (qsizetype i = 0; i < count; ++i)
            shape.tags << tag;
    } else {
        shape.tags = splitCommaList(values.value(u"ListView"_s, u"code"_s + nodeKey.left(1)));
    }
    const OperLookup oper = operLookup(values);
    return tableOf(shape, values, [&](const OperationChoices& choices) {
        return NodeCode(nodeKey, rootClass, choices, oper);
    });
}

ChoiceTable noDialChoiceTable(const TemplateValues& values)
{
    const TrioShape shape{
        splitCommaList(values.value(u"ListView"_s, u"codeNoDial"_s, u"A,B,C,D,E,F"_s)), false,
        OperationList::SecondNoDial, OperationList::ThirdNoDial};
    const OperLookup oper = operLookup(values);
    return tableOf(shape, values,
                   [&](const OperationChoices& choices) { return NoDialCode(choices, oper); });
}

} // namespace ivr
