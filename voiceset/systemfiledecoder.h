#pragma once

#include "editor/systemsettings.h"
#include "voiceset/decodenote.h"
#include "voiceset/templatevalues.h"

#include <QList>
#include <QString>

namespace ivr {

// How many entries the three option lists of the system page have: they decide between the
// readings of a name whose list positions run together (Y412006AP is 12, 0, 0 with a list of 13
// ring modes, or 1, 20, 0).
struct SystemListSizes
{
    qsizetype ringDealMode = 3;
    qsizetype followMe = 4;
    qsizetype cuiGua = 2;
};

// The sizes of the lists a library of these values offers ([SYS] ...Str).
SystemListSizes systemListSizes(const TemplateValues& values);

// The system page values that SystemFileName turns into this name, or nothing with the reason.
// Of several readings, the one whose positions the lists offer is taken; where more than one
// does, the first (shortest positions from the left) is, and a note names the others. A timing
// coded as "%" (above 31) reads as 32, which gives the same name; a note says so.
bool decodeSystemFileName(const QString& fileName, const SystemListSizes& sizes,
                          SystemSettingsState& system, NoteText& reason, QList<NoteText>& notes);

} // namespace ivr
