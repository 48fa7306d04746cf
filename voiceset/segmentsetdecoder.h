#pragma once

#include "editor/segmentconfig.h"
#include "voiceset/menusetdecoder.h"

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace ivr {

// What the multi-segment editor must show for its Make to write exactly the names that were
// read. Whether a segment file is a prompt or segment 0's empty file is a matter of its bytes,
// which the caller looks at.
struct SegmentSetDecoding
{
    int modelIndex = 2;
    // The file each segment's prompt is read from ("" when the folder has none); segments 3 and
    // 4 are written twice, the first name of the pair is given.
    std::array<QString, SegmentCount> fileNames{};
    // Whether a section's keys have files: its segment was ticked, with a prompt or without.
    std::array<bool, SectionCount> sectionHasKeys{};
    std::array<int, KeyCount> keyTypes{}; // 0 for a key without a file
    std::array<int, KeyCount> keyValues{};
    QList<DecodeNote> notDecoded;
    QList<DecodeNote> ambiguous;
};

// The key type and value index whose key file code this is, or nothing.
std::optional<std::pair<int, int>> decodeSegmentKeyCode(const QString& code);

// Reads the names of a multi-segment voice file set. The model is modelIndex when given (values
// its lists do not offer are reported); otherwise the editor's default model 2 when its lists
// hold every value, else the first of modelCount models whose lists do, which is reported.
SegmentSetDecoding decodeSegmentSet(QStringList fileNames, std::optional<int> modelIndex,
                                    int modelCount);

} // namespace ivr
