#include "settings/profilestore.h"

#include "settings/filestamp.h"
#include "settings/profiledocument.h"

#include <QFile>
#include <QHash>

using namespace Qt::Literals::StringLiterals;

namespace ivr {

namespace {

// What fits the 255-byte buffer of the profile functions, less its terminating zero.
constexpr qsizetype maxValueBytes = 254;

QByteArrayView withoutMatchingQuotes(QByteArrayView bytes)
{
    if (bytes.size() >= 2 && bytes.front() == bytes.back() &&
        (bytes.front() == '"' || bytes.front() == '\''))
        return bytes.sliced(1, bytes.size() - 2);
    return bytes;
}

QString withoutTrailingBlanks(const QString& text)
{
    qsizetype end = text.size();
    while (end > 0 && (text[end - 1] == u' ' || text[end - 1] == u'\t'))
        --end;
    return text.first(end);
}

// A default that does not fit is cut like a stored value; one that fits comes back as given,
// even if the code page could not hold it.
QString cutDefault(const QString& text, CodePage codePage)
{
    const QByteArray bytes = encodeText(text, codePage);
    if (bytes.size() <= maxValueBytes)
        return text;
    return decodeText(cutToBytes(bytes, maxValueBytes, codePage), codePage);
}

bool hasLineBreakOrNul(QStringView text)
{
    return text.contains(u'\n') || text.contains(u'\r') || text.contains(QChar(u'\0'));
}

bool isWritableName(QStringView name)
{
    return !name.isEmpty() && !hasLineBreakOrNul(name);
}

bool isWritableKey(QStringView key)
{
    return isWritableName(key) && !key.contains(u'=') && !key.startsWith(u'[') &&
           !key.startsWith(u';');
}

bool isWritableSection(QStringView section)
{
    return isWritableName(section) && !section.contains(u']');
}

struct LoadedFile
{
    QByteArray bytes;
    FileStamp stamp;
};

std::optional<LoadedFile> loadFile(const QString& filePath)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The stamp of the open file, so a replace during the read is noticed at the next call.
    const auto stamp = FileStamp::ofOpenFile(file.handle());
    if (!stamp)
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return LoadedFile{std::move(bytes), *stamp};
}

} // namespace

// File times are only as fine as the file system's clock tick (a few milliseconds, or whole
// seconds on some file systems), so a file changed in place within the tick of an earlier read
// keeps its stamp. A copy is trusted on its stamp alone only once the file's modification time
// lies this far before the read that produced the copy; until then its bytes are compared.
constexpr qint64 timestampSlackSeconds = 2;

struct ProfileCache
{
    struct CachedFile
    {
        FileStamp stamp;
        FileTime readTime; // taken before the bytes were read
        std::shared_ptr<const ProfileDocument> document;

        bool trustedOnStamp() const
        {
            return stamp.modifiedBefore(readTime.minusSeconds(timestampSlackSeconds));
        }
    };
    QHash<QString, CachedFile> files;
};

ProfileStore::ProfileStore(SaveFileFactory saveFileFactory)
    : m_saveFileFactory(std::move(saveFileFactory)), m_cache(std::make_unique<ProfileCache>())
{
}

ProfileStore::~ProfileStore() = default;

ProfileStore& ProfileStore::shared()
{
    static ProfileStore store;
    return store;
}

std::shared_ptr<const ProfileDocument> ProfileStore::document(const QString& filePath,
                                                              CodePage codePage)
{
    const auto stamp = FileStamp::of(filePath);
    auto cached = m_cache->files.find(filePath);
    const bool usable = stamp && cached != m_cache->files.end() && cached->stamp == *stamp &&
                        cached->document->codePage() == codePage;
    if (usable && cached->trustedOnStamp())
        return cached->document;

    const FileTime readTime = FileTime::now();
    if (!stamp) {
        m_cache->files.remove(filePath);
        return std::make_shared<const ProfileDocument>(QByteArray(), codePage);
    }
    auto loaded = loadFile(filePath);
    if (!loaded) {
        m_cache->files.remove(filePath);
        return nullptr;
    }
    if (usable && loaded->stamp == cached->stamp && loaded->bytes == cached->document->bytes()) {
        cached->readTime = readTime;
        return cached->document;
    }
    auto document = std::make_shared<const ProfileDocument>(std::move(loaded->bytes), codePage);
    m_cache->files.insert(filePath, {loaded->stamp, readTime, document});
    return document;
}

QString ProfileStore::read(const QString& filePath, QStringView section, QStringView key,
                           const QString& defaultValue, CodePage codePage)
{
    const auto document = this->document(filePath, codePage);
    const auto raw = document ? document->rawValue(section, key) : std::nullopt;
    if (!raw)
        return cutDefault(withoutTrailingBlanks(defaultValue), codePage);
    const QByteArrayView value = withoutMatchingQuotes(trimmedBlanks(*raw));
    return decodeText(cutToBytes(value, maxValueBytes, codePage), codePage);
}

bool ProfileStore::write(const QString& filePath, QStringView section, QStringView key,
                         QStringView value, CodePage codePage)
{
    const QStringView sectionName = section.trimmed();
    const QStringView keyName = key.trimmed();
    if (!isWritableSection(sectionName) || !isWritableKey(keyName) || hasLineBreakOrNul(value))
        return false;
    if (!isEncodable(sectionName, codePage) || !isEncodable(keyName, codePage) ||
        !isEncodable(value, codePage))
        return false;

    const auto document = this->document(filePath, codePage);
    // A file that is there but cannot be read must not be replaced by one entry alone.
    if (!document)
        return false;
    const QByteArray bytes =
        document->withValue(sectionName, keyName, encodeText(sectionName, codePage),
                            encodeText(keyName, codePage), encodeText(value, codePage));

    const FileTime writeTime = FileTime::now();
    std::unique_ptr<QSaveFile> file =
        m_saveFileFactory ? m_saveFileFactory(filePath) : std::make_unique<QSaveFile>(filePath);
    // Never create the folder: a write for a library that does not exist is dropped.
    if (!file->open(QIODevice::WriteOnly))
        return false;
    if (file->write(bytes) != bytes.size()) {
        file->cancelWriting();
        return false;
    }
    if (!file->commit())
        return false;
    remember(filePath, bytes, codePage, writeTime);
    return true;
}

// The file just written is the one the next call most likely reads.
void ProfileStore::remember(const QString& filePath, const QByteArray& bytes, CodePage codePage,
                            FileTime writeTime)
{
    const auto stamp = FileStamp::of(filePath);
    if (stamp && stamp->size == bytes.size()) {
        m_cache->files.insert(filePath, {*stamp, writeTime,
                                         std::make_shared<const ProfileDocument>(bytes, codePage)});
    } else {
        m_cache->files.remove(filePath);
    }
}

QStringList ProfileStore::sections(const QString& filePath, CodePage codePage)
{
    const auto document = this->document(filePath, codePage);
    return document ? document->sectionNames() : QStringList();
}

QStringList ProfileStore::keys(const QString& filePath, QStringView section, CodePage codePage)
{
    const auto document = this->document(filePath, codePage);
    return document ? document->keyNames(section) : QStringList();
}

void ProfileStore::clear()
{
    m_cache->files.clear();
}

} // namespace ivr
