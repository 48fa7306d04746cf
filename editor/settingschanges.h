#pragma once

#include "settings/codepage.h"
#include "settings/installation.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace ivr {

// One difference between two states of a library settings file, in the terms of the editors.
struct SettingsChange
{
    enum class Kind
    {
        MenuAdded,
        MenuRemoved,
        Choices, // operation choices of a menu
        Prompt,  // prompt file of a menu
        NoDial,  // no-dial switch or choices of a menu
        Segment, // a segment of the multi-segment editor
        SegmentKey,
        System, // a value of the system page
        Folder,
        Model,
        Other
    };

    Kind kind = Kind::Other;
    QString subject; // the menu key, segment number, settings key or "[section] key"
    QString detail;  // the key digit of a SegmentKey
    QString before;  // "" for kinds that show no values
    QString after;

    friend bool operator==(const SettingsChange&, const SettingsChange&) = default;
};

// What changed from one state of a settings file to the next, in file order: menus added and
// removed (by the tree their [ListView] lists describe), then one change per menu, segment or
// value that differs.
QList<SettingsChange> settingsChanges(const QByteArray& before, const QByteArray& after,
                                      CodePage codePage);

// The change in words of the installation's language.
QString describeChange(const Installation& installation, const SettingsChange& change);

} // namespace ivr
