#pragma once

#include "settings/installation.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace ivr {

// One sentence of a note as the language files hold it: its key in [frmImport], its English
// wording (what the language file of a language lacking the key is replaced by) and the values
// that fill %1, %2 and so on, as they are in every language.
struct NoteText
{
    QString textKey;
    QString english;
    QStringList arguments = {};

    bool operator==(const NoteText&) const = default;
};

// A file name that could not be read back, or that was read back with a choice among several,
// and why: in English, and sentence by sentence for the interface language.
struct DecodeNote
{
    QString fileName; // "" when the note is about the folder as a whole
    QString reason;   // the English sentences, filled in
    QList<NoteText> texts;
};

// The note on fileName made of these sentences.
DecodeNote decodeNote(const QString& fileName, const QList<NoteText>& texts);

// The note's sentences in the installation's language, each filled in with its values; the
// English sentence stands in for a key the language file lacks, so a note never reads as empty.
QString noteText(const Installation& installation, const DecodeNote& note);

// "file name: note" in the installation's language, or the note alone when it names no file.
QString noteLine(const Installation& installation, const DecodeNote& note);

} // namespace ivr
