#pragma once

#include <QFile>
#include <QString>

namespace ivr {

// What a new file does to a name that is taken when it is put in place.
enum class ExistingFile
{
    Keep,   // the write fails; nothing at the name (a file, a link, a folder) is touched
    Replace // a file or a link at the name is replaced as an entry, never written through
};

// Writes a file that appears at its name whole or not at all, and never through a link: the
// bytes go into a file without a name in the target's folder, which commit() flushes and then
// links to the name in one step that fails when the name is taken (even by a broken link, and
// even when it was taken a moment before), or, told to replace, renames over the entry.
// Killed at any moment before the name is linked, nothing is left: a file without a name
// vanishes with its last descriptor.
//
//   NewFile file(path, ExistingFile::Keep);
//   if (!file.open())
//       fail(file.errorString());
//   ... write into file.device() ...
//   if (!file.commit())
//       fail(file.errorString()); // file.nameWasTaken() tells a taken name apart
//
// A file not committed leaves nothing behind.
class NewFile
{
public:
    NewFile(QString path, ExistingFile existing);
    ~NewFile();
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    // Creates the nameless file in the target's folder. False when the folder cannot take it.
    bool open();
    // Where the bytes go; valid after a successful open().
    QIODevice& device() { return m_file; }
    // Flushes the file and gives it its name. False when it could not, the name untouched.
    bool commit();
    // Drops what was written; the name stays untouched.
    void cancel();

    // True after a commit() that failed because something has the name.
    bool nameWasTaken() const { return m_nameWasTaken; }
    QString errorString() const { return m_errorString; }

private:
    bool fail(const QString& what, int error);
    bool linkTo(const QByteArray& name);

    QString m_path;
    ExistingFile m_existing;
    QFile m_file;
    int m_fileDescriptor = -1;
    // Where the file is while it is written, on a filesystem without files that have no name.
    QByteArray m_namedTemporary;
    bool m_nameWasTaken = false;
    QString m_errorString;
};

// A writer told to replace names its file with a hidden name for a moment before renaming it
// over the target; killed in that moment, it leaves the hidden name. Removes those in folder
// whose writer is gone; a running writer's are left alone. Returns how many it removed.
int removeKilledNewFiles(const QString& folder);

// Writes bytes as a new file at path by the rule given; false, with the reason in error and
// nothing at the name touched, when it could not.
bool writeNewFile(const QString& path, const QByteArray& bytes, ExistingFile existing,
                  QString* error, bool* nameWasTaken = nullptr);

} // namespace ivr
