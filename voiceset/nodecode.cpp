/*
 * Turns a node's stored choices into its code, field by field from left to right. Substitutions
 * come through the lookup the caller passes in; root class 0 and the no-dial handling share one
 * set of rules and differ in how a third-field substitution is written, while the other root
 * classes go through listCode. A missing choice ends the code early, with percent signs in the
 * remaining places.
 */
#include "voiceset/nodecode.h"

#include "settings/conversions.h"

using namespace Qt::Literals::StringLiterals;

namespace ivr {

namespace {

// "000" and "001" are the two substitution values with a meaning of their own.
const QString keepSecondChoice = u"000"_s;
const QString packThirdChoice = u"001"_s;

// What a second-field substitution value m puts into the code.
QString secondField(const QString& m, const QString& second)
{
    // No entry and "000" both keep the choice here, but classZeroThirdField tells them apart, so
    // callers keep m itself.
    if (m == keepSecondChoice || m.isEmpty())
        return second;
    if (m == packThirdChoice)
        return QString();
    return m;
}

bool countsThirdChoiceFromOne(const QString& nodeKey)
{
    return nodeKey == u"W30"_s || nodeKey == u"W00"_s || nodeKey == u"K"_s;
}

QString plusOne(const QString& text)
{
    return QString::number(leadingNumber(text) + 1, 'g', 15);
}

// The third field under the root-class-0 rules; a found substitution s is written by
// writeSubstitution (as stored for menu nodes, as its number for no-dial handling).
QString classZeroThirdField(const OperationChoices& choices, const QString& m,
                            const OperLookup& oper, QString (*writeSubstitution)(const QString&))
{
    // For choices 1, 2 and 3 the lookup key is "112_3", where the second field used "11_2".
    const QString s =
        oper(choices.first + u'1' + NumberText(choices.second) + u'_' + NumberText(choices.third));
    if (!s.isEmpty())
        return writeSubstitution(s);
    // Without a substitution the choice goes in as stored, unless the second field's entry was
    // "000", which has it encoded as a single code digit.
    if (m != keepSecondChoice)
        return choices.third;
    return CodeDigit(WholeNumber(choices.third));
}

QString asStored(const QString& s)
{
    return s;
}

QString asNumber(const QString& s)
{
    return NumberText(s);
}

QString classZeroCode(const OperationChoices& choices, const OperLookup& oper,
                      QString (*writeSubstitution)(const QString&))
{
    if (choices.first.isEmpty())
        return u"%%%"_s;
    QString code = choices.first;
    if (choices.second.isEmpty())
        return code + u"%%"_s;
    const QString m = oper(choices.first + u"1_"_s + NumberText(choices.second));
    code += secondField(m, choices.second);
    // With "001" the second field stayed empty, so the third choice fills both remaining places as
    // a letter pair. This comes before the empty check, so an empty third choice is converted too.
    if (m == packThirdChoice)
        return code + LetterPair(ByteNumber(choices.third));
    if (choices.third.isEmpty())
        return code + u'%';
    return code + classZeroThirdField(choices, m, oper, writeSubstitution);
}

QString listCode(const QString& nodeKey, int rootClass, const OperationChoices& choices,
                 const OperLookup& oper)
{
    if (choices.first.isEmpty())
        return u"%%%"_s;
    QString code = choices.first;
    if (rootClass == 2) {
        const QString replacement = oper(nodeKey + u"_S0_"_s + NumberText(choices.first));
        if (!replacement.isEmpty())
            code = replacement;
    }
    if (choices.second.isEmpty())
        return code + u"%%"_s;

    // The lookups below use the stored first choice, not the replacement that root class 2 may
    // just have written into the code.
    const QString secondNumber = NumberText(choices.second);
    QString m = oper(nodeKey + u"_S1_"_s + NumberText(choices.first) + u'_' + secondNumber);
    if (!m.isEmpty()) {
        code += secondField(m, choices.second);
    } else {
        // The entry for this exact first choice wins; for node K with choices 1 and 2, "K_S1_1_2"
        // is tried before "K_S1_%_2", which serves whatever the first choice is.
        m = oper(nodeKey + u"_S1_%_"_s + secondNumber);
        code += m.isEmpty() ? choices.second : m;
    }

    if (m == packThirdChoice)
        return code + LetterPair(ByteNumber(choices.third));
    if (choices.third.isEmpty())
        return code + u'%';
    return code + (countsThirdChoiceFromOne(nodeKey) ? plusOne(choices.third) : choices.third);
}

} // namespace

QString NodeCode(const QString& nodeKey, int rootClass, const OperationChoices& choices,
                 const OperLookup& oper)
{
    if (rootClass == 0)
        return classZeroCode(choices, oper, asStored);
    return listCode(nodeKey, rootClass, choices, oper);
}

QString NoDialCode(const OperationChoices& choices, const OperLookup& oper)
{
    return classZeroCode(choices, oper, asNumber);
}

} // namespace ivr
