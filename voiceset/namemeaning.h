#pragma once

#include "voiceset/nodecode.h"
#include "voiceset/templatevalues.h"

#include <QString>
#include <optional>

namespace ivr {

// The words for what the file of a node says, from the captions of the shown language: the node's
// path as the tree shows it, then the chosen operations as the lists show them, e.g.
// "Day menu\Key #1: Transfer to extension, Extension #2". noDial names the no-dial handling.
QString nodeMeaning(const Installation& installation, const TemplateValues& values,
                    const QString& nodeKey, int rootClass, const OperationChoices& choices,
                    bool noDial);

// The node's path alone, "Day menu\Key #1".
QString nodePath(const Installation& installation, const TemplateValues& values,
                 const QString& nodeKey, int rootClass);

// The words for the chosen operations alone, "Transfer to extension, Extension #2".
QString choiceWords(const Installation& installation, const TemplateValues& values,
                    const QString& nodeKey, int rootClass, const OperationChoices& choices,
                    bool noDial);

// The number of the chosen option of a numbered series (text key seriesKey, such as "4115" for
// the number length) among the node's choices, or nothing when no choice is of that series.
std::optional<int> chosenSeriesNumber(const TemplateValues& values, const QString& nodeKey,
                                      int rootClass, const OperationChoices& choices, bool noDial,
                                      QStringView seriesKey);

} // namespace ivr
