#include "voiceset/codereading.h"

#include "settings/error.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace ivr {

namespace {

// The largest position tried for a first or second choice. A settings value can hold more, but
// no list of an option list that fits a settings value comes near it.
constexpr int largestPosition = 999;

bool isCanonicalNumber(const QString& text)
{
    if (text.isEmpty() || text.size() > 9 || (text.size() > 1 && text.front() == u'0'))
        return false;
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// The third choices that may have written field: as stored, one less (the nodes that count from
// one), a letter pair, a code digit.
QStringList thirdCandidates(const QString& field)
{
    QStringList candidates;
    if (isCanonicalNumber(field)) {
        candidates << field;
        if (field != u"0"_s)
            candidates << QString::number(field.toInt() - 1);
    }
    if (field.startsWith(u'-'))
        candidates << field;
    if (field.size() == 2 && field[0] >= u'@' && field[0] <= u'O' && field[1] >= u'@' &&
        field[1] <= u'O')
        candidates << QString::number((field[0].unicode() - u'@') * 16 + field[1].unicode() - u'@');
    if (field.size() == 1) {
        const QChar c = field.front();
        if (c >= u'A' && c <= u'V')
            candidates << QString::number(c.unicode() - u'A' + 10);
        else if (c == u'%')
            candidates << u"32"_s;
    }
    return candidates;
}

class OutsideReader
{
public:
    OutsideReader(const QString& nodeKey, int rootClass, bool noDial, const OperLookup& oper)
        : m_nodeKey(nodeKey), m_rootClass(rootClass), m_noDial(noDial), m_oper(oper)
    {
    }

    std::optional<OperationChoices> read(const QString& code, const QStringList& firstChoices)
    {
        for (const QString& first : firstChoices) {
            if (auto found = readAfterFirst(code, first))
                return found;
        }
        return std::nullopt;
    }

private:
    std::optional<QString> encode(const OperationChoices& choices) const
    {
        try {
            return m_noDial ? NoDialCode(choices, m_oper)
                            : NodeCode(m_nodeKey, m_rootClass, choices, m_oper);
        } catch (const Error&) {
            return std::nullopt;
        }
    }

    std::optional<OperationChoices> readAfterFirst(const QString& code, const QString& first)
    {
        OperationChoices choices{first, {}, {}};
        const std::optional<QString> alone = encode(choices);
        if (!alone)
            return std::nullopt;
        if (*alone == code)
            return choices;
        const QString firstField = alone->chopped(2); // an empty second choice writes "%%"
        if (!code.startsWith(firstField))
            return std::nullopt;
        for (int second = 0; second <= largestPosition; ++second) {
            choices.second = QString::number(second);
            choices.third.clear();
            const std::optional<QString> withSecond = encode(choices);
            if (!withSecond)
                continue;
            if (*withSecond == code)
                return choices;
            // An empty third choice writes "%", or "@@" where it is packed as a letter pair.
            const qsizetype emptyThird = withSecond->endsWith(u'%') ? 1 : 2;
            const QString fields = withSecond->chopped(emptyThird);
            if (!code.startsWith(fields) || code.size() == fields.size())
                continue;
            for (const QString& third : thirdCandidates(code.mid(fields.size()))) {
                choices.third = third;
                if (encode(choices) == code)
                    return choices;
            }
        }
        return std::nullopt;
    }

    QString m_nodeKey;
    int m_rootClass;
    bool m_noDial;
    const OperLookup& m_oper;
};

} // namespace

std::optional<OperationChoices> choicesOutsideLists(const QString& nodeKey, int rootClass,
                                                    bool noDial, const QString& code,
                                                    const QStringList& firstCodes,
                                                    const OperLookup& oper)
{
    if (code.isEmpty() || code == u"%%%"_s)
        return std::nullopt;
    QStringList firstChoices;
    if (!noDial && (rootClass == 2 || rootClass == 3)) {
        for (int position = 0; position <= largestPosition; ++position)
            firstChoices << QString::number(position);
    } else {
        firstChoices = firstCodes;
        // A code no list holds is stored as it is; the exchange's codes are one letter.
        if (!firstChoices.contains(code.left(1)))
            firstChoices << code.left(1);
    }
    return OutsideReader(nodeKey, rootClass, noDial, oper).read(code, firstChoices);
}

} // namespace ivr
