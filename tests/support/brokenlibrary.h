#pragma once

#include "settings/settings.h"
#include "support/programfolder.h"

namespace ivr::test {

// The ways an installed program folder is broken to show each problem that stops Make. The menu
// breakages act on the delivered Default library, the segment ones on MultiSegment.
enum class Breakage
{
    MissingPrompt,        // Default/src/sales.mp3, the prompt of node 11, is gone
    KeyTooLong,           // node 121111: six characters
    HoldTimeOutOfRange,   // HoldTime 99999, beyond a 16-bit number
    ModelIndexNoNumber,   // jx "x"
    RefusedOutputFolder,  // the output folder is the library's source folder
    OutputFolderLink,     // the output folder is a link to another folder
    MissingTone,          // tone/SFTONE.wav is gone
    MissingSegmentPrompt, // segment 3 ticked with gone.mp3, which Make copies twice
    KeyValueBeyondList,   // key 3 of section 0: type 2, value index 300
    Several               // sales.mp3 and night.mp3 gone, and HoldTime 99999
};

void breakLibrary(const TemporaryProgramFolder& folder, const Settings& settings,
                  Breakage breakage);

} // namespace ivr::test
