// The menu tree of a generated library: BuildMenuTree over 5,000 nodes on a settings file that
// has been sitting a while and on one changed just now, side by side; and Delete of every menu
// under a root for 1,000 to 8,000 nodes, and the undo of that Delete, both of which should grow
// linearly with the tree.
//
//   build/bench/bench_menutree
#include "editor/menutree.h"
#include "settings/settings.h"
#include "settings/settingsedit.h"
#include "support/generatedlibrary.h"

#include <QFile>
#include <benchmark/benchmark.h>

using ivr::bench::GeneratedLibrary;

namespace {

// Argument 0: the file is old, so the settings store may trust its copy on the file's stamp.
// Argument 1: the file was written again just before each build.
void BM_BuildMenuTree(benchmark::State& state)
{
    const bool changedJustNow = state.range(0) != 0;
    const GeneratedLibrary library(5, 5000);
    const ivr::Settings settings(library.installation());
    ivr::MenuTree tree;
    for (auto _ : state) {
        if (changedJustNow) {
            state.PauseTiming();
            library.rewrite();
            state.ResumeTiming();
        }
        tree.BuildMenuTree(settings);
        benchmark::DoNotOptimize(tree.nodeCount());
    }
    if (tree.nodeCount() != 5000)
        state.SkipWithError("the generated library does not hold 5,000 nodes");
    state.SetLabel(changedJustNow ? "changed just now" : "aged file");
}

// The library as generated and sitting a while, its tree built again; gives the menus of its root.
QStringList menusOfFreshRoot(const GeneratedLibrary& library, const ivr::Settings& settings,
                             ivr::MenuTree& tree)
{
    library.rewrite();
    library.age();
    tree.BuildMenuTree(settings);
    return tree.node(QStringLiteral("1"))->children;
}

void deleteAll(const ivr::Settings& settings, ivr::MenuTree& tree, const QStringList& menus)
{
    for (const QString& menu : menus)
        tree.Delete(settings, menu);
}

// One root with the given number of nodes; each iteration deletes the root's ten children, and
// with them every other node.
void BM_DeleteEveryMenuUnderRoot(benchmark::State& state)
{
    const int nodeCount = int(state.range(0));
    const GeneratedLibrary library(1, nodeCount);
    const ivr::Settings settings(library.installation());
    ivr::MenuTree tree;
    for (auto _ : state) {
        state.PauseTiming();
        const QStringList menus = menusOfFreshRoot(library, settings, tree);
        state.ResumeTiming();
        deleteAll(settings, tree, menus);
    }
    if (tree.nodeCount() != 1)
        state.SkipWithError("the root kept some of its menus");
    state.SetItemsProcessed(state.iterations() * (nodeCount - 1));
}

// The same Delete, recorded as the editor records an edit; each iteration takes it back, which
// writes back every list the Delete emptied.
void BM_UndoDeleteEveryMenuUnderRoot(benchmark::State& state)
{
    const int nodeCount = int(state.range(0));
    const GeneratedLibrary library(1, nodeCount);
    const ivr::Settings settings(library.installation());
    ivr::MenuTree tree;
    for (auto _ : state) {
        state.PauseTiming();
        const QStringList menus = menusOfFreshRoot(library, settings, tree);
        const ivr::SettingsEdit deletion =
            ivr::SettingsEdit::record(settings, [&] { deleteAll(settings, tree, menus); });
        state.ResumeTiming();
        if (!deletion.undo())
            state.SkipWithError("the undo was refused");
    }
    QFile settingsFile(library.settingsPath());
    if (!settingsFile.open(QIODevice::ReadOnly) ||
        settingsFile.readAll() != library.settingsBytes())
        state.SkipWithError("the undo did not give the file back as it was");
    state.SetItemsProcessed(state.iterations() * (nodeCount - 1));
}

} // namespace

BENCHMARK(BM_BuildMenuTree)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeleteEveryMenuUnderRoot)
    ->RangeMultiplier(2)
    ->Range(1000, 8000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoDeleteEveryMenuUnderRoot)
    ->RangeMultiplier(2)
    ->Range(1000, 8000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
