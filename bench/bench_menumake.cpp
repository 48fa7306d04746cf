// Make of a menu-tree library of 1,000 nodes with 50 KB prompts, against cp copying the same
// prompt files into an empty folder, and the plan alone (names only, no copies).
//
//   build/bench/bench_menumake

#include "settings/installation.h"
#include "settings/profilestore.h"
#include "settings/settings.h"
#include "voiceset/menumake.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <functional>

using namespace Qt::Literals::StringLiterals;
using namespace ivr;

namespace {

constexpr int nodeCount = 1000;
constexpr qsizetype promptSize = 50 * 1024;

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        std::abort();
}

// Root A of class 0 with the nodes A000 to A999, each with its own prompt and a first choice.
class LargeLibrary
{
public:
    LargeLibrary()
    {
        installation.programFolder = m_dir.path() + u"/program"_s;
        installation.currentLibrary = u"lib"_s;
        QDir().mkpath(installation.toneFolder());
        QDir().mkpath(sourceFolder());
        writeFile(installation.toneFolder() + u"/SFTONE.wav"_s, QByteArray(promptSize, 't'));

        QByteArray ini = "[ListView]\r\nroot=A\r\nclassA=0\r\n[FileName]\r\n";
        for (int i = 0; i < nodeCount; ++i) {
            const QString key = u"A%1"_s.arg(i, 3, 10, QLatin1Char('0'));
            const QString prompt = key + u".mp3"_s;
            nodeKeys.append(key);
            promptPaths.append(sourceFolder() + u'/' + prompt);
            writeFile(promptPaths.last(), QByteArray(promptSize, char('a' + i % 26)));
            ini += (key + u'=' + prompt + u"\r\n"_s + key + u"_c0=B\r\n"_s).toLatin1();
        }
        writeFile(installation.librarySettingsPath(), ini);
        // A library that has been sitting a while, not one written a moment ago: the settings
        // store re-reads a file whose time stamp is too fresh to trust on every access.
        QFile settingsFile(installation.librarySettingsPath());
        if (!settingsFile.open(QIODevice::ReadWrite) ||
            !settingsFile.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                      QFileDevice::FileModificationTime))
            std::abort();
    }

    QString sourceFolder() const { return installation.libraryFolder(u"lib"_s) + u"/src"_s; }
    QString outputFolder() const { return m_dir.path() + u"/out"_s; }

    MenuMakeInputs inputs() const
    {
        MenuMakeInputs inputs;
        inputs.nodeKeys = nodeKeys;
        inputs.shown.sourceFolder = sourceFolder();
        inputs.shown.outputFolder = outputFolder();
        inputs.shown.operErrCnt = 3;
        inputs.shown.waitDialTime = 5;
        inputs.shown.ringDealMode = inputs.shown.followMe = inputs.shown.cuiGua = 0;
        inputs.shown.holdTime = u"10"_s;
        inputs.shown.noAnsTime = u"25"_s;
        return inputs;
    }

    Installation installation;
    QStringList nodeKeys;
    QStringList promptPaths;

private:
    QTemporaryDir m_dir;
};

LargeLibrary& library()
{
    static LargeLibrary instance;
    return instance;
}

double secondsOf(const std::function<void()>& action)
{
    const auto start = std::chrono::steady_clock::now();
    action();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void copyWithCp(const QStringList& arguments)
{
    QProcess cp;
    cp.start(u"cp"_s, arguments);
    if (!cp.waitForFinished(-1) || cp.exitCode() != 0)
        std::abort();
}

// Make and cp take turns in every iteration, so that both see the same load on the machine.
// The reported time is Make's; cp_ms is cp's, make_per_cp the ratio of the totals.
void BM_MenuMakeAgainstCp(benchmark::State& state)
{
    const Settings settings(library().installation);
    const MenuMakeInputs inputs = library().inputs();
    const QString cpTarget = library().outputFolder() + u"-cp"_s;
    const QStringList cpArguments = library().promptPaths + QStringList{cpTarget};
    double makeSeconds = 0;
    double cpSeconds = 0;
    for (auto _ : state) {
        const double make =
            secondsOf([&] { benchmark::DoNotOptimize(MenuMake(settings, inputs)); });
        QDir(cpTarget).removeRecursively();
        QDir().mkdir(cpTarget);
        cpSeconds += secondsOf([&] { copyWithCp(cpArguments); });
        makeSeconds += make;
        state.SetIterationTime(make);
    }
    state.counters["cp_ms"] = benchmark::Counter(cpSeconds * 1000 / double(state.iterations()));
    state.counters["make_per_cp"] = benchmark::Counter(makeSeconds / cpSeconds);
    state.SetItemsProcessed(state.iterations() * nodeCount);
}

void BM_MenuPlan(benchmark::State& state)
{
    const Settings settings(library().installation);
    const MenuMakeInputs inputs = library().inputs();
    for (auto _ : state)
        benchmark::DoNotOptimize(BuildMenuPlan(settings, inputs));
    state.SetItemsProcessed(state.iterations() * nodeCount);
}

BENCHMARK(BM_MenuMakeAgainstCp)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(3.0);
BENCHMARK(BM_MenuPlan)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
