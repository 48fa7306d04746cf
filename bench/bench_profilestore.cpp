// Reads and writes of library settings files of 100 and of 20,000 entries.
// Run: build/bench/bench_profilestore
#include "settings/profilestore.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace Qt::Literals::StringLiterals;
using ivr::CodePage;
using ivr::ProfileStore;

namespace {

const QTemporaryDir& benchFolder()
{
    static const QTemporaryDir folder;
    return folder;
}

// A library file shaped like a large real one: a few [ListView] and [SYS] entries and the
// rest node entries in [FileName].
QString libraryFile(int entries)
{
    const QString path = benchFolder().filePath(u"lib%1.ini"_s.arg(entries));
    if (QFile::exists(path))
        return path;
    QByteArray bytes =
        "[ListView]\r\nroot=1,2\r\nclass1=0\r\n[SYS]\r\nHoldTime=10\r\n[FileName]\r\n";
    for (int i = 0; i < entries - 3; ++i)
        bytes += "1" + QByteArray::number(i) + "_c0=prompt" + QByteArray::number(i) + ".mp3\r\n";
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write the benchmark file");
    return path;
}

// A file last changed some time ago, as the library file is while Make reads it.
void ageFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite) ||
        !file.setFileTime(QDateTime::currentDateTime().addSecs(-120),
                          QFileDevice::FileModificationTime))
        qFatal("cannot age the benchmark file");
}

// Keys spread over the whole file, so a read is not always the first entry.
QStringList keysOf(int entries)
{
    QStringList keys;
    for (int i = 0; i < entries - 3; i += std::max(1, (entries - 3) / 16))
        keys.append(u"1%1_c0"_s.arg(i));
    return keys;
}

void cachedRead(benchmark::State& state)
{
    const int entries = int(state.range(0));
    const QString path = libraryFile(entries);
    ageFile(path);
    const QStringList keys = keysOf(entries);
    ProfileStore store;
    store.read(path, u"FileName", keys.first(), QString(), CodePage::Gbk);
    qsizetype next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            store.read(path, u"FileName", keys[next], QString(), CodePage::Gbk));
        next = (next + 1) % keys.size();
    }
}

void uncachedRead(benchmark::State& state)
{
    const int entries = int(state.range(0));
    const QString path = libraryFile(entries);
    ageFile(path);
    const QStringList keys = keysOf(entries);
    ProfileStore store;
    qsizetype next = 0;
    for (auto _ : state) {
        store.clear();
        benchmark::DoNotOptimize(
            store.read(path, u"FileName", keys[next], QString(), CodePage::Gbk));
        next = (next + 1) % keys.size();
    }
}

// A read within seconds of a change: the store compares the file's bytes with its copy.
void readOfRecentFile(benchmark::State& state)
{
    const int entries = int(state.range(0));
    const QString path = libraryFile(entries);
    const QStringList keys = keysOf(entries);
    ProfileStore store;
    store.write(path, u"SYS", u"HoldTime", u"10", CodePage::Gbk);
    qsizetype next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            store.read(path, u"FileName", keys[next], QString(), CodePage::Gbk));
        next = (next + 1) % keys.size();
    }
}

void writeOneKey(benchmark::State& state)
{
    const int entries = int(state.range(0));
    const QString path = libraryFile(entries);
    ProfileStore store;
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        if (!store.write(path, u"SYS", u"HoldTime", flip ? u"11" : u"10", CodePage::Gbk))
            state.SkipWithError("write failed");
    }
}

} // namespace

BENCHMARK(cachedRead)->Arg(100)->Arg(20000);
BENCHMARK(uncachedRead)->Arg(100)->Arg(20000)->Unit(benchmark::kMicrosecond);
BENCHMARK(readOfRecentFile)->Arg(100)->Arg(20000)->Unit(benchmark::kMicrosecond);
BENCHMARK(writeOneKey)->Arg(100)->Arg(20000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
