// Opening a large menu tree: BuildMenuTree over a generated library of 5,000 nodes.
#include "editor/menutree.h"
#include "settings/installation.h"
#include "settings/settings.h"

#include <QDir>
#include <QFile>
#include <QQueue>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int RootCount = 5;
constexpr int NodeCount = 5000;

// Five class-0 roots, filled breadth first with ten digits per node until NodeCount nodes
// exist; that gives keys of up to five characters, as deep templates have.
QByteArray generatedLibrary()
{
    QByteArray listView = "[ListView]\r\nroot=1,2,3,4,5\r\n";
    QQueue<QByteArray> pending;
    for (int root = 1; root <= RootCount; ++root) {
        const QByteArray id = QByteArray::number(root);
        listView += "class" + id + "=0\r\nlayer" + id + "=6\r\nroot" + id + "=2001\r\n";
        pending.enqueue(id);
    }
    QHash<QByteArray, QByteArrayList> children;
    int nodes = RootCount;
    QByteArrayList parents;
    while (nodes < NodeCount && !pending.isEmpty()) {
        const QByteArray parent = pending.dequeue();
        for (int digit = 0; digit < 10 && nodes < NodeCount; ++digit, ++nodes) {
            children[parent] << QByteArray::number(digit);
            pending.enqueue(parent + QByteArray::number(digit));
        }
        parents << parent;
    }
    for (const QByteArray& parent : parents)
        listView += parent + "=" + children[parent].join(',') + "\r\n";
    return listView;
}

void BM_BuildMenuTree(benchmark::State& state)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(u"config"_s);
    QDir(dir.path()).mkpath(u"lib"_s);
    QFile language(dir.filePath(u"config/english.lng"_s));
    language.open(QIODevice::WriteOnly);
    language.write("[frmMain]\r\n2001=Day menu\r\n2004=Key #\r\n");
    language.close();
    QFile library(dir.filePath(u"lib/config.ini"_s));
    library.open(QIODevice::WriteOnly);
    library.write(generatedLibrary());
    library.close();

    ivr::Installation installation;
    installation.programFolder = dir.path();
    installation.currentLibrary = u"lib"_s;
    const ivr::Settings settings(installation);

    ivr::MenuTree tree;
    for (auto _ : state) {
        tree.BuildMenuTree(settings);
        benchmark::DoNotOptimize(tree.nodeCount());
    }
    if (tree.nodeCount() != NodeCount)
        state.SkipWithError("generated library does not hold 5,000 nodes");
    state.counters["nodes"] = tree.nodeCount();
}

} // namespace

BENCHMARK(BM_BuildMenuTree)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
