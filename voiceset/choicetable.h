#pragma once

#include "editor/operationlists.h"
#include "voiceset/nodecode.h"
#include "voiceset/templatevalues.h"

#include <QHash>
#include <QString>

namespace ivr {

// The choices that give one code, and how many other choices give the same code.
struct CodeChoice
{
    OperationChoices choices;
    int alternatives = 0;
};

// Every code a node can carry, each with the first choice in list order that gives it: the
// choices the editor's lists offer (nothing chosen included), each run through the name
// builders. Reading a code back is then a lookup, and every decoded choice names the same file
// again.
class ChoiceTable
{
public:
    const CodeChoice* find(const QString& code) const;
    void add(const QString& code, const OperationChoices& choices);
    qsizetype size() const { return m_codes.size(); }

private:
    QHash<QString, CodeChoice> m_codes;
};

// The largest extension and group numbers of the library ([SYS] extMaxNum, groupMaxNum), which
// the numbered series of the lists run to.
SeriesLimits seriesLimits(const TemplateValues& values);

// The key-operation codes of a node under a root of that class.
ChoiceTable nodeChoiceTable(const QString& nodeKey, int rootClass, const TemplateValues& values);
// The no-dial codes, the same for every node.
ChoiceTable noDialChoiceTable(const TemplateValues& values);

} // namespace ivr
