/*
 * Reads and writes single settings of files made of sections and entries, keeping a parsed copy of
 * each file between calls. A read goes through documentForRead, which hands out the open read
 * scope's snapshot, or through document, which checks the file's stamp and parses the bytes again
 * only when the copy can no longer be relied on. A write takes the file's lock, fetches the
 * document from disk state rather than from the scope, builds the complete new bytes, replaces the
 * file and remembers the result as the new copy. Names and values are stored in the file's code
 * page, which a record inside the file may override. Failures come back as a null document or
 * false, with a text for the user where the caller passed a place for it.
 */
#include "settings/profilestore.h"

#include "files/systemerror.h"
#include "settings/filestamp.h"
#include "settings/profiledocument.h"
#include "settings/writelock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>

using namespace Qt::Literals::StringLiterals;

namespace ivr {

namespace {

// Takes off one pair of equal quotes: "a" in double or single quotes gives a, and two quotes alone
// give an empty value. A single quote character on its own, or a value whose ends differ, stays
// whole.
QByteArrayView withoutMatchingQuotes(QByteArrayView bytes)
{
    if (bytes.size() >= 2 && bytes.front() == bytes.back() &&
        (bytes.front() == '"' || bytes.front() == '\''))
        return bytes.sliced(1, bytes.size() - 2);
    return bytes;
}

// Only the end is trimmed, so a default of two blanks, a, blank becomes two blanks and a.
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
    // The limit counts encoded bytes, not characters, so the text has to be encoded just to be
    // measured.
    const QByteArray bytes = encodeText(text, codePage);
    if (bytes.size() <= maxStoredValueBytes)
        return text;
    return decodeText(cutToBytes(bytes, maxStoredValueBytes, codePage), codePage);
}

// A line break inside a value would end its line early: storing "1\ny=2" under x would also create
// an entry y.
bool hasLineBreakOrNul(QStringView text)
{
    return text.contains(u'\n') || text.contains(u'\r') || text.contains(QChar(u'\0'));
}

bool isWritableName(QStringView name)
{
    return !name.isEmpty() && !hasLineBreakOrNul(name);
}

// The value starts after the first "=", so a key a=b would be read back as key a. The tests on the
// first character expect a name already trimmed, as write passes it.
bool isWritableKey(QStringView key)
{
    return isWritableName(key) && !key.contains(u'=') && !key.startsWith(u'[') &&
           !key.startsWith(u';');
}

bool isWritableSection(QStringView section)
{
    return isWritableName(section) && !section.contains(u']');
}

// The bytes together with the stamp taken from the same open descriptor, so the two belong to one
// file even if its path is replaced meanwhile.
struct LoadedFile
{
    QByteArray bytes;
    FileStamp stamp;
};

QString nativePath(const QString& filePath)
{
    return QDir::toNativeSeparators(filePath);
}

QString cannotRead(const QString& filePath, const QString& reason)
{
    return u"%1 cannot be read: %2; it was left as it is."_s.arg(nativePath(filePath), reason);
}

QString notRegularFile(const QString& filePath)
{
    return u"%1 is not a regular file; it was left as it is."_s.arg(nativePath(filePath));
}

// Gives the whole content, or nothing with *error set; error is written without a check and must
// not be null.
std::optional<LoadedFile> loadFile(const QString& filePath, QString* error)
{
    // Without blocking: a FIFO put in the file's place between the check and the open must not
    // hang the program.
    const int fileDescriptor =
        ::open(QFile::encodeName(filePath).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fileDescriptor < 0) {
        *error = cannotRead(filePath, systemErrorText(errno));
        return std::nullopt;
    }
    QFile file;
    // From here the QFile owns the descriptor, so the early returns below close it too.
    file.open(fileDescriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
    // The stamp of the open file, so a replace during the read is noticed at the next call.
    const auto stamp = FileStamp::ofOpenFile(fileDescriptor);
    if (!stamp) {
        *error = notRegularFile(filePath);
        return std::nullopt;
    }
    QByteArray bytes = file.readAll();
    // readAll gives an empty or shortened array on failure, so only the error state tells a failed
    // read from a short file.
    if (file.error() != QFileDevice::NoError) {
        *error = cannotRead(filePath, file.errorString());
        return std::nullopt;
    }
    return LoadedFile{std::move(bytes), *stamp};
}

// Trimming comes before unquoting: blanks outside the quotes go, while blanks inside them stay
// part of the value.
QByteArrayView storedValue(QByteArrayView raw)
{
    return withoutMatchingQuotes(trimmedBlanks(raw));
}

// Nothing comes back for a missing record, for one that is not a number and for a number
// codePageFromNumber does not accept; the caller then uses its fallback.
std::optional<CodePage> recordedCodePage(const ProfileDocument& document)
{
    const auto raw = document.rawValue(codePageRecordSection, codePageRecordKey);
    if (!raw)
        return std::nullopt;
    bool isNumber = false;
    const int number = QLatin1StringView(storedValue(*raw)).toInt(&isNumber);
    return isNumber ? codePageFromNumber(number) : std::nullopt;
}

// True for empty input, so a new file passes this part of needsRecord. The cast matters where char
// is signed: there a byte of 0x80 or more is negative and would count as below 0x80.
bool isAscii(QByteArrayView bytes)
{
    return std::all_of(bytes.begin(), bytes.end(),
                       [](char byte) { return static_cast<unsigned char>(byte) < 0x80; });
}

// Whether a write is to add the file's code page: it has no record (not even one this system
// does not know) and nothing in it could be in another code page.
bool needsRecord(const ProfileDocument& document, FileCodePage codePage)
{
    return codePage.addsRecord() && !document.rawValue(codePageRecordSection, codePageRecordKey) &&
           isAscii(document.bytes());
}

// Lets callers pass null when they do not want the reason.
void setError(QString* error, const QString& description)
{
    if (error)
        *error = description;
}

} // namespace

FileCodePage FileCodePage::recordedOr(CodePage fallback)
{
    return FileCodePage(fallback, Rule::FollowsRecord);
}

FileCodePage FileCodePage::libraryFile(CodePage fallback)
{
    return FileCodePage(fallback, Rule::Recorded);
}

// The record wins only when there is one and the rule follows records; in every other case the
// fallback is the answer.
CodePage FileCodePage::with(std::optional<CodePage> recorded) const
{
    return followsRecord() && recorded ? *recorded : m_fallback;
}

// File times are only as fine as the file system's clock tick (a few milliseconds, or whole
// seconds on some file systems), so a file changed in place within the tick of an earlier read
// keeps its stamp. A copy is trusted on its stamp alone only once the file's modification time
// lies this far before the read that produced the copy; until then its bytes are compared.
constexpr qint64 timestampSlackSeconds = 2;

// State kept between calls, in two maps keyed by the path as given: two spellings of one path have
// separate copies. The files map follows the disk, while inScope holds results fixed until the
// outermost read scope ends or this store writes the file.
struct ProfileCache
{
    struct CachedFile
    {
        FileStamp stamp;
        FileTime readTime; // taken before the bytes were read
        std::shared_ptr<const ProfileDocument> document;

        // A file modified at 10:00:00 and read at 10:00:01 is not trusted, as the limit is then
        // 09:59:59; read at 10:00:05, with the limit at 10:00:03, it is.
        bool trustedOnStamp() const
        {
            return stamp.modifiedBefore(readTime.minusSeconds(timestampSlackSeconds));
        }
    };
    QHash<QString, CachedFile> files;
    // Each file as its first read in the open read scope found it.
    struct ScopedFile
    {
        FileCodePage codePage;
        // An empty document for a missing file, nothing (and why) for one that cannot be read.
        std::shared_ptr<const ProfileDocument> document;
        // Kept so that a later read in the scope reports the same reason without trying the file
        // again.
        QString error;
    };
    QHash<QString, ScopedFile> inScope;
};

ProfileStore::ProfileStore(SaveFileFactory saveFileFactory,
                           std::chrono::milliseconds writeLockTimeout)
    : m_saveFileFactory(std::move(saveFileFactory)), m_writeLockTimeout(writeLockTimeout),
      m_cache(std::make_unique<ProfileCache>())
{
}

// Defaulted here, below ProfileCache, because destroying m_cache needs the complete type.
ProfileStore::~ProfileStore() = default;

// The store is made at the first call, with default arguments.
ProfileStore& ProfileStore::shared()
{
    static ProfileStore store;
    return store;
}

// Scopes nest by counting, and only the end of the last one drops the snapshots. The store must
// outlive the scope, which keeps a reference to it.
ProfileStore::ReadScope::ReadScope(ProfileStore& store) : m_store(store)
{
    ++m_store.m_readScopes;
}

ProfileStore::ReadScope::~ReadScope()
{
    if (--m_store.m_readScopes == 0)
        m_store.m_cache->inScope.clear();
}

// Inside a scope, repeated reads of a file agree even if another process changes it in between.
// Writes call document directly instead, since they must start from what is on disk now.
std::shared_ptr<const ProfileDocument>
ProfileStore::documentForRead(const QString& filePath, FileCodePage codePage, QString* error)
{
    if (m_readScopes == 0)
        return document(filePath, codePage, error);
    const auto seen = m_cache->inScope.constFind(filePath);
    // The same file asked for under another code page rule is fetched again, and that result takes
    // this one's place in the scope.
    if (seen != m_cache->inScope.cend() && seen->codePage == codePage) {
        setError(error, seen->error);
        return seen->document;
    }
    // Collected even when this caller passes no error, because a later one in the scope may ask
    // for it.
    QString why;
    auto document = this->document(filePath, codePage, &why);
    m_cache->inScope.insert(filePath, {codePage, document, why});
    setError(error, why);
    return document;
}

// Returns the file's current document: an empty one for a missing file, which is no error, and
// null with a reason for a file that is there but cannot be used. The error text is cleared first,
// so an old message never survives a success.
std::shared_ptr<const ProfileDocument> ProfileStore::document(const QString& filePath,
                                                              FileCodePage codePage, QString* error)
{
    QString ignored;
    QString& why = error ? *error : ignored;
    why.clear();
    bool isMissing = false;
    const auto stamp = FileStamp::of(filePath, &isMissing);
    auto cached = m_cache->files.find(filePath);
    // A matching stamp is not enough: the copy must also be parsed in the page this call's rule
    // leads to. A file without a record, cached as Western, is parsed again when asked for with
    // another fallback.
    const bool usable =
        stamp && cached != m_cache->files.end() && cached->stamp == *stamp &&
        cached->document->codePage() == codePage.with(recordedCodePage(*cached->document));
    if (usable && cached->trustedOnStamp())
        return cached->document;

    // Taken before the file is opened, so that a change made during the read falls within the
    // slack and the bytes are compared next time.
    const FileTime readTime = FileTime::now();
    if (!stamp) {
        m_cache->files.remove(filePath);
        if (isMissing)
            return std::make_shared<const ProfileDocument>(QByteArray(), codePage.fallback());
        // There is no stamp, yet the file is not known to be missing: if the path exists it is
        // something like a folder, otherwise the way to it is barred.
        why = QFileInfo::exists(filePath)
                  ? notRegularFile(filePath)
                  : cannotRead(filePath, u"its folder cannot be searched"_s);
        return nullptr;
    }
    auto loaded = loadFile(filePath, &why);
    if (!loaded) {
        m_cache->files.remove(filePath);
        return nullptr;
    }
    // Same stamp and same bytes: the parsed document is kept and only its read time moves on, so
    // once the file has been left alone long enough the stamp alone will do.
    if (usable && loaded->stamp == cached->stamp && loaded->bytes == cached->document->bytes()) {
        cached->readTime = readTime;
        return cached->document;
    }
    auto document =
        std::make_shared<const ProfileDocument>(std::move(loaded->bytes), codePage.fallback());
    // The record is ASCII, so the document parsed in any code page finds it.
    const CodePage recorded = codePage.with(recordedCodePage(*document));
    // Names and matching depend on the code page, so a record naming another page means parsing
    // the same bytes a second time.
    if (recorded != document->codePage())
        document = std::make_shared<const ProfileDocument>(document->bytes(), recorded);
    // Replaces an older copy; callers still holding that document keep it alive through their
    // shared pointer.
    m_cache->files.insert(filePath, {loaded->stamp, readTime, document});
    return document;
}

// A missing entry, a missing file and an unreadable file all give the default; only error tells
// the last apart. An entry that is there but empty, such as "key=", gives an empty text and not
// the default.
QString ProfileStore::read(const QString& filePath, QStringView section, QStringView key,
                           const QString& defaultValue, FileCodePage codePage, QString* error)
{
    const auto document = documentForRead(filePath, codePage, error);
    const auto raw = document ? document->rawValue(section, key) : std::nullopt;
    const CodePage page = document ? document->codePage() : codePage.fallback();
    if (!raw)
        return cutDefault(withoutTrailingBlanks(defaultValue), page);
    // The cut is made on bytes, after trimming and unquoting, so outer blanks and quotes do not
    // use up the limit.
    return decodeText(cutToBytes(storedValue(*raw), maxStoredValueBytes, page), page);
}

CodePage ProfileStore::codePageOf(const QString& filePath, FileCodePage codePage)
{
    const auto document = documentForRead(filePath, codePage);
    return document ? document->codePage() : codePage.fallback();
}

bool ProfileStore::write(const QString& filePath, QStringView section, QStringView key,
                         QStringView value, FileCodePage codePage, QString* error)
{
    return write(filePath, {{section.toString(), key.toString(), value.toString()}}, codePage,
                 error);
}

// Stores all the values or none: each is checked before the file is touched, and one that fails
// refuses the whole list.
bool ProfileStore::write(const QString& filePath, const QList<Value>& values, FileCodePage codePage,
                         QString* error)
{
    // These checks need no file content, so a list that can never be stored is refused without
    // waiting for the lock.
    for (const Value& value : values) {
        const QStringView sectionName = trimmedBlanks(value.section);
        const QStringView keyName = trimmedBlanks(value.key);
        if (!isWritableSection(sectionName) || !isWritableKey(keyName) ||
            hasLineBreakOrNul(value.value)) {
            setError(error,
                     u"[%1] %2 cannot be stored in %3: a name must not be empty, no text may "
                     u"hold a line break or NUL, a key no \"=\" nor a leading \"[\" or "
                     u"\";\", a section no \"]\"."_s.arg(value.section, value.key,
                                                         nativePath(filePath)));
            return false;
        }
    }
    // An empty list succeeds without taking the lock and adds no code page record either.
    if (values.isEmpty())
        return true;

    // Held until the function returns, so that reading, building and replacing form one step for
    // other users of the lock.
    const WriteLock lock(filePath, m_writeLockTimeout);
    if (!lock.isHeld()) {
        setError(error, lock.errorString());
        return false;
    }
    // Read under the lock: a write of another process that ended a moment ago is kept.
    auto document = this->document(filePath, codePage, error);
    // A file that is there but cannot be read must not be replaced by one entry alone.
    if (!document)
        return false;
    const CodePage page = document->codePage();
    QList<ProfileDocument::EncodedValue> encoded;
    encoded.reserve(values.size() + 1);
    // Put first in the list: values take effect in order, so a caller's own value for the same
    // entry still wins.
    if (needsRecord(*document, codePage)) {
        encoded.append({codePageRecordSection.toString(), codePageRecordKey.toString(),
                        codePageRecordSection.toLatin1(), codePageRecordKey.toLatin1(),
                        QByteArray::number(static_cast<int>(page))});
    }
    // A second pass, because the page to encode in is known only once the file has been read under
    // the lock.
    for (const Value& value : values) {
        const QStringView sectionName = trimmedBlanks(value.section);
        const QStringView keyName = trimmedBlanks(value.key);
        for (const QStringView text : {sectionName, keyName, QStringView(value.value)}) {
            if (!isEncodable(text, page)) {
                setError(error,
                         u"\"%1\" cannot be stored in %2: code page %3 has no place for it."_s
                             .arg(text, nativePath(filePath))
                             .arg(static_cast<int>(page)));
                return false;
            }
        }
        QByteArray valueBytes = encodeText(value.value, page);
        // Cut when read back, the value would not be the one the caller was told is stored.
        if (valueBytes.size() > maxStoredValueBytes) {
            setError(error, u"[%1] %2 cannot be stored in %3: the value takes %4 bytes, and a "
                            u"setting holds at most %5 bytes."_s
                                .arg(value.section, value.key, nativePath(filePath))
                                .arg(valueBytes.size())
                                .arg(maxStoredValueBytes));
            return false;
        }
        encoded.append({sectionName.toString(), keyName.toString(), encodeText(sectionName, page),
                        encodeText(keyName, page), std::move(valueBytes)});
    }
    const QByteArray bytes = document->withValues(encoded);

    // Taken before the replace, so the new file's modification time normally lies within the slack
    // of it. The next call then compares the bytes once before relying on the stamp.
    const FileTime writeTime = FileTime::now();
    if (!replaceFile(filePath, bytes, error))
        return false;
    remember(filePath, bytes, page, writeTime);
    return true;
}

// Writes the bytes as given, replacing the whole content; codePage serves only to parse the
// remembered copy, which document still checks against the file's record.
bool ProfileStore::replace(const QString& filePath, const QByteArray& bytes, CodePage codePage,
                           QString* error)
{
    const WriteLock lock(filePath, m_writeLockTimeout);
    if (!lock.isHeld()) {
        setError(error, lock.errorString());
        return false;
    }
    return replace(lock, filePath, bytes, codePage, error);
}

// For a caller that already holds the lock, for instance to read and replace under the same one.
bool ProfileStore::replace(const WriteLock& held, const QString& filePath, const QByteArray& bytes,
                           CodePage codePage, QString* error)
{
    // A lock held for another file would not keep other writers away from this one.
    if (!held.isHeld() || !held.locks(filePath)) {
        setError(error, u"%1 was not written: its lock is not held."_s.arg(nativePath(filePath)));
        return false;
    }
    const FileTime writeTime = FileTime::now();
    if (!replaceFile(filePath, bytes, error))
        return false;
    remember(filePath, bytes, codePage, writeTime);
    return true;
}

// Nothing means the file could not be read; a missing file gives an empty array. Read scopes are
// passed by, so this shows the present state.
std::optional<QByteArray> ProfileStore::bytes(const QString& filePath, FileCodePage codePage)
{
    const auto document = this->document(filePath, codePage);
    if (!document)
        return std::nullopt;
    return document->bytes();
}

namespace {

// The value is copied out, so the entry stays valid after the document is gone. Section presence
// is noted apart from the value, to tell a missing key in an existing section from a missing
// section.
ProfileStore::RawEntry rawEntryOf(const ProfileDocument& document, const QString& section,
                                  const QString& key)
{
    const auto value = document.rawValue(section, key);
    return {section, key, value ? std::optional<QByteArray>(value->toByteArray()) : std::nullopt,
            document.hasSection(section)};
}

} // namespace

// Writes the wanted entries only if each expected one still stands in the file as given. False
// covers a lock not gained, an unreadable file, a mismatch and a failed write, without saying
// which.
bool ProfileStore::replaceEntries(const QString& filePath, const QList<RawEntry>& expected,
                                  const QList<RawEntry>& wanted, FileCodePage codePage)
{
    const WriteLock lock(filePath, m_writeLockTimeout);
    if (!lock.isHeld())
        return false;
    // Read under the lock, so that a write of another process just ended is compared, not lost.
    const auto document = this->document(filePath, codePage);
    if (!document)
        return false;
    for (const RawEntry& entry : expected) {
        if (rawEntryOf(*document, entry.section, entry.key) != entry)
            return false;
    }
    const CodePage page = document->codePage();
    QList<ProfileDocument::RawEdit> edits;
    edits.reserve(wanted.size());
    for (const RawEntry& entry : wanted) {
        // sectionPresent turns into keepSection: taking back a write that created [A] with x alone
        // removes the header along with the line.
        edits.append({entry.section, entry.key, encodeText(entry.section, page),
                      encodeText(entry.key, page), entry.value, entry.sectionPresent});
    }
    const QByteArray bytes = document->withRawEdits(edits);
    // The file already holds the wanted state, so it counts as done and the file is left
    // untouched.
    if (bytes == document->bytes())
        return true;
    const FileTime writeTime = FileTime::now();
    if (!replaceFile(filePath, bytes, nullptr))
        return false;
    remember(filePath, bytes, page, writeTime);
    return true;
}

// Appends the entries that differ in pairs, the same index in both lists naming the same entry.
// From [A] x=1 to [A] x=2, y=3, the first list gets x=1 and y with no value, the second x=2 and
// y=3. The lists suit replaceEntries: the later state as expected and the earlier as wanted undoes
// the change.
void ProfileStore::changedEntries(const QByteArray& before, const QByteArray& after,
                                  CodePage codePage, QList<RawEntry>* entriesBefore,
                                  QList<RawEntry>* entriesAfter)
{
    const ProfileDocument first(before, codePage);
    const ProfileDocument second(after, codePage);
    QSet<QPair<QString, QString>> seen;
    // The later state is walked first and sets the order; the earlier one then adds only the
    // entries that were removed.
    for (const ProfileDocument* document : {&second, &first}) {
        for (const QString& section : document->sectionNames()) {
            for (const QString& key : document->keyNames(section)) {
                // Folded as lookups ignore case: a repeated name would find the same first entry
                // again and be listed twice.
                const QPair<QString, QString> name(section.toCaseFolded(), key.toCaseFolded());
                if (seen.contains(name))
                    continue;
                seen.insert(name);
                const RawEntry old = rawEntryOf(first, section, key);
                const RawEntry now = rawEntryOf(second, section, key);
                // Stored bytes are compared, so a blank added after the "=" counts as a change,
                // while a key respelled in another case does not.
                if (old.value == now.value)
                    continue;
                entriesBefore->append(old);
                entriesAfter->append(now);
            }
        }
    }
}

// QSaveFile writes to a temporary file that takes the target's place only at commit, so the old
// content stands until then. The callers hold the file's write lock.
bool ProfileStore::replaceFile(const QString& filePath, const QByteArray& bytes, QString* error)
{
    std::unique_ptr<QSaveFile> file =
        m_saveFileFactory ? m_saveFileFactory(filePath) : std::make_unique<QSaveFile>(filePath);
    // Never create the folder: a write for a library that does not exist is dropped.
    if (!file->open(QIODevice::WriteOnly)) {
        setError(error,
                 u"%1 could not be written: %2."_s.arg(nativePath(filePath), file->errorString()));
        return false;
    }
    if (file->write(bytes) != bytes.size()) {
        setError(error, u"%1 could not be written: %2; it was left as it was."_s.arg(
                            nativePath(filePath), file->errorString()));
        // Comes after the message is built, because cancelling sets an error text of its own.
        file->cancelWriting();
        return false;
    }
    if (!file->commit()) {
        setError(error, u"%1 could not be written: %2; it was left as it was."_s.arg(
                            nativePath(filePath), file->errorString()));
        return false;
    }
    return true;
}

// The file just written is the one the next call most likely reads.
void ProfileStore::remember(const QString& filePath, const QByteArray& bytes, CodePage codePage,
                            FileTime writeTime)
{
    // A read in an open scope takes the file from disk again, so it sees this write.
    m_cache->inScope.remove(filePath);
    // Parsed from the bytes just written, which spares reading them back.
    auto document = std::make_shared<const ProfileDocument>(bytes, codePage);
    const auto stamp = FileStamp::of(filePath);
    // The stamp is taken by path after the replace, so it may already be that of someone else's
    // newer file. A different size shows this and drops the copy; an equal size leaves it to the
    // byte comparison in document.
    if (stamp && stamp->size == bytes.size())
        m_cache->files.insert(filePath, {*stamp, writeTime, std::move(document)});
    else
        m_cache->files.remove(filePath);
}

// An empty list stands for a missing file, an unreadable one and one without sections alike.
QStringList ProfileStore::sections(const QString& filePath, FileCodePage codePage)
{
    const auto document = documentForRead(filePath, codePage);
    return document ? document->sectionNames() : QStringList();
}

QStringList ProfileStore::keys(const QString& filePath, QStringView section, FileCodePage codePage)
{
    const auto document = documentForRead(filePath, codePage);
    return document ? document->keyNames(section) : QStringList();
}

// Lists the entries whose value read would cut short. Size is measured as read does it, after
// trimming and unquoting, so a value exactly at the limit inside quotes is not listed.
QList<std::pair<QString, QString>> ProfileStore::overlongEntries(const QString& filePath,
                                                                 FileCodePage codePage)
{
    QList<std::pair<QString, QString>> overlong;
    const auto document = documentForRead(filePath, codePage);
    if (!document)
        return overlong;
    QStringList seen;
    for (const QString& section : document->sectionNames()) {
        // Only the first section of a name is ever read.
        if (seen.contains(section, Qt::CaseInsensitive))
            continue;
        seen << section;
        for (const QString& key : document->keyNames(section)) {
            const auto raw = document->rawValue(section, key);
            if (raw && storedValue(*raw).size() > maxStoredValueBytes)
                overlong.append({section, key});
        }
    }
    return overlong;
}

// Drops the snapshots of open scopes as well, so even there the next read goes to disk; documents
// already handed out stay valid.
void ProfileStore::clear()
{
    m_cache->files.clear();
    m_cache->inScope.clear();
}

} // namespace ivr
