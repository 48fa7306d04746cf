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

QByteArray ProfileDocument::withValues(const QList<EncodedValue>& values) const
{
    // A name given again is set on the file the values before it make, as a later write would.
    QSet<QString> names;
    for (qsizetype index = 0; index < values.size(); ++index) {
        const EncodedValue& value = values[index];
        const QString name = foldedName(value.section) + QChar(u'\0') + foldedName(value.key);
        if (names.contains(name)) {
            return ProfileDocument(withValues(values.first(index)), m_codePage)
                .withValues(values.sliced(index));
        }
        names.insert(name);
    }

    // Changes to the existing bytes: a range replaced by new text. Where a range starts, a
    // replaced value comes before lines inserted after it.
    struct Splice
    {
        qsizetype start = 0;
        qsizetype end = 0;
        int rank = 0;
        QByteArray text;
    };
    QList<Splice> splices;
    QSet<qsizetype> endedLastLines;
    // Sections not in the file, in the order they are first named, with their entry lines.
    const QByteArray ending = lineEnding();
    QList<QByteArray> newSections;
    QHash<QString, qsizetype> newSectionIndex;
    for (const EncodedValue& value : values) {
        const QByteArray entryText = value.encodedKey + '=' + value.encodedValue;
        const Section* section = findSection(value.section);
        if (!section) {
            const QString name = foldedName(value.section);
            auto known = newSectionIndex.constFind(name);
            if (known == newSectionIndex.cend()) {
                known = newSectionIndex.insert(name, newSections.size());
                newSections.append('[' + value.encodedSection + ']' + ending);
            }
            newSections[*known] += entryText + ending;
            continue;
        }
        const auto entry = section->entries.constFind(foldedName(value.key));
        if (entry == section->entries.cend()) {
            const Line& line = m_lines[section->lastLine];
            const qsizetype insertAt = line.end() + line.endingLength;
            // The ending of the line above: a lone CR in front of a line that begins with LF
            // would merge with it into one CR LF. A last line without its ending gets one before
            // the first line added after it.
            const QByteArray lineEnding =
                line.endingLength > 0 ? endingOf(line).toByteArray() : ending;
            QByteArray text = entryText + lineEnding;
            if (line.endingLength == 0 && !endedLastLines.contains(section->lastLine)) {
                endedLastLines.insert(section->lastLine);
                text.prepend(lineEnding);
            }
            splices.append({insertAt, insertAt, 1, text});
            continue;
        }
        const qsizetype lineEnd = m_lines[entry->line].end();
        // "key = value" keeps its blank after "="; an empty value leaves just "key =".
        qsizetype valueStart = entry->valueStart;
        if (!value.encodedValue.isEmpty()) {
            while (valueStart < lineEnd && isBlank(m_bytes[valueStart]))
                ++valueStart;
        }
        splices.append({valueStart, lineEnd, 0, value.encodedValue});
    }
    std::stable_sort(splices.begin(), splices.end(), [](const Splice& a, const Splice& b) {
        return a.start != b.start ? a.start < b.start : a.rank < b.rank;
    });

    QByteArray result;
    result.reserve(m_bytes.size() + values.size() * 16);
    qsizetype copied = 0;
    for (const Splice& splice : splices) {
        result += QByteArrayView(m_bytes).sliced(copied, splice.start - copied);
        result += splice.text;
        copied = splice.end;
    }
    result += QByteArrayView(m_bytes).sliced(copied);
    if (!newSections.isEmpty() && !result.isEmpty() && !result.endsWith('\n') &&
        !result.endsWith('\r'))
        result += ending;
    for (const QByteArray& section : newSections)
        result += section;
    return result;
}

QByteArray ProfileDocument::withRawValue(QStringView section, QStringView key,
                                         QByteArrayView encodedSection, QByteArrayView encodedKey,
                                         QByteArrayView rawValue) const
{
    const Section* found = findSection(section);
    if (!found || !found->entries.contains(foldedName(key)))
        return withValues({{section.toString(), key.toString(), encodedSection.toByteArray(),
                            encodedKey.toByteArray(), rawValue.toByteArray()}});
    const Entry& entry = found->entries[foldedName(key)];
    const Line& line = m_lines[entry.line];
    QByteArray result = m_bytes.first(entry.valueStart);
    result += rawValue;
    result += QByteArrayView(m_bytes).sliced(line.start + line.length);
    return result;
}

QByteArray ProfileDocument::withoutEntry(QStringView section, QStringView key,
                                         bool withSection) const
{
    const Section* found = findSection(section);
    if (!found)
        return m_bytes;
    const auto entry = found->entries.constFind(foldedName(key));
    if (entry == found->entries.cend())
        return m_bytes;
    const auto cut = [this](QByteArray bytes, qsizetype lineIndex) {
        const Line& line = m_lines[lineIndex];
        return bytes.remove(line.start, line.length + line.endingLength);
    };
    QByteArray result = cut(m_bytes, entry->line);
    // The header comes before the entry, so the first cut leaves its position as it was.
    if (!withSection && found->entries.size() == 1)
        result = cut(result, found->headerLine);
    return result;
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
