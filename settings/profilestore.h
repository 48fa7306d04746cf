#pragma once

#include "settings/codepage.h"

#include <QSaveFile>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace ivr {

class ProfileDocument;
class WriteLock;
struct ProfileCache;
struct FileTime;

// Where a library settings file records the code page it is written in: [Library] CodePage,
// "936", "950" or "1252". ASCII, so it reads the same before the code page is known.
inline constexpr QStringView codePageRecordSection = u"Library";
inline constexpr QStringView codePageRecordKey = u"CodePage";

// The longest value a settings file gives back whole, in bytes of its code page: what fits the
// 255-byte buffer of the profile functions, less its terminating zero. A longer value is cut when
// read and refused when written.
inline constexpr qsizetype maxStoredValueBytes = 254;

// The code page of a file's bytes: a fixed one (global settings, language files), or the one the
// file records, with the fixed one for a file that records none.
class FileCodePage
{
public:
    // Implicit, so that a plain code page stands for a fixed one.
    FileCodePage(CodePage codePage) : m_fallback(codePage) {}
    // Follows the file's record.
    static FileCodePage recordedOr(CodePage fallback);
    // A library settings file: follows its record, and a write into one without the record adds
    // it in the same replace while everything in the file so far is ASCII (a new file, or one
    // copied from an ASCII template), so the record cannot misname older bytes.
    static FileCodePage libraryFile(CodePage fallback);

    CodePage fallback() const { return m_fallback; }
    bool followsRecord() const { return m_rule != Rule::Fixed; }
    bool addsRecord() const { return m_rule == Rule::Recorded; }
    // The code page of a file with that record (or none).
    CodePage with(std::optional<CodePage> recorded) const;
    bool operator==(const FileCodePage&) const = default;

private:
    enum class Rule
    {
        Fixed,
        FollowsRecord,
        Recorded
    };
    FileCodePage(CodePage fallback, Rule rule) : m_fallback(fallback), m_rule(rule) {}

    CodePage m_fallback;
    Rule m_rule = Rule::Fixed;
};

// Reads and writes INI files by the rules of the Windows profile functions.
// Every call sees the file as it is on disk now; a parsed copy is kept per file and
// reused only while the file's size, modification time and identity are unchanged. Inside a
// ReadScope, reads see each file as it was at its first read in the scope (see there).
//
// Bytes that are invalid in the code page read as U+FFFD and are never rewritten unless their
// own entry is written. A write that the file cannot hold faithfully is refused (false, file
// unchanged): characters outside the code page, line breaks or NUL anywhere, "=" in a key or
// "]" in a section name, a value longer than maxStoredValueBytes. Something at the path that is not
// a regular file (a folder, a FIFO, a device) or cannot be read is never read as empty and never
// replaced.
//
// Writes of one file are serialised between processes by a WriteLock held from the read to the
// replace; a write that cannot have it within writeLockTimeout fails.
class ProfileStore
{
public:
    // Opens the file that a write replaces; tests hand in files that fail on purpose.
    using SaveFileFactory = std::function<std::unique_ptr<QSaveFile>(const QString& filePath)>;

    static constexpr std::chrono::milliseconds defaultWriteLockTimeout{5000};

    explicit ProfileStore(SaveFileFactory saveFileFactory = {},
                          std::chrono::milliseconds writeLockTimeout = defaultWriteLockTimeout);
    ~ProfileStore();
    ProfileStore(const ProfileStore&) = delete;
    ProfileStore& operator=(const ProfileStore&) = delete;

    // The store that every settings access of the process goes through.
    static ProfileStore& shared();

    // Open for one operation (a tree build, a plan, a preview, a Make): while any is open, a
    // file is checked for change at its first read only, and later reads of it in the scope
    // take that version without a system call, so that the operation reads one consistent
    // file. Writes always check the file on disk, and the next read after a write checks it
    // again. Scopes nest; the outermost one's end lets the next read check again.
    class ReadScope
    {
    public:
        explicit ReadScope(ProfileStore& store = shared());
        ~ReadScope();
        ReadScope(const ReadScope&) = delete;
        ReadScope& operator=(const ReadScope&) = delete;

    private:
        ProfileStore& m_store;
    };

    // [section] key of the file, or defaultValue with trailing blanks removed;
    // at most 254 bytes in the file's code page. A file that is there but cannot be read gives
    // the default too; error, when given, then says why (and is emptied otherwise).
    QString read(const QString& filePath, QStringView section, QStringView key,
                 const QString& defaultValue, FileCodePage codePage, QString* error = nullptr);

    // Replaces the first matching entry, or appends the key to its section or the section to
    // the file. Only the bytes of that entry change. The file is replaced atomically; false when
    // it could not be written (its folder is missing, the disk is full, another writer holds
    // it), leaving the old file; error, when given, then says why.
    bool write(const QString& filePath, QStringView section, QStringView key, QStringView value,
               FileCodePage codePage, QString* error = nullptr);

    // The code page the store reads and writes the file in.
    CodePage codePageOf(const QString& filePath, FileCodePage codePage);

    // Replaces the whole file with bytes the same atomic way as write; false when it could not be
    // written, leaving the old file; error, when given, then says why. Writers of the file are
    // serialised by the same lock as write.
    bool replace(const QString& filePath, const QByteArray& bytes, CodePage codePage,
                 QString* error = nullptr);
    // The same for a caller that holds the file's lock already (held, for filePath), so that
    // what it read and decided before the replace cannot have changed.
    bool replace(const WriteLock& held, const QString& filePath, const QByteArray& bytes,
                 CodePage codePage, QString* error = nullptr);

    // The file's bytes as they are now, empty for a missing file; nothing when it is there but
    // cannot be read.
    std::optional<QByteArray> bytes(const QString& filePath, FileCodePage codePage);
    // One entry as the file holds it: the bytes after its "=" exactly, or nothing when it is
    // missing, and whether its section is there.
    struct RawEntry
    {
        QString section;
        QString key;
        std::optional<QByteArray> value;
        bool sectionPresent = false;
        bool operator==(const RawEntry&) const = default;
    };
    // Puts every entry of wanted in place, in one atomic write and in order, while each entry of
    // expected is exactly as the file holds it; false, leaving the file as it is, when one is
    // not, or when the file cannot be written (another writer holds it too long). An entry
    // wanted missing takes its section's header along when it was the section's last entry and
    // the section is wanted missing too.
    bool replaceEntries(const QString& filePath, const QList<RawEntry>& expected,
                        const QList<RawEntry>& wanted, FileCodePage codePage);
    // The entries that differ between two versions of a file's bytes, as each version holds
    // them.
    static void changedEntries(const QByteArray& before, const QByteArray& after, CodePage codePage,
                               QList<RawEntry>* entriesBefore, QList<RawEntry>* entriesAfter);

    struct Value
    {
        QString section;
        QString key;
        QString value;
    };
    // Several values in one replace of the file, the same bytes as writing them one after the
    // other; if one of them cannot be written, none is.
    bool write(const QString& filePath, const QList<Value>& values, FileCodePage codePage,
               QString* error = nullptr);

    // Section names in file order, and the keys of the first section of that name.
    QStringList sections(const QString& filePath, FileCodePage codePage);
    QStringList keys(const QString& filePath, QStringView section, FileCodePage codePage);
    // The entries that read() cannot give back whole, their value being longer than
    // maxStoredValueBytes: section and key, in file order.
    QList<std::pair<QString, QString>> overlongEntries(const QString& filePath,
                                                       FileCodePage codePage);

    // Drops every parsed copy.
    void clear();

private:
    // An empty document for a missing file; nothing (and why in error) for a file that is there
    // but cannot be read or is no regular file.
    std::shared_ptr<const ProfileDocument> document(const QString& filePath, FileCodePage codePage,
                                                    QString* error = nullptr);
    // The same, taken from the open read scope where the file was read in it already.
    std::shared_ptr<const ProfileDocument>
    documentForRead(const QString& filePath, FileCodePage codePage, QString* error = nullptr);
    void remember(const QString& filePath, const QByteArray& bytes, CodePage codePage,
                  FileTime writeTime);
    bool replaceFile(const QString& filePath, const QByteArray& bytes, QString* error);

    SaveFileFactory m_saveFileFactory;
    std::chrono::milliseconds m_writeLockTimeout;
    std::unique_ptr<ProfileCache> m_cache;
    int m_readScopes = 0;
};

} // namespace ivr
