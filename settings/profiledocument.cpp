#include "settings/profiledocument.h"

#include <QSet>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace ivr {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

QByteArrayView trimmedBlanks(QByteArrayView bytes)
{
    while (!bytes.isEmpty() && isBlank(bytes.front()))
        bytes = bytes.sliced(1);
    while (!bytes.isEmpty() && isBlank(bytes.back()))
        bytes.chop(1);
    return bytes;
}

QStringView trimmedBlanks(QStringView text)
{
    const auto isBlankCharacter = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (!text.isEmpty() && isBlankCharacter(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && isBlankCharacter(text.back()))
        text.chop(1);
    return text;
}

namespace {

// Position of an ASCII byte, never matching the second byte of a double-byte character
// (GBK and Big5 trail bytes include "[", "\" and "]").
qsizetype findSingleByte(QByteArrayView bytes, char wanted, CodePage codePage)
{
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == wanted)
            return i;
        if (isLeadByte(bytes[i], codePage))
            ++i;
    }
    return -1;
}

QString foldedName(QStringView name)
{
    name = trimmedBlanks(name);
    // Names are nearly always ASCII, where folding is lowering: one pass, one allocation.
    QString folded(name.size(), Qt::Uninitialized);
    QChar* out = folded.data();
    for (const QChar c : name) {
        const char16_t unit = c.unicode();
        if (unit >= 0x80)
            return name.toString().toCaseFolded();
        *out++ = QChar(unit >= u'A' && unit <= u'Z' ? char16_t(unit + 32) : unit);
    }
    return folded;
}

} // namespace

ProfileDocument::ProfileDocument(QByteArray bytes, CodePage codePage)
    : m_bytes(std::move(bytes)), m_codePage(codePage)
{
    parseLines();
    parseSections();
}

void ProfileDocument::parseLines()
{
    qsizetype start = 0;
    while (start < m_bytes.size()) {
        Line line;
        line.start = start;
        qsizetype end = start;
        while (end < m_bytes.size() && m_bytes[end] != '\n' && m_bytes[end] != '\r')
            ++end;
        line.length = end - start;
        if (end < m_bytes.size()) {
            const bool crlf =
                m_bytes[end] == '\r' && end + 1 < m_bytes.size() && m_bytes[end + 1] == '\n';
            line.endingLength = crlf ? 2 : 1;
        }
        m_lines.append(line);
        start = line.end() + line.endingLength;
    }
}

void ProfileDocument::parseSections()
{
    qsizetype current = -1;
    for (qsizetype index = 0; index < m_lines.size(); ++index) {
        const QByteArrayView text = trimmedBlanks(lineText(m_lines[index]));
        const qsizetype close =
            text.startsWith('[') ? findSingleByte(text.sliced(1), ']', m_codePage) : -1;
        if (close >= 0) {
            const QString name = decodeText(trimmedBlanks(text.sliced(1, close)), m_codePage);
            m_sections.append(Section{name, index, {}, {}, index});
            current = m_sections.size() - 1;
            const QString folded = name.toCaseFolded();
            if (!m_firstSection.contains(folded))
                m_firstSection.insert(folded, current);
            continue;
        }
        if (current < 0 || text.isEmpty() || text.startsWith(';'))
            continue;
        addEntry(m_sections[current], index);
    }
}

void ProfileDocument::addEntry(Section& section, qsizetype lineIndex)
{
    const QByteArrayView line = lineText(m_lines[lineIndex]);
    const qsizetype equals = line.indexOf('=');
    if (equals < 0)
        return;
    const QString key = decodeText(trimmedBlanks(line.first(equals)), m_codePage);
    if (key.isEmpty())
        return;
    section.lastLine = lineIndex;
    const QString folded = key.toCaseFolded();
    if (!section.entries.contains(folded)) {
        section.entries.insert(folded, Entry{lineIndex, m_lines[lineIndex].start + equals + 1});
        section.keyOrder.append(key);
    }
}

const ProfileDocument::Section* ProfileDocument::findSection(QStringView name) const
{
    if (m_lastSection >= 0 && name == m_lastSectionName)
        return &m_sections[m_lastSection];
    const auto found = m_firstSection.constFind(foldedName(name));
    if (found == m_firstSection.cend())
        return nullptr;
    m_lastSectionName = name.toString();
    m_lastSection = *found;
    return &m_sections[m_lastSection];
}

QByteArrayView ProfileDocument::lineText(const Line& line) const
{
    return QByteArrayView(m_bytes).sliced(line.start, line.length);
}

std::optional<QByteArrayView> ProfileDocument::rawValue(QStringView section, QStringView key) const
{
    const Section* found = findSection(section);
    if (!found)
        return std::nullopt;
    const auto entry = found->entries.constFind(foldedName(key));
    if (entry == found->entries.cend())
        return std::nullopt;
    const Line& line = m_lines[entry->line];
    return QByteArrayView(m_bytes).sliced(entry->valueStart, line.end() - entry->valueStart);
}

QByteArrayView ProfileDocument::endingOf(const Line& line) const
{
    return QByteArrayView(m_bytes).sliced(line.end(), line.endingLength);
}

// New lines take the ending of the file's first line, CR LF in a file that has none yet.
QByteArray ProfileDocument::lineEnding() const
{
    for (const Line& line : m_lines) {
        if (line.endingLength > 0)
            return endingOf(line).toByteArray();
    }
    return "\r\n"_ba;
}

// Changes to the existing bytes: ranges replaced by new text, and sections the file does not have
// yet, in the order they are first named, with their entry lines.
struct ProfileDocument::Splices
{
    // Where ranges start at one place, a replaced value comes before lines inserted after it
    // and those before a line taken out.
    enum Rank
    {
        Value,
        Insertion,
        Removal
    };
    struct Splice
    {
        qsizetype start = 0;
        qsizetype end = 0;
        Rank rank = Value;
        QByteArray text;
    };
    QList<Splice> list;
    QSet<qsizetype> endedLastLines;
    QList<QByteArray> newSections;
    QHash<QString, qsizetype> newSectionIndex;
};

namespace {

QString entryName(QStringView section, QStringView key)
{
    return foldedName(section) + QChar(u'\0') + foldedName(key);
}

} // namespace

void ProfileDocument::addValue(Splices& splices, const EncodedValue& value, bool exactValue) const
{
    const QByteArray ending = lineEnding();
    const QByteArray entryText = value.encodedKey + '=' + value.encodedValue;
    const Section* section = findSection(value.section);
    if (!section) {
        const QString name = foldedName(value.section);
        auto known = splices.newSectionIndex.constFind(name);
        if (known == splices.newSectionIndex.cend()) {
            known = splices.newSectionIndex.insert(name, splices.newSections.size());
            splices.newSections.append('[' + value.encodedSection + ']' + ending);
        }
        splices.newSections[*known] += entryText + ending;
        return;
    }
    const auto entry = section->entries.constFind(foldedName(value.key));
    if (entry == section->entries.cend()) {
        const Line& line = m_lines[section->lastLine];
        const qsizetype insertAt = line.end() + line.endingLength;
        // The ending of the line above: a lone CR in front of a line that begins with LF
        // would merge with it into one CR LF. A last line without its ending gets one before
        // the first line added after it.
        const QByteArray lineEnding = line.endingLength > 0 ? endingOf(line).toByteArray() : ending;
        QByteArray text = entryText + lineEnding;
        if (line.endingLength == 0 && !splices.endedLastLines.contains(section->lastLine)) {
            splices.endedLastLines.insert(section->lastLine);
            text.prepend(lineEnding);
        }
        splices.list.append({insertAt, insertAt, Splices::Insertion, text});
        return;
    }
    const qsizetype lineEnd = m_lines[entry->line].end();
    // "key = value" keeps its blank after "="; an empty value leaves just "key =".
    qsizetype valueStart = entry->valueStart;
    if (!exactValue && !value.encodedValue.isEmpty()) {
        while (valueStart < lineEnd && isBlank(m_bytes[valueStart]))
            ++valueStart;
    }
    splices.list.append({valueStart, lineEnd, Splices::Value, value.encodedValue});
}

QByteArray ProfileDocument::spliced(Splices& splices) const
{
    std::stable_sort(splices.list.begin(), splices.list.end(),
                     [](const Splices::Splice& a, const Splices::Splice& b) {
                         return a.start != b.start ? a.start < b.start : a.rank < b.rank;
                     });
    QByteArray result;
    result.reserve(m_bytes.size() + splices.list.size() * 16);
    qsizetype copied = 0;
    for (const Splices::Splice& splice : std::as_const(splices.list)) {
        result += QByteArrayView(m_bytes).sliced(copied, splice.start - copied);
        result += splice.text;
        copied = splice.end;
    }
    result += QByteArrayView(m_bytes).sliced(copied);
    if (!splices.newSections.isEmpty() && !result.isEmpty() && !result.endsWith('\n') &&
        !result.endsWith('\r'))
        result += lineEnding();
    for (const QByteArray& section : std::as_const(splices.newSections))
        result += section;
    return result;
}

QByteArray ProfileDocument::withValues(const QList<EncodedValue>& values) const
{
    // A name given again is set on the file the values before it make, as a later write would.
    QSet<QString> names;
    for (qsizetype index = 0; index < values.size(); ++index) {
        const QString name = entryName(values[index].section, values[index].key);
        if (names.contains(name)) {
            return ProfileDocument(withValues(values.first(index)), m_codePage)
                .withValues(values.sliced(index));
        }
        names.insert(name);
    }
    Splices splices;
    for (const EncodedValue& value : values)
        addValue(splices, value, false);
    return spliced(splices);
}

namespace {

bool hasLineBreak(QByteArrayView bytes)
{
    return bytes.contains('\n') || bytes.contains('\r');
}

// An edit whose names read back from the file as given and whose value stays on its line: what
// it adds is found as that entry by the edits after it, and no other line changes its meaning.
bool isPlainEdit(const ProfileDocument::RawEdit& edit, CodePage codePage)
{
    const auto isPlainName = [codePage](const QString& name, const QByteArray& encoded) {
        return !name.isEmpty() && trimmedBlanks(name).size() == name.size() &&
               !hasLineBreak(encoded) && decodeText(encoded, codePage) == name;
    };
    return isPlainName(edit.section, edit.encodedSection) && !edit.section.contains(u']') &&
           isPlainName(edit.key, edit.encodedKey) && !edit.key.contains(u'=') &&
           !edit.key.startsWith(u'[') && !edit.key.startsWith(u';') &&
           !(edit.rawValue && hasLineBreak(*edit.rawValue));
}

} // namespace

QByteArray ProfileDocument::withRawEdits(const QList<RawEdit>& edits) const
{
    QByteArray bytes = m_bytes;
    std::optional<ProfileDocument> reparsed;
    const ProfileDocument* current = this;
    for (qsizetype done = 0; done < edits.size();) {
        qsizetype taken = 0;
        bytes = current->withRawEditRun(edits.sliced(done), &taken);
        done += taken;
        if (done < edits.size()) {
            reparsed.emplace(bytes, m_codePage);
            current = &*reparsed;
        }
    }
    return bytes;
}

// The file with as many edits from the front made as one pass makes exactly as making them one
// after the other would, at least one; taken says how many.
QByteArray ProfileDocument::withRawEditRun(QList<RawEdit> edits, qsizetype* taken) const
{
    Splices splices;
    QSet<QString> names;
    // Entries of a section as the run leaves them, never more than there are: a key given twice
    // in a section loses only its first line.
    QHash<qsizetype, qsizetype> entryCounts;
    bool added = false;
    bool removed = false;
    qsizetype index = 0;
    for (; index < edits.size(); ++index) {
        const RawEdit& edit = edits[index];
        const bool first = index == 0;
        const QString name = entryName(edit.section, edit.key);
        const bool plain = isPlainEdit(edit, m_codePage);
        // A name given again, or one that may read back as another, is found by the file the
        // edits before it make.
        if (!first && (!plain || names.contains(name)))
            break;
        names.insert(name);
        const Section* section = findSection(edit.section);
        const qsizetype sectionIndex = section ? section - m_sections.constData() : -1;
        const auto entry = section ? section->entries.constFind(foldedName(edit.key))
                                   : QHash<QString, Entry>::const_iterator();
        const bool present = section && entry != section->entries.cend();
        if (section && !entryCounts.contains(sectionIndex))
            entryCounts.insert(sectionIndex, section->entries.size());

        if (edit.rawValue) {
            // A line taken out can change where lines are added and which ending they take.
            if (!present && removed && !first)
                break;
            addValue(splices,
                     {edit.section, edit.key, edit.encodedSection, edit.encodedKey, *edit.rawValue},
                     true);
            if (!present) {
                added = true;
                if (section)
                    ++entryCounts[sectionIndex];
            }
            // A key that begins with "[" makes its line a header once the value holds a "]".
            if (present && trimmedBlanks(lineText(m_lines[entry->line])).startsWith('[')) {
                ++index;
                break;
            }
        } else if (present) {
            const Line& line = m_lines[entry->line];
            qsizetype& count = entryCounts[sectionIndex];
            const bool mayBeLast = !edit.keepSection && count <= 1;
            // The line may end the file without an ending that an added line gave it; the
            // header goes only with the section's last entry, counted exactly at a run's start.
            if (!first && (mayBeLast || (added && line.endingLength == 0)))
                break;
            splices.list.append({line.start, line.end() + line.endingLength, Splices::Removal, {}});
            --count;
            removed = true;
            if (mayBeLast && section->entries.size() == 1) {
                const Line& header = m_lines[section->headerLine];
                splices.list.append(
                    {header.start, header.end() + header.endingLength, Splices::Removal, {}});
                ++index;
                break;
            }
        }
        if (!plain) {
            ++index;
            break;
        }
    }
    *taken = index;
    return spliced(splices);
}

QStringList ProfileDocument::sectionNames() const
{
    QStringList names;
    for (const Section& section : m_sections)
        names.append(section.name);
    return names;
}

QStringList ProfileDocument::keyNames(QStringView section) const
{
    const Section* found = findSection(section);
    return found ? found->keyOrder : QStringList();
}

} // namespace ivr
