/*
 * Decodes the names once when the caller gives the model, and otherwise decodes them against each
 * installed template and keeps the reading that refuses the fewest names.
 */
#include "voiceset/menusetmodel.h"

#include "settings/error.h"

#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace ivr {

MenuSetReading readMenuSet(const Installation& installation, const QStringList& names,
                           std::optional<int> modelIndex, int modelCount)
{
    MenuSetReading reading;
    if (modelIndex) {
        reading.model = *modelIndex;
        reading.values = TemplateValues::ofTemplate(installation, reading.model);
        reading.decoding = decodeMenuSet(names, reading.values);
        return reading;
    }
    // Stays at -1 until a template has been decoded, so the first installed one is taken however
    // many names it refuses.
    qsizetype fewestRefused = -1;
    for (int model = 0; model < modelCount; ++model) {
        if (!QFileInfo(installation.templatePath(model)).isFile())
            continue;
        TemplateValues values = TemplateValues::ofTemplate(installation, model);
        MenuSetDecoding decoding = decodeMenuSet(names, values);
        // Only a strictly smaller count replaces the kept reading, so a tie stays with the lower
        // model number. Ambiguous names do not count.
        if (fewestRefused < 0 || decoding.notDecoded.size() < fewestRefused) {
            fewestRefused = decoding.notDecoded.size();
            reading.model = model;
            reading.values = std::move(values);
            reading.decoding = std::move(decoding);
        }
    }
    if (fewestRefused < 0)
        throw Error(u"No settings template of a PBX model is installed."_s);
    reading.modelGuessed = true;
    return reading;
}

} // namespace ivr
