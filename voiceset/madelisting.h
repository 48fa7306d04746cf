#pragma once

#include "voiceset/voicesetplan.h"

#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QString>

namespace ivr {

// The files a Make wrote, each with a digest of its bytes ("size:md5"): what an exported library
// carries so that, imported elsewhere, its Make can be compared with the set it made at home
// without the set itself.
using MadeListing = QMap<QString, QByteArray>;

// The listing of what plan writes, as UTF-8 lines "name<TAB>digest". Throws Error when the plan
// cannot be made or a source cannot be read.
QByteArray madeListingText(const VoiceSetPlan& plan);

// Throws Error when a line is not "name<TAB>digest" or a name is there twice.
MadeListing parseMadeListing(const QByteArray& text);

// The digest of the file Make writes for entry; digests of sources already read are kept in
// sourceDigests, since many menus share one prompt. Throws Error when the source cannot be read.
QByteArray madeFileDigest(const VoiceSetEntry& entry, QHash<QString, QByteArray>& sourceDigests);

} // namespace ivr
