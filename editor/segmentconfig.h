#pragma once

#include "editor/valuerefusal.h"
#include "settings/settings.h"

#include <QString>
#include <QStringList>
#include <array>

namespace ivr {

inline constexpr int SegmentCount = 7;
inline constexpr int SectionCount = 3;
inline constexpr int KeysPerSection = 10;
inline constexpr int KeyCount = SectionCount * KeysPerSection;
inline constexpr int KeyTypeCount = 5;

// Number of entries in the value list of a key type for a model index; 0 for key type 0 and for
// a type outside 0..4 (no list is shown then).
int keyValueCount(int keyType, int modelIndex);

// The texts of that value list: the five (or, on model 2, one) value captions for key type 1,
// the numbers from 1 for the other types.
QStringList keyValueTexts(const Installation& installation, int keyType, int modelIndex);

// The five key-type captions.
QStringList keyTypeTexts(const Installation& installation);

struct SegmentState
{
    bool ticked = false;
    QString fileName; // exactly as shown in the box, blanks included
    bool titleEnabled = true;
    bool boxEnabled = true;
    bool checkEnabled = true;
    bool operator==(const SegmentState&) const = default;
};

struct KeyState
{
    int type = -1;  // list index of the key-type list; -1 when nothing is selected
    int value = -1; // list index of the value list; -1 when nothing is selected or no list
    // The stored entry this key was loaded from while it shows no complete selection, so that
    // a Save does not replace a value it could not show.
    QString unresolvedEntry;
    bool resolved() const { return type >= 0 && (type == 0 || value >= 0); }
    bool operator==(const KeyState&) const = default;
};

// What the multi-segment editor shows: the model, the seven segments with their enable states and
// the thirty keys. The window mirrors it; Make, Save and the command line read it.
class SegmentConfig
{
public:
    explicit SegmentConfig(const Settings& settings) : m_settings(settings) {}

    // Fills the model list and selects the stored model, which reloads segments and keys.
    void load();

    const QStringList& models() const { return m_models; }
    // The selected entry of the model list; -1 when the stored index lies outside the list.
    int modelSelection() const { return m_modelSelection; }
    // The model the shown value lists belong to.
    int modelIndex() const { return m_modelIndex; }

    // The model handler: the same index reloads from the settings file, another one resets
    // every key to type 0 and keeps the segments.
    void selectModel(int index);
    void reload();

    const SegmentState& segment(int s) const { return m_segments.at(s); }
    bool sectionEnabled(int s) const { return m_sectionEnabled.at(s); }
    void setTicked(int s, bool ticked);
    void setFileName(int s, const QString& fileName);

    const KeyState& key(int k) const { return m_keys.at(k); }
    int valueCount(int k) const { return keyValueCount(m_keys.at(k).type, m_modelIndex); }
    bool valueListVisible(int k) const { return valueCount(k) > 0; }
    // The key-type handler: refills the value list and selects its first entry.
    void setKeyType(int k, int type);
    void setKeyValue(int k, int value);

    // The stored text of each setting as Save writes it.
    QString segmentEntry(int s) const;
    QString keyEntry(int k) const;
    // Writes the model and all 37 entries of [FileName]. An entry the settings file does not
    // take keeps its stored value, which the configuration shows again; those are returned.
    QList<ValueRefusal> Save();
    // What Save writes: the model entry, then the 37 entries of [FileName].
    QStringList entries() const;

    // Whether Save would write anything other than what was last loaded from or saved to the
    // settings file.
    bool hasUnsavedChanges() const { return entries() != m_savedEntries; }
    // The entries as last loaded or saved; taking a Save back puts the earlier ones back.
    const QStringList& savedEntries() const { return m_savedEntries; }
    void setSavedEntries(const QStringList& entries) { m_savedEntries = entries; }

    // Everything the window shows, so that an edit on screen can be taken back.
    struct Shown
    {
        int modelSelection = -1;
        int modelIndex = 2;
        std::array<SegmentState, SegmentCount> segments{};
        std::array<bool, SectionCount> sectionEnabled{};
        std::array<KeyState, KeyCount> keys{};
        bool operator==(const Shown&) const = default;
    };
    Shown shown() const;
    void restore(const Shown& shown);

private:
    void applyEnableRule(int s);
    void reloadSegment(int s);
    void reloadKey(int k);
    void resetKeysToTypeZero();

    const Settings& m_settings;
    QStringList m_models;
    QString m_storedModelEntry; // written back by Save while no model is selected
    int m_modelSelection = -1;
    int m_modelIndex = 2;
    std::array<SegmentState, SegmentCount> m_segments{};
    std::array<bool, SectionCount> m_sectionEnabled{true, true, true};
    std::array<KeyState, KeyCount> m_keys{};
    QStringList m_savedEntries;
};

QString segmentSettingsKey(int s);
QString keySettingsKey(int k);

} // namespace ivr
