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

// The caption of a position of an option list, or the position itself when the list has none.
QString optionWords(const Installation& installation, const QString& list, OperationList kind,
                    SeriesLimits limits, const QString& position)
{
    const QList<OperationOption> options = expandOptionList(list, kind, limits);
    const int index = position.toInt();
    if (index < 0 || index >= options.size())
        return u"#%1"_s.arg(position);
    const OperationOption& option = options[index];
    return optionCaption(option, textOr(installation, option.textKey, option.textKey));
}

} // namespace

QString nodePath(const Installation& installation, const TemplateValues& values,
                 const QString& nodeKey, int rootClass)
{
    const QString root = nodeKey.left(1);
    QString path = textOr(installation, values.value(u"ListView"_s, u"root"_s + root, root), root);
    for (qsizetype length = 2; length <= nodeKey.size(); ++length) {
        path += u'\\';
        path += rootClass == 0 ? LoadText(installation, frmMain, u"2004") + nodeKey.at(length - 1)
                               : nodeKey.left(length);
    }
    return path;
}

QString choiceWords(const Installation& installation, const TemplateValues& values,
                    const QString& nodeKey, int rootClass, const OperationChoices& choices,
                    bool noDial)
{
    if (choices.first.isEmpty())
        return LoadText(installation, u"frmPreview", u"1038");
    const SeriesLimits limits = seriesLimits(values);
    const auto oper = [&values](const QString& key) { return values.value(u"Oper"_s, key); };
    const bool byPosition = !noDial && (rootClass == 2 || rootClass == 3);
    const QString tag = byPosition ? nodeKey + u"_S"_s : choices.first;
    QStringList words;
    words << (byPosition ? optionWords(installation, oper(tag), OperationList::FirstKey, limits,
                                       choices.first)
                         : textOr(installation, oper(tag), tag));
    if (!choices.second.isEmpty()) {
        QString second = oper(tag + u'1');
        if (second.isEmpty()) {
            // The position of a code in its first list picks the list where the code repeats;
            // the first occurrence is what the lists show.
            const QStringList codes = splitCommaList(
                noDial ? values.value(u"ListView"_s, u"codeNoDial"_s, u"A,B,C,D,E,F"_s)
                       : values.value(u"ListView"_s, u"code"_s + nodeKey.left(1)));
            const QString position =
                byPosition ? choices.first : QString::number(codes.indexOf(choices.first));
            second = oper(tag + u'_' + position);
        }
        words << optionWords(installation, second,
                             noDial ? OperationList::SecondNoDial : OperationList::SecondKey,
                             limits, choices.second);
    }
    if (!choices.third.isEmpty()) {
        QString third = oper(tag + u'1' + choices.second);
        if (third.isEmpty())
            third = oper(tag + u"1%"_s);
        words << optionWords(installation, third,
                             noDial ? OperationList::ThirdNoDial : OperationList::ThirdKey, limits,
                             choices.third);
    }
    return words.join(u", "_s);
}

QString nodeMeaning(const Installation& installation, const TemplateValues& values,
                    const QString& nodeKey, int rootClass, const OperationChoices& choices,
                    bool noDial)
{
    QString path = nodePath(installation, values, nodeKey, rootClass);
    if (noDial)
        path += u'\\' + textOr(installation, u"1017"_s, u"no dial"_s);
    return path + u": "_s + choiceWords(installation, values, nodeKey, rootClass, choices, noDial);
}

} // namespace ivr
