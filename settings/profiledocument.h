#pragma once

#include "settings/codepage.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QStringList>
#include <optional>

namespace ivr {

// Blanks and tabs, the only white space a profile line and a name are trimmed of: an
// ideographic or no-break space at either end is part of the name.
bool isBlank(char c);
QByteArrayView trimmedBlanks(QByteArrayView bytes);
QStringView trimmedBlanks(QStringView text);

// One settings file parsed into lines, sections and entries, keeping its bytes so that a write
// can rebuild the file with only one entry changed. CR, LF and CR LF each end a line; a line
// opens a section only when its "[" has a closing "]". Names are matched without regard to case;
// the first section and, in it, the first entry of a name win.
class ProfileDocument
{
public:
    ProfileDocument() = default;
    ProfileDocument(QByteArray bytes, CodePage codePage);

    CodePage codePage() const { return m_codePage; }
    const QByteArray& bytes() const { return m_bytes; }

    // The bytes after the first "=" of the entry, as stored (not trimmed), or nothing.
    std::optional<QByteArrayView> rawValue(QStringView section, QStringView key) const;

    // One [section] key = value to set, the names as text for matching and everything encoded
    // for writing.
    struct EncodedValue
    {
        QString section;
        QString key;
        QByteArray encodedSection;
        QByteArray encodedKey;
        QByteArray encodedValue;
    };

    // The whole file with every value set, built in one pass: the same bytes as setting them one
    // after the other.
    QByteArray withValues(const QList<EncodedValue>& values) const;

    QStringList sectionNames() const;
    QStringList keyNames(QStringView section) const;
    bool hasSection(QStringView section) const { return findSection(section) != nullptr; }

    // One entry to put back as a file held it: the bytes after its "=" exactly, or its line taken
    // out when rawValue is nothing, the section's header going along when keepSection is false
    // and the entry is the section's only one.
    struct RawEdit
    {
        QString section;
        QString key;
        QByteArray encodedSection;
        QByteArray encodedKey;
        std::optional<QByteArray> rawValue;
        bool keepSection = true;
    };

    // The whole file with every edit made, a missing entry added as withValues adds it: the same
    // bytes as making them one after the other, in one pass for the usual edits of a file and
    // another only after an edit that changes which line a later one finds.
    QByteArray withRawEdits(const QList<RawEdit>& edits) const;

private:
    struct Line
    {
        qsizetype start = 0;
        qsizetype length = 0; // without the line ending
        qsizetype endingLength = 0;
        qsizetype end() const { return start + length; }
    };
    struct Entry
    {
        qsizetype line = 0;
        qsizetype valueStart = 0; // just after the "="
    };
    struct Section
    {
        QString name;
        qsizetype lastLine = 0; // the header or the last entry: where a new key goes after
        QHash<QString, Entry> entries;
        QStringList keyOrder;
        qsizetype headerLine = 0;
    };

    struct Splices;

    void parseLines();
    void parseSections();
    void addEntry(Section& section, qsizetype lineIndex);
    const Section* findSection(QStringView name) const;
    QByteArrayView lineText(const Line& line) const;
    QByteArrayView endingOf(const Line& line) const;
    QByteArray lineEnding() const;
    void addValue(Splices& splices, const EncodedValue& value, bool exactValue) const;
    QByteArray spliced(Splices& splices) const;
    QByteArray withRawEditRun(QList<RawEdit> edits, qsizetype* taken) const;

    QByteArray m_bytes;
    CodePage m_codePage = CodePage::Western;
    QList<Line> m_lines;
    QList<Section> m_sections;
    QHash<QString, qsizetype> m_firstSection; // folded name to index in m_sections
    // The section name asked for last, as given, and what it found: reads come in long runs on
    // one section. The store hands a document to one thread at a time.
    mutable QString m_lastSectionName;
    mutable qsizetype m_lastSection = -1;
};

} // namespace ivr
