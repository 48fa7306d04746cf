#pragma once

#include <QString>
#include <functional>

namespace ivr {

// The three stored choices of a node's key operations (c0, c1, c2) or of its no-dial
// handling (u0, u1, u2), as stored; empty when not chosen.
struct OperationChoices
{
    QString first;
    QString second;
    QString third;
};

// Looks up an [Oper] entry of the library; "" when there is none.
using OperLookup = std::function<QString(const QString& key)>;

// The three-character code that tells the exchange what a menu node does. Throws
// OverflowError when a third choice does not fit the encoding it needs.
QString NodeCode(const QString& nodeKey, int rootClass, const OperationChoices& choices,
                 const OperLookup& oper);

// The code of a node's no-dial handling: the root-class-0 rules, whatever the class, except that
// a third-field substitution is written as its number.
QString NoDialCode(const OperationChoices& choices, const OperLookup& oper);

} // namespace ivr
