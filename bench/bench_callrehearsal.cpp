// A rehearsed call on a generated library of 10,000 menus (one root, keys of up to five
// characters), every menu with a prompt of its own and waiting for a key: the CPU time of a step
// (a key, the next menu's prompt heard), and, for scale, making the menus of the whole library
// once, as the rehearsal window does when it opens. The CPU time of one step is the CPU time of
// an iteration divided by its steps (items).
//
//   build/bench/bench_callrehearsal
#include "catalogue/catalogue.h"
#include "editor/callrehearsal.h"
#include "settings/settings.h"
#include "support/rehearsedlibrary.h"
#include "voiceset/callscripts.h"

#include <benchmark/benchmark.h>

using ivr::bench::RehearsedLibrary;
using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int menuCount = RehearsedLibrary::menuCount;
constexpr int deepestCount = RehearsedLibrary::deepestCount;

// One iteration: a call arrives and goes four keys deep, five steps, on the next path. Argument 0:
// the same menus again and again once every path has run (the window's usual case after a few
// calls). Argument 1: each path once on fresh menus, so that the last step of every iteration
// looks at its prompt file for the first time.
void BM_RehearsalStep(benchmark::State& state)
{
    const bool firstHearing = state.range(0) != 0;
    const ivr::Settings settings(RehearsedLibrary::shared().library.installation());
    const ivr::CallScript script = ivr::libraryCallScript(settings, ivr::LibraryType::Ordinary);
    const QStringList paths = RehearsedLibrary::deepestPaths(script);
    if (script.menus.size() != menuCount || paths.size() != deepestCount) {
        state.SkipWithError("the generated library does not hold 10,000 menus");
        return;
    }
    qsizetype path = 0;
    qint64 steps = 0;
    for (auto _ : state) {
        ivr::CallRehearsal call(script);
        call.start(u"1"_s);
        for (const QChar digit : paths[path++ % paths.size()])
            call.dial(QString(digit));
        steps += call.steps().size();
        benchmark::DoNotOptimize(call.elapsedMs());
        if (call.steps().last().heard != ivr::CallHeard::Prompt)
            state.SkipWithError("a menu was heard without its prompt");
    }
    state.SetItemsProcessed(steps);
    state.SetLabel(firstHearing ? "each prompt looked at for the first time; items: steps"
                                : "items: steps");
}

void BM_CallScriptOfTheLibrary(benchmark::State& state)
{
    const ivr::Settings settings(RehearsedLibrary::shared().library.installation());
    for (auto _ : state) {
        const ivr::CallScript script = ivr::libraryCallScript(settings, ivr::LibraryType::Ordinary);
        benchmark::DoNotOptimize(script.menus.size());
    }
}

} // namespace

BENCHMARK(BM_RehearsalStep)->Arg(0);
BENCHMARK(BM_RehearsalStep)->Arg(1)->Iterations(deepestCount);
BENCHMARK(BM_CallScriptOfTheLibrary)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
