#pragma once

#include "voiceset/voicesetplan.h"

#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QString>

namespace ivr {

// The files a Make wrote, each with what says its bytes: what an exported library carries so
// that, imported elsewhere, its Make can be compared with the set it made at home without the
// set itself. A copy of one of the library's own prompts, which travel with it byte for byte, is
// "prompt:" and the prompt's name; any other file is "size:md5" of its bytes.
using MadeListing = QMap<QString, QByteArray>;

// The listing of what plan writes, as UTF-8 lines "name<TAB>digest"; promptFolder is where the
// library's own prompts are. Throws Error when the plan cannot be made or a source cannot be
// read.
QByteArray madeListingText(const VoiceSetPlan& plan, const QString& promptFolder);

// Throws Error when a line is not "name<TAB>digest" or a name is there twice.
MadeListing parseMadeListing(const QByteArray& text);

// The digest of the file Make writes for entry; digests of sources already read are kept in
// sourceDigests. Throws Error when the source cannot be read.
QByteArray madeFileDigest(const VoiceSetEntry& entry, const QString& promptFolder,
                          QHash<QString, QByteArray>& sourceDigests);

} // namespace ivr
