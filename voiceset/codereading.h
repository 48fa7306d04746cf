#pragma once

#include "voiceset/nodecode.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace ivr {

// The stored choices that give a code, found from the code's own fields rather than from the
// editor's lists: a code that carries a value the lists do not offer (an extension above the
// largest, a position past the end of a list, a first choice no list holds) still names what
// Make wrote. firstCodes are the codes of the first list (unused where the first choice is a
// position, classes 2 and 3 of key operations). The first choices that give the code are
// returned: the first choice in list order, then the shortest second. Nothing when no stored
// choices give it.
std::optional<OperationChoices> choicesOutsideLists(const QString& nodeKey, int rootClass,
                                                    bool noDial, const QString& code,
                                                    const QStringList& firstCodes,
                                                    const OperLookup& oper);

} // namespace ivr
