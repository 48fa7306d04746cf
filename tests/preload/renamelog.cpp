// Preloaded into a program under test: appends the target of every rename to the file named by
// IVR_RENAME_LOG, one a line, and then renames as asked. A replace of a file through a temporary
// one is a rename onto its name, so the log counts the replaces of each file.

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

void note(const char* target)
{
    const char* log = getenv("IVR_RENAME_LOG");
    if (!log || !target)
        return;
    const int file = open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (file < 0)
        return;
    char line[4096];
    const int length = snprintf(line, sizeof line, "%s\n", target);
    if (length > 0 && size_t(length) < sizeof line) {
        // A line that could not be logged shows as a count that is too low.
        [[maybe_unused]] const ssize_t written = write(file, line, size_t(length));
    }
    close(file);
}

template <typename Function> Function next(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" {

int rename(const char* from, const char* to)
{
    static const auto real = next<int (*)(const char*, const char*)>("rename");
    note(to);
    return real(from, to);
}

int renameat(int fromFolder, const char* from, int toFolder, const char* to)
{
    static const auto real = next<int (*)(int, const char*, int, const char*)>("renameat");
    note(to);
    return real(fromFolder, from, toFolder, to);
}

int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags)
{
    static const auto real =
        next<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
    note(to);
    return real(fromFolder, from, toFolder, to, flags);
}

} // extern "C"
