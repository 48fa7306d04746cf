/*
 * Works back from the file names of a multi-segment set to the configuration that would write
 * them. Each name is sorted into a segment prompt, a key file or a note that it was not decoded;
 * only then are the prompts chosen, the PBX model settled and the key values checked against it.
 * That order matters because the names carry no model, so it can only be judged once every key is
 * known. Doubts go to the ambiguous notes, and what could not be used goes to notDecoded.
 */
#include "voiceset/segmentsetdecoder.h"

#include "voiceset/segmentplan.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace ivr {

namespace {

int letterNibble(QChar c)
{
    // The letters run from @ for 0 to O for 15, so Z is no nibble and an EZ code can never be read
    // as a letter pair.
    return c >= u'@' && c <= u'O' ? c.unicode() - u'@' : -1;
}

int codeDigitNumber(QChar c)
{
    // Base 32: 0 to 9, then A for 10 up to V for 31.
    if (c >= u'0' && c <= u'9')
        return c.unicode() - u'0';
    if (c >= u'A' && c <= u'V')
        return c.unicode() - u'A' + 10;
    return -1;
}

bool modelHoldsAll(const SegmentSetDecoding& decoding, int model)
{
    // Type 0 marks an unused key, which fits every model. Values count from 0, so one equal to the
    // list's length is already outside it.
    for (int k = 0; k < KeyCount; ++k) {
        if (decoding.keyTypes[k] != 0 &&
            decoding.keyValues[k] >= keyValueCount(decoding.keyTypes[k], model))
            return false;
    }
    return true;
}

} // namespace

std::optional<std::pair<int, int>> decodeSegmentKeyCode(const QString& code)
{
    if (code.size() != 3)
        return std::nullopt;
    // EAB gives type 2 with 1 * 16 + 2 = 18, and F2C gives type 4 with 12. A bad last character
    // after F0 or F2 leaves -1, which is refused below. isDigit also accepts digits of other
    // scripts; rebuilding the code rules those out.
    std::optional<std::pair<int, int>> result;
    if (code.startsWith(u"EZ"_s) && code[2].isDigit())
        result = std::pair{1, code[2].digitValue()};
    else if (code.startsWith(u"F0"_s) || code.startsWith(u"F2"_s))
        result = std::pair{code[1] == u'0' ? 3 : 4, codeDigitNumber(code[2])};
    else if (code[0] == u'E' && letterNibble(code[1]) >= 0 && letterNibble(code[2]) >= 0)
        result = std::pair{2, letterNibble(code[1]) * 16 + letterNibble(code[2])};
    // Only what the name builder gives back exactly is a reading.
    if (!result || result->second < 0 || segmentKeyCode(result->first, result->second) != code)
        return std::nullopt;
    return result;
}

SegmentSetDecoding decodeSegmentSet(QStringList fileNames, std::optional<int> modelIndex,
                                    int modelCount)
{
    // Sorting makes the result independent of the order in which the folder was listed. If two
    // names give the same key, the later one in this order stands.
    std::sort(fileNames.begin(), fileNames.end());
    SegmentSetDecoding decoding;
    std::array<QStringList, SegmentCount> found{};
    for (const QString& name : std::as_const(fileNames)) {
        if (name == u"SFTONE.wav"_s)
            continue;
        bool isSegmentFile = false;
        for (int s = 0; s < SegmentCount && !isSegmentFile; ++s) {
            if (segmentPromptFileNames(s).contains(name)) {
                found[s] << name;
                isSegmentFile = true;
            }
        }
        if (isSegmentFile)
            continue;
        // Twelve characters: key digit, section letter, %%%, three code characters and .mp3. The
        // size is tested first, so the indexing that follows stays within the name.
        const bool keyShape = name.size() == 12 && name[0].isDigit() && name[1] >= u'A' &&
                              name[1] <= u'C' && name.mid(2, 3) == u"%%%"_s &&
                              name.endsWith(u".mp3"_s);
        const auto key = keyShape ? decodeSegmentKeyCode(name.mid(5, 3)) : std::nullopt;
        if (!key) {
            decoding.notDecoded << decodeNote(
                name, {{u"1040"_s, u"Not a file the multi-segment Make writes (a segment prompt or "
                                   u"a key file)."_s}});
            continue;
        }
        const int section = name[1].unicode() - u'A';
        const int k = section * KeysPerSection + name[0].digitValue();
        decoding.keyTypes[k] = key->first;
        decoding.keyValues[k] = key->second;
        decoding.sectionHasKeys[section] = true;
    }
    for (int s = 0; s < SegmentCount; ++s) {
        if (found[s].isEmpty())
            continue;
        // The first of the segment's names is preferred. If only W04%%0%%.mp3 is there for segment
        // 3, that name is taken instead and the missing one is noted below.
        decoding.fileNames[s] = segmentPromptFileNames(s).front();
        if (!found[s].contains(decoding.fileNames[s]))
            decoding.fileNames[s] = found[s].front();
        if (found[s].size() < segmentPromptFileNames(s).size())
            decoding.ambiguous << decodeNote(
                found[s].front(), {{u"1041"_s,
                                    u"Make writes this prompt under the names %1; only this one "
                                    u"is in the folder."_s,
                                    {segmentPromptFileNames(s).join(u", "_s)}}});
    }
    if (decoding.fileNames[0].isEmpty())
        decoding.notDecoded << decodeNote(
            QString(), {{u"1042"_s,
                         u"The folder holds no file %1, which every multi-segment set has."_s,
                         {segmentPromptFileNames(0).front()}}});

    // A model given by the caller is taken as it is, even if it lacks some values. Otherwise model
    // 2 is tried first, and the search runs only if it does not fit. If no model fits, modelIndex
    // keeps its initial value and the loop below drops the keys that exceed it.
    if (modelIndex) {
        decoding.modelIndex = *modelIndex;
    } else if (!modelHoldsAll(decoding, 2)) {
        for (int model = 0; model < modelCount; ++model) {
            if (modelHoldsAll(decoding, model)) {
                decoding.modelIndex = model;
                decoding.ambiguous << decodeNote(
                    QString(), {{u"1043"_s,
                                 u"The names do not tell the PBX model; model %1 was taken, the "
                                 u"first whose lists offer every key value."_s,
                                 {QString::number(model)}}});
                break;
            }
        }
    }
    // Runs after the model is settled. The note rebuilds the file name from type and value, so it
    // must be made before both are reset; type 0 then leaves the key unused.
    for (int k = 0; k < KeyCount; ++k) {
        if (decoding.keyTypes[k] == 0 ||
            decoding.keyValues[k] < keyValueCount(decoding.keyTypes[k], decoding.modelIndex))
            continue;
        decoding.notDecoded << decodeNote(
            segmentKeyFileName(k, segmentKeyCode(decoding.keyTypes[k], decoding.keyValues[k])),
            {{u"1044"_s,
              u"Model %1 offers no value %2 for key %3 of section %4."_s,
              {QString::number(decoding.modelIndex), QString::number(decoding.keyValues[k] + 1),
               QString::number(k % KeysPerSection), QString(QChar(u'A' + k / KeysPerSection))}}});
        decoding.keyTypes[k] = 0;
        decoding.keyValues[k] = 0;
    }
    return decoding;
}

} // namespace ivr
