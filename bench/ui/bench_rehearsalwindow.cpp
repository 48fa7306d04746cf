// The rehearsal window's answer to a key on a library of 10,000 menus, opened from the menu-tree
// editor: the CPU time from a keypad key (the keyboard's digits call the same handler) until the
// window and the editor have shown the step and painted: the transcript row, the tree's
// selection and the node pane. Each iteration is one call: Call, then four keys down to a deepest
// menu, on the next path; items are those five events, so the CPU time per event is the inverse
// of items_per_second (also given as the counter cpu_per_event, in seconds). The prompts go to a
// player that plays nothing: playback runs on its own after the answer.
//
//   QT_QPA_PLATFORM=offscreen build/bench/bench_rehearsalwindow
#include "catalogue/catalogue.h"
#include "settings/settings.h"
#include "support/rehearsedlibrary.h"
#include "ui/frmmain.h"
#include "ui/promptplayer.h"
#include "ui/rehearsalwindow.h"
#include "voiceset/callscripts.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <benchmark/benchmark.h>
#include <cstdlib>

using ivr::bench::RehearsedLibrary;
using namespace Qt::Literals::StringLiterals;

namespace {

class SilentPlayer : public ivr::PromptPlayer
{
public:
    void open(const QString&) override {}
    void play() override {}
    void close() override {}
};

// The window's own texts, as the English language file has them.
void addWindowTexts(const ivr::Installation& installation)
{
    QFile file(installation.programFolder + u"/config/english.lng"_s);
    if (!file.open(QIODevice::Append) ||
        file.write("[frmRehearsal]\r\n1020=Prompt, %1 s\r\n1021=Built-in prompt, %1 s\r\n"
                   "1022=Nothing\r\n1023=Nothing dialled\r\n") < 0)
        std::abort();
}

// Argument 1: the editor shows each menu, as when the window is opened from it; 0: the window
// alone, for comparison.
void BM_KeyInTheWindow(benchmark::State& state)
{
    const bool withEditor = state.range(0) != 0;
    ivr::Installation installation = RehearsedLibrary::shared().library.installation();
    QWidget mainWindow;
    ivr::FrmMain editor(installation, &mainWindow);
    editor.resize(1280, 720);
    editor.show();
    ivr::CallScript script = ivr::libraryCallScript(ivr::Settings(installation), ivr::Ordinary);
    const QStringList paths = RehearsedLibrary::deepestPaths(script);
    if (script.menus.size() != RehearsedLibrary::menuCount ||
        paths.size() != RehearsedLibrary::deepestCount) {
        state.SkipWithError("the generated library does not hold 10,000 menus");
        return;
    }
    ivr::RehearsalWindow window(
        installation, std::move(script),
        [&editor, withEditor](const QString& key) {
            if (withEditor)
                editor.showCallMenu(key);
        },
        new SilentPlayer);
    window.show();
    QCoreApplication::processEvents();
    auto* call = window.findChild<QPushButton*>(u"cmdCall"_s);
    QList<QPushButton*> keys;
    for (int digit = 0; digit <= 9; ++digit)
        keys << window.findChild<QPushButton*>(u"cmdKey_"_s + QString::number(digit));

    qsizetype path = 0;
    qint64 events = 0;
    for (auto _ : state) {
        call->click();
        QCoreApplication::processEvents();
        for (const QChar digit : paths[path++ % paths.size()]) {
            keys[digit.digitValue()]->click();
            QCoreApplication::processEvents();
        }
        events += 5;
        if (window.call().steps().size() != 5 ||
            window.call().steps().last().heard != ivr::CallHeard::Prompt)
            state.SkipWithError("the call did not reach a deepest menu's prompt");
    }
    state.SetItemsProcessed(events);
    state.counters["cpu_per_event"] = benchmark::Counter(
        double(events), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(BM_KeyInTheWindow)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    addWindowTexts(RehearsedLibrary::shared().library.installation());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
