#pragma once

#include "settings/installation.h"
#include "voiceset/menusetdecoder.h"
#include "voiceset/templatevalues.h"

#include <QStringList>
#include <optional>

namespace ivr {

// The names of a menu-tree voice file set read against the template of one model.
struct MenuSetReading
{
    int model = 0;
    TemplateValues values;
    MenuSetDecoding decoding;
    bool modelGuessed = false; // the names did not say it: the template reading most was taken
};

// Reads the names as model modelIndex when given; otherwise as the one of modelCount models whose
// installed template reads the most names. Throws Error when no template is installed.
MenuSetReading readMenuSet(const Installation& installation, const QStringList& names,
                           std::optional<int> modelIndex, int modelCount);

} // namespace ivr
