/*
 * Holds the model choice, the segments and the keys of the page and moves them between the
 * settings file and memory. load settles the model first, because the number of values a key may
 * take depends on it, and then reads segments and keys. Changes go through the setters, which
 * apply the enable rule and the value ranges, and Save turns the state back into text entries. A
 * model or key entry that cannot be interpreted keeps its stored text and is written back
 * unchanged. m_savedEntries is the state as of the last reload or Save.
 */
#include "editor/segmentconfig.h"

#include "catalogue/pbxmodels.h"
#include "settings/conversions.h"
#include "settings/error.h"
#include "settings/language.h"
#include "settings/profilestore.h"

#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace ivr {

namespace {

constexpr int DefaultModelIndex = 2;

// A whole number read from a stored text; nothing when it does not fit.
std::optional<int> storedWholeNumber(QStringView text)
{
    try {
        return WholeNumber(text);
    } catch (const OverflowError&) {
        return std::nullopt;
    }
}

// A stored entry split at its first comma; a file name may itself contain commas.
struct StoredPair
{
    QString first;
    std::optional<QString> second;
};

// "1,a,b.mp3" gives "1" and "a,b.mp3". "1," has an empty second part while "1" has none, a
// difference reloadKey depends on.
StoredPair splitEntry(const QString& entry)
{
    const qsizetype comma = entry.indexOf(u',');
    if (comma < 0)
        return {entry, std::nullopt};
    return {entry.left(comma), entry.mid(comma + 1)};
}

} // namespace

// A result of 0 means the type has no value to choose, and setKeyType then leaves the value at -1.
int keyValueCount(int keyType, int modelIndex)
{
    switch (keyType) {
    case 1:
        return modelIndex == 2 ? 1 : 5;
    case 2:
        if (modelIndex == 0)
            return 255;
        return modelIndex == 1 ? 32 : 8;
    case 3:
    case 4:
        return modelIndex == 2 ? 2 : 32;
    default:
        return 0;
    }
}

QStringList keyValueTexts(const Installation& installation, int keyType, int modelIndex)
{
    const int count = keyValueCount(keyType, modelIndex);
    QStringList texts;
    texts.reserve(count);
    for (int i = 0; i < count; ++i) {
        if (keyType == 1)
            texts << LoadText(installation, u"frmMainMode1", QString::number(1030 + i));
        else
            texts << QString::number(i + 1);
    }
    return texts;
}

QStringList keyTypeTexts(const Installation& installation)
{
    QStringList texts;
    for (int i = 0; i < KeyTypeCount; ++i)
        texts << LoadText(installation, u"frmMainMode1", QString::number(1020 + i));
    return texts;
}

QString segmentSettingsKey(int s)
{
    return u"ogm"_s + QString::number(s);
}

QString keySettingsKey(int k)
{
    // k runs through the sections one after another: the quotient is the section and the remainder
    // the key within it.
    return u"ogm%1_%2"_s.arg(k / KeysPerSection).arg(k % KeysPerSection);
}

void SegmentConfig::load()
{
    const ProfileStore::ReadScope readScope;
    m_models = pbxModelNames(m_settings);
    m_storedModelEntry = m_settings.ReadLibraryValue(u"PbxType"_s, u"jx"_s, u"2"_s);
    // An index that does not fit is as unknown as one beyond the list: nothing is selected and
    // the keys keep the lists of the default model.
    m_modelIndex = storedWholeNumber(m_storedModelEntry).value_or(-1);
    if (m_modelIndex < 0 || m_modelIndex >= m_models.size()) {
        m_modelSelection = -1;
        if (m_modelIndex < 0)
            m_modelIndex = DefaultModelIndex;
        reload();
        return;
    }
    // m_modelIndex already equals the argument, so this call takes the branch of selectModel that
    // reloads from the file.
    selectModel(m_modelIndex);
}

// Choosing the current model again rereads the file and drops unsaved changes. Another model
// resets the keys to type 0, as their values may not exist there, and leaves the segments alone.
// Nothing is written before Save.
void SegmentConfig::selectModel(int index)
{
    m_modelSelection = index;
    if (index == m_modelIndex) {
        reload();
        return;
    }
    resetKeysToTypeZero();
    m_modelIndex = index;
}

void SegmentConfig::reload()
{
    for (int s = 0; s < SegmentCount; ++s)
        reloadSegment(s);
    for (int k = 0; k < KeyCount; ++k)
        reloadKey(k);
    // Taken from the state in memory, not from the raw text, so an entry "2" is remembered as
    // "2,0", the form Save would write.
    m_savedEntries = entries();
}

void SegmentConfig::reloadSegment(int s)
{
    const StoredPair pair =
        splitEntry(m_settings.ReadLibraryValue(u"FileName"_s, segmentSettingsKey(s), u"0,"_s));
    // Only 1 means ticked; any other number shows the segment switched off.
    setTicked(s, storedWholeNumber(pair.first) == 1);
    m_segments[s].fileName = pair.second.value_or(QString());
}

void SegmentConfig::reloadKey(int k)
{
    const QString entry = m_settings.ReadLibraryValue(u"FileName"_s, keySettingsKey(k), u"2"_s);
    const StoredPair pair = splitEntry(entry);
    const std::optional<int> type = storedWholeNumber(pair.first);
    if (!type || *type < 0 || *type >= KeyTypeCount) {
        // The raw entry is kept so that keyEntry can write it back unchanged until a type is
        // chosen.
        m_keys[k] = KeyState{-1, -1, entry};
        return;
    }
    // Must come before the value is set, because it selects the type's first value and fixes the
    // range checked below.
    setKeyType(k, *type);
    if (*type == 0 || pair.first == u"0"_s)
        return;
    // Without a value part the key keeps the first entry that the type handler selected.
    if (!pair.second)
        return;
    const std::optional<int> value = storedWholeNumber(*pair.second);
    if (value && *value >= 0 && *value < valueCount(k))
        m_keys[k].value = *value;
    else
        m_keys[k] = KeyState{*type, -1, entry};
}

void SegmentConfig::resetKeysToTypeZero()
{
    for (KeyState& key : m_keys)
        key = KeyState{0, -1, QString()};
}

void SegmentConfig::setTicked(int s, bool ticked)
{
    m_segments.at(s).ticked = ticked;
    applyEnableRule(s);
}

// Segments below SectionCount also switch their section. Segment 1 decides in addition whether
// segment 2 can be ticked at all, and unticking 1 unticks 2. That inner setTicked call comes back
// here with s = 2 and goes no deeper.
void SegmentConfig::applyEnableRule(int s)
{
    SegmentState& segment = m_segments.at(s);
    segment.titleEnabled = segment.ticked;
    segment.boxEnabled = segment.ticked;
    if (s >= SectionCount)
        return;
    m_sectionEnabled.at(s) = segment.ticked;
    if (s != 1)
        return;
    SegmentState& second = m_segments[2];
    second.checkEnabled = segment.ticked;
    if (!segment.ticked && second.ticked)
        setTicked(2, false);
}

void SegmentConfig::setFileName(int s, const QString& fileName)
{
    m_segments.at(s).fileName = fileName;
}

// Discards an unresolved entry and selects the first value, so a caller that wants another value
// must call setKeyValue afterwards.
void SegmentConfig::setKeyType(int k, int type)
{
    KeyState& key = m_keys.at(k);
    key.type = type;
    key.unresolvedEntry.clear();
    key.value = keyValueCount(type, m_modelIndex) > 0 ? 0 : -1;
}

void SegmentConfig::setKeyValue(int k, int value)
{
    KeyState& key = m_keys.at(k);
    // A value outside the current type's list is ignored and the key stays as it was, its
    // unresolved entry included.
    if (value < 0 || value >= valueCount(k))
        return;
    key.value = value;
    key.unresolvedEntry.clear();
}

QString SegmentConfig::segmentEntry(int s) const
{
    const SegmentState& segment = m_segments.at(s);
    return (segment.ticked ? u"1,"_s : u"0,"_s) + segment.fileName;
}

QString SegmentConfig::keyEntry(int k) const
{
    const KeyState& key = m_keys.at(k);
    if (!key.resolved())
        return key.unresolvedEntry;
    // Type 0 holds -1 in memory but is written as "0,0".
    const int value = key.type == 0 ? 0 : key.value;
    return QString::number(key.type) + u',' + QString::number(value);
}

QStringList SegmentConfig::entries() const
{
    // With no model selected the stored text stands in, so an unknown model is not replaced by the
    // default one.
    QStringList result{m_modelSelection >= 0 ? QString::number(m_modelSelection)
                                             : m_storedModelEntry};
    for (int s = 0; s < SegmentCount; ++s)
        result << segmentEntry(s);
    for (int k = 0; k < KeyCount; ++k)
        result << keyEntry(k);
    return result;
}

SegmentConfig::Shown SegmentConfig::shown() const
{
    return Shown{m_modelSelection, m_modelIndex, m_segments, m_sectionEnabled, m_keys};
}

// Puts back what shown() captured. m_savedEntries and m_storedModelEntry are not part of it, so
// what counts as saved does not move.
void SegmentConfig::restore(const Shown& shown)
{
    m_modelSelection = shown.modelSelection;
    m_modelIndex = shown.modelIndex;
    m_segments = shown.segments;
    m_sectionEnabled = shown.sectionEnabled;
    m_keys = shown.keys;
}

// Writes the model, then the segments, then the keys, and carries on after a refusal. A refused
// segment or key is reread, so memory again matches the file.
QList<ValueRefusal> SegmentConfig::Save()
{
    QList<ValueRefusal> refusals;
    const QString model =
        m_modelSelection >= 0 ? QString::number(m_modelSelection) : m_storedModelEntry;
    if (auto refusal =
            storeValue(m_settings, u"jx"_s, model, [&] { return m_settings.WritePbxModel(model); }))
        refusals.append(*refusal);
    const auto store = [&](const QString& key, const QString& value) {
        auto refusal = storeValue(m_settings, key, value,
                                  [&] { return m_settings.WriteFileNameValue(key, value); });
        if (refusal)
            refusals.append(*refusal);
        return !refusal;
    };
    for (int s = 0; s < SegmentCount; ++s) {
        if (!store(segmentSettingsKey(s), segmentEntry(s)))
            reloadSegment(s);
    }
    for (int k = 0; k < KeyCount; ++k) {
        if (!store(keySettingsKey(k), keyEntry(k)))
            reloadKey(k);
    }
    // Must follow the rereads above, so that refused values are not remembered as saved.
    m_savedEntries = entries();
    return refusals;
}

} // namespace ivr
