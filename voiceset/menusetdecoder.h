#pragma once

#include "editor/systemsettings.h"
#include "voiceset/decodenote.h"
#include "voiceset/nodecode.h"
#include "voiceset/systemfiledecoder.h"
#include "voiceset/templatevalues.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace ivr {

// One node of a decoded menu tree and the files that carry it.
struct DecodedNode
{
    QString key;
    int rootClass = 0;
    QString fileName; // its menu file; "" when the folder has none
    OperationChoices choices;
    QString noDialFileName; // "" when its no-dial handling is off
    OperationChoices noDialChoices;
};

// What a menu-tree library must hold for Make to write exactly the names that were read.
struct MenuSetDecoding
{
    // The template's roots in root order, each followed depth first by its decoded nodes.
    QList<DecodedNode> nodes;
    // The child lists of the nodes under editable (class 0) roots, for every node that has or had
    // a list in the template.
    QMap<QString, QString> childLists;
    QString systemFileName;
    // List positions and timing texts of the system page (only when systemFileName is set).
    SystemSettingsState system;
    // The ten [SYS] rows of the other-parameters page, in row order; empty without group files.
    QStringList extensionValues;
    QStringList extensionFileNames;
    QList<DecodeNote> notDecoded;
    QList<DecodeNote> ambiguous;

    const DecodedNode* node(const QString& key) const;
};

// Whether a folder listing is a menu-tree voice file set (it has a system file), a multi-segment
// one (segment 0's file and no system file), or neither.
enum class VoiceSetKind
{
    Unknown,
    Menu,
    Segment
};
VoiceSetKind voiceSetKind(const QStringList& fileNames);

// The node whose file a name is, where the library that writes it says so.
struct NameOwner
{
    QString nodeKey;
    bool noDial = false;
    bool operator==(const NameOwner&) const = default;
};

// For each name, every node whose menu or no-dial file it can be under these values, by its
// first five characters (no-dial, digits first, key first). More than one: the exchange, which
// has only the name, cannot tell the nodes apart.
QHash<QString, QList<NameOwner>> nameReadings(const QStringList& fileNames,
                                              const TemplateValues& values);

// Reads names back against the settings of a library made from the model's template (roots,
// root classes, code lists and [Oper] entries). Pure: only names and values. A name in owners is
// read only as the file of its node: a library's own names belong to the nodes its tree says,
// even where a name alone reads two ways (the file 35%%%... of node 35 under root 3 is also node
// 53's under root 5). What a code says is read from the code alone, as the exchange reads it.
MenuSetDecoding decodeMenuSet(const QStringList& fileNames, const TemplateValues& values,
                              const QHash<QString, NameOwner>& owners = {});

} // namespace ivr
