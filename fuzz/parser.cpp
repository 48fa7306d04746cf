// The settings-file parser on any bytes in each code page: every listed name must be found, and
// a write must read back with that one entry changed and every other entry as it was.
#include "settings/profiledocument.h"

#include <cstdint>
#include <cstdlib>

using namespace Qt::Literals::StringLiterals;

namespace {

using ivr::CodePage;
using ivr::ProfileDocument;

void require(bool condition)
{
    if (!condition)
        std::abort();
}

struct Entry
{
    QString section;
    QString key;
    QByteArray value;
};

QList<Entry> entries(const ProfileDocument& document)
{
    QList<Entry> all;
    for (const QString& section : document.sectionNames()) {
        for (const QString& key : document.keyNames(section)) {
            const auto value = document.rawValue(section, key);
            require(value.has_value());
            all.append({section, key, value->toByteArray()});
        }
    }
    return all;
}

bool sameName(const QString& a, const QString& b)
{
    return a.toCaseFolded() == b.toCaseFolded();
}

// Writes [section] key = "value" and checks the result against the entries before.
void checkWrite(const ProfileDocument& document, const QList<Entry>& before, const QString& section,
                const QString& key)
{
    const QByteArray written =
        document.withValue(section, key, ivr::encodeText(section, document.codePage()),
                           ivr::encodeText(key, document.codePage()), "value");
    const ProfileDocument after(written, document.codePage());
    const auto value = after.rawValue(section, key);
    require(value.has_value() && ivr::trimmedBlanks(*value) == "value");
    for (const Entry& entry : before) {
        if (sameName(entry.section, section) && sameName(entry.key, key))
            continue;
        const auto unchanged = after.rawValue(entry.section, entry.key);
        require(unchanged.has_value() && *unchanged == entry.value);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    static constexpr CodePage codePages[] = {CodePage::Western, CodePage::Gbk, CodePage::Big5};
    const CodePage codePage = codePages[data[0] % 3];
    const ProfileDocument document(
        QByteArray(reinterpret_cast<const char*>(data) + 1, qsizetype(size) - 1), codePage);
    const QList<Entry> before = entries(document);

    // A new section, and an entry of the file's own names whose bytes the write may not hold.
    checkWrite(document, before, u"Fuzz"_s, u"key"_s);
    if (!before.isEmpty()) {
        const Entry& last = before.last();
        if (ivr::isEncodable(last.section, codePage) && ivr::isEncodable(last.key, codePage) &&
            !last.section.contains(u']') && !last.key.startsWith(u'['))
            checkWrite(document, before, last.section, last.key);
    }
    return 0;
}
