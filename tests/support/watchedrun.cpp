/*
 * Forks a child whose output goes to two temporary files, polls it until it ends or the time bound
 * passes, then reads the files back in the parent. runCliWatched() builds on runWatched(): its
 * work replaces the child with the command-line program.
 */
#include "support/watchedrun.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryFile>
#include <QThread>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace ivr::test {

namespace {

QString contents(QTemporaryFile& file)
{
    // The child wrote through the same open file, so the shared position stands at the end of its
    // output.
    file.seek(0);
    return QString::fromUtf8(file.readAll());
}

} // namespace

WatchedRun runWatched(const std::function<int()>& work, int boundMs)
{
    QTemporaryFile out;
    QTemporaryFile err;
    if (!out.open() || !err.open())
        return {};
    // Text still buffered here would be copied by fork() and written again into the child's
    // capture files.
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = ::fork();
    if (child < 0)
        return {};
    if (child == 0) {
        ::dup2(int(out.handle()), STDOUT_FILENO);
        ::dup2(int(err.handle()), STDERR_FILENO);
        const int code = work();
        std::fflush(stdout);
        std::fflush(stderr);
        ::_exit(code);
    }
    WatchedRun run;
    int status = 0;
    rusage usage{};
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        const pid_t reaped = ::wait4(child, &status, WNOHANG, &usage);
        if (reaped == child) {
            run.ended = true;
            break;
        }
        if (clock.elapsed() > boundMs) {
            ::kill(child, SIGKILL);
            ::wait4(child, &status, 0, &usage);
            break;
        }
        QThread::msleep(5);
    }
    // A child that died of a signal before the bound has ended set, yet gets -1 too.
    run.exitCode = run.ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.peakKiB = usage.ru_maxrss;
    run.out = contents(out);
    run.err = contents(err);
    return run;
}

WatchedRun runCliWatched(const QString& home, const QStringList& arguments, int boundMs)
{
    std::vector<QByteArray> words{QByteArray(IVR_CLI_EXECUTABLE), "--home",
                                  QFile::encodeName(home)};
    for (const QString& argument : arguments)
        words.push_back(argument.toUtf8());
    return runWatched(
        [&] {
            std::vector<char*> argv;
            for (QByteArray& word : words)
                argv.push_back(word.data());
            argv.push_back(nullptr);
            ::setenv("LC_ALL", "C.UTF-8", 1);
            ::execv(argv[0], argv.data());
            // Reached only when execv() fails; 127 is the code shells use for a command not found.
            return 127;
        },
        boundMs);
}

} // namespace ivr::test
