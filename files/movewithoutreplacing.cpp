#include "files/movewithoutreplacing.h"

#include <QFile>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ivr {

bool moveWithoutReplacing(const QString& from, const QString& to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) ==
        0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A filesystem without the no-replace rename: the name is claimed first by a step that fails
    // when it is taken, so a name taken in the meantime is never replaced either.
    struct stat status;
    if (::lstat(source.constData(), &status) != 0)
        return false;
    if (!S_ISDIR(status.st_mode)) {
        if (::link(source.constData(), target.constData()) != 0)
            return false;
        ::unlink(source.constData());
        return true;
    }
    if (::mkdir(target.constData(), 0700) != 0)
        return false;
    // A folder renamed onto an empty folder takes its place; anything put into the claimed
    // folder meanwhile makes the rename fail instead.
    if (::rename(source.constData(), target.constData()) == 0)
        return true;
    const int error = errno;
    ::rmdir(target.constData());
    errno = error;
    return false;
}

} // namespace ivr
