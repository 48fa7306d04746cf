#pragma once

#include "catalogue/catalogue.h"
#include "settings/installation.h"

#include <QSet>
#include <QString>
#include <optional>

namespace ivr {

// The prompts of the shared ogm/src folder that listed libraries choose for a segment, as file
// names in that folder. Nothing when the catalogue or a library's settings file cannot tell:
// whoever asks in order to remove a file then keeps every one.
std::optional<QSet<QString>> chosenSharedPrompts(const Installation& installation,
                                                 const Catalogue& catalogue);

} // namespace ivr
