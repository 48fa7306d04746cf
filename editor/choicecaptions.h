#pragma once

#include "editor/operationlists.h"
#include "settings/settings.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace ivr {

// One stored operation choice: its caption and, when it was found in its list, its option (the
// first choice of a code list has none).
struct ChosenOperation
{
    QString caption;
    std::optional<OperationOption> option;
};

// A node's stored operation choices in list order (first, second, third), read like the captions.
QList<ChosenOperation> keyOperationChoices(const Settings& settings, const QString& nodeKey,
                                           int rootClass, SeriesLimits limits);
QList<ChosenOperation> noDialOperationChoices(const Settings& settings, const QString& nodeKey,
                                              SeriesLimits limits);

// The captions of a node's stored operation choices, in list order (first, second, third), as
// the node pane would show them. Reading them writes nothing, unlike selecting the node in the
// editor, which stores the defaults it falls back to. A stored position outside its list shows as
// "#" and the position, so that a damaged choice is visible rather than hidden.
QStringList keyOperationCaptions(const Settings& settings, const QString& nodeKey, int rootClass,
                                 SeriesLimits limits);
QStringList noDialOperationCaptions(const Settings& settings, const QString& nodeKey,
                                    SeriesLimits limits);

// The largest extension and group numbers of the current library ([SYS], 256 and 32 when missing).
SeriesLimits librarySeriesLimits(const Settings& settings);

} // namespace ivr
