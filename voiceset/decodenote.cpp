/*
 * Turns the sentences of a note into text twice over: the English reason is filled in once, when
 * the note is made, while the interface wording is looked up from the kept sentences on each call.
 */
#include "voiceset/decodenote.h"

#include "settings/language.h"

using namespace Qt::Literals::StringLiterals;

namespace ivr {

namespace {

const QString noteSection = u"frmImport"_s;

// Sentences follow each other with a blank, except after the full-width stop of Chinese.
QString joined(const QStringList& sentences)
{
    QString text;
    for (const QString& sentence : sentences) {
        // The stop 。 is U+3002, so it gets no blank after it; nor does another ending from U+3000
        // up, such as an ideograph.
        if (!text.isEmpty() && text.back().unicode() < 0x3000)
            text += u' ';
        text += sentence;
    }
    return text;
}

} // namespace

DecodeNote decodeNote(const QString& fileName, const QList<NoteText>& texts)
{
    QStringList sentences;
    for (const NoteText& text : texts)
        sentences << filledText(text.english, text.arguments);
    return DecodeNote{fileName, joined(sentences), texts};
}

QString noteText(const Installation& installation, const DecodeNote& note)
{
    QStringList sentences;
    for (const NoteText& text : note.texts) {
        const QString wording = LoadText(installation, noteSection, text.textKey);
        // The fallback works sentence by sentence, so one note can mix languages.
        sentences << filledText(wording.trimmed().isEmpty() ? text.english : wording,
                                text.arguments);
    }
    return joined(sentences);
}

QString noteLine(const Installation& installation, const DecodeNote& note)
{
    const QString text = noteText(installation, note);
    if (note.fileName.isEmpty())
        return text;
    const QString pattern = LoadText(installation, noteSection, u"1900");
    // A pattern without %2, an empty one included, would lose the note's text.
    return filledText(pattern.contains(u"%2"_s) ? pattern : u"%1: %2"_s, {note.fileName, text});
}

} // namespace ivr
