/*
 * Writes a file's bytes under no name, or a hidden one, and gives it the real name only once the
 * content is complete and flushed. The order is open, write through device, then commit; cancel,
 * which the destructor also calls, releases whatever is still held. The descriptor belongs to
 * NewFile and QFile merely writes through it, while m_namedTemporary names a hidden file that
 * cancel has to delete. writeNewFile wraps this sequence for bytes already in memory, and
 * removeKilledNewFiles clears hidden names left by processes that have ended.
 */
#include "files/newfile.h"

#include "files/movewithoutreplacing.h"
#include "files/systemerror.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace ivr {

namespace {

QByteArray folderOf(const QString& path)
{
    return QFile::encodeName(QFileInfo(path).absolutePath());
}

// A name beside the target that no user picks, for the moment before a replacing rename.
QByteArray temporaryName(const QString& path, int attempt)
{
    const QFileInfo target(path);
    // For /a/b.wav, process 1234 and attempt 1 this gives /a/.b.wav.1234-1.ivrdesk-new.
    // removeKilledNewFiles reads the process number back out of it, so the two patterns must
    // change together.
    return QFile::encodeName(target.absolutePath() + u"/."_s + target.fileName() +
                             u".%1-%2.ivrdesk-new"_s.arg(::getpid()).arg(attempt));
}

void flushFolder(const QByteArray& folder)
{
    const int descriptor = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return;
    ::fsync(descriptor);
    ::close(descriptor);
}

} // namespace

NewFile::NewFile(QString path, ExistingFile existing)
    : m_path(std::move(path)), m_existing(existing)
{
}

NewFile::~NewFile()
{
    cancel();
}

bool NewFile::fail(const QString& what, int error)
{
    m_errorString =
        u"%1 %2: %3."_s.arg(QDir::toNativeSeparators(m_path), what, systemErrorText(error));
    return false;
}

bool NewFile::open()
{
    const QByteArray folder = folderOf(m_path);
    m_fileDescriptor = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (m_fileDescriptor < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        // No nameless files here: a hidden name of its own, removed unless committed.
        QByteArray name = temporaryName(m_path, 0) + ".XXXXXX";
        // mkostemp overwrites the six X in the buffer with the name it chose and creates the file
        // for its owner alone, which the fchmod below widens.
        m_fileDescriptor = ::mkostemp(name.data(), O_CLOEXEC);
        if (m_fileDescriptor >= 0) {
            m_namedTemporary = name;
            ::fchmod(m_fileDescriptor, 0644);
        }
    }
    if (m_fileDescriptor < 0)
        return fail(u"could not be created"_s, errno);
    // DontCloseHandle leaves the descriptor open when m_file closes; cancel closes it afterwards.
    m_file.open(m_fileDescriptor, QIODevice::WriteOnly, QFileDevice::DontCloseHandle);
    return true;
}

bool NewFile::linkTo(const QByteArray& name)
{
    // The nameless file is reached through its /proc entry, a symbolic link that AT_SYMLINK_FOLLOW
    // makes linkat resolve to the file itself.
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(m_fileDescriptor);
    return ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0;
}

bool NewFile::commit()
{
    m_nameWasTaken = false;
    if (m_fileDescriptor < 0)
        return fail(u"was not written"_s, EBADF);
    // Bytes go from QFile's buffer to the system here and to the disk with fsync, both before the
    // target name is given, so the name is not put on half-written content.
    if (!m_file.flush()) {
        m_errorString = u"%1 could not be written: %2."_s.arg(QDir::toNativeSeparators(m_path),
                                                              m_file.errorString());
        return false;
    }
    if (::fsync(m_fileDescriptor) != 0)
        return fail(u"could not be written"_s, errno);
    const QByteArray target = QFile::encodeName(m_path);
    QByteArray placed = m_namedTemporary;
    if (placed.isEmpty() && m_existing == ExistingFile::Keep) {
        // A link is made only under a free name: nothing at it is followed or replaced.
        if (!linkTo(target)) {
            m_nameWasTaken = errno == EEXIST;
            return fail(m_nameWasTaken ? u"was not written, because the name is taken"_s
                                       : u"could not be created"_s,
                        errno);
        }
    } else {
        // rename needs a source name, so a nameless file first gets a hidden one; a file from
        // mkostemp already has its own and skips the loop. A taken name leads to the next number,
        // up to attempt 101.
        for (int attempt = 1; placed.isEmpty(); ++attempt) {
            const QByteArray name = temporaryName(m_path, attempt);
            if (linkTo(name))
                placed = name;
            else if (errno != EEXIST || attempt > 100)
                return fail(u"could not be created"_s, errno);
        }
        const bool moved = m_existing == ExistingFile::Keep
                               ? moveWithoutReplacing(QFile::decodeName(placed), m_path)
                               // A rename replaces the entry at the name, a link as a link.
                               : ::rename(placed.constData(), target.constData()) == 0;
        if (!moved) {
            // Saved because unlink may overwrite errno.
            const int error = errno;
            ::unlink(placed.constData());
            m_namedTemporary.clear();
            m_nameWasTaken = error == EEXIST;
            return fail(m_nameWasTaken ? u"was not written, because the name is taken"_s
                                       : u"could not be put in place"_s,
                        error);
        }
    }
    m_namedTemporary.clear();
    // The new directory entry is flushed apart from the file's data. A failure here is not
    // reported, as the file is already in place.
    flushFolder(folderOf(m_path));
    cancel();
    return true;
}

void NewFile::cancel()
{
    if (m_file.isOpen())
        m_file.close();
    if (m_fileDescriptor >= 0)
        ::close(m_fileDescriptor);
    m_fileDescriptor = -1;
    if (!m_namedTemporary.isEmpty())
        ::unlink(m_namedTemporary.constData());
    m_namedTemporary.clear();
}

bool writeNewFile(const QString& path, const QByteArray& bytes, ExistingFile existing,
                  QString* error, bool* nameWasTaken)
{
    NewFile file(path, existing);
    bool written = file.open();
    // A short write never reaches commit and sets no errorString, so the general message below is
    // used.
    if (written && file.device().write(bytes) != bytes.size()) {
        file.cancel();
        written = false;
    }
    written = written && file.commit();
    if (nameWasTaken)
        *nameWasTaken = file.nameWasTaken();
    if (!written && error)
        *error = file.errorString().isEmpty() ? u"%1 could not be written."_s.arg(path)
                                              : file.errorString();
    return written;
}

int removeKilledNewFiles(const QString& folder)
{
    // The names of temporaryName(), with the suffix of a named temporary file.
    static const QRegularExpression hiddenName(
        uR"(^\..+\.([0-9]+)-[0-9]+\.ivrdesk-new(\.[^/]*)?$)"_s);
    int removed = 0;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QRegularExpressionMatch match = hiddenName.match(name);
        if (!match.hasMatch())
            continue;
        bool isNumber = false;
        const pid_t writer = pid_t(match.captured(1).toLong(&isNumber));
        // Signal 0 sends nothing and only checks the process; zero or a negative number would
        // address a group instead. ESRCH alone counts as gone: EPERM means the process exists but
        // may not be signalled, so its file stays.
        const bool writerGone = isNumber && writer > 0 && ::kill(writer, 0) != 0 && errno == ESRCH;
        if (!writerGone)
            continue;
        if (QFile::remove(dir.filePath(name)))
            ++removed;
    }
    return removed;
}

} // namespace ivr
