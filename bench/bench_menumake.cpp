// Make of a menu-tree library of 1,000 and of 10,000 nodes, on a settings file that has been
// sitting a while and on one changed just now, against cp and touch writing the same files; and
// the plan alone (names only, no copies).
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
#include <QSaveFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>

using namespace Qt::Literals::StringLiterals;
using namespace ivr;

namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        std::abort();
}

// Root A of class 0 filled breadth first with ten keys per node up to the given number of
// nodes (five levels for 10,000), each node with its own prompt and a first choice; 50 KB
// prompts for 1,000 nodes, 5 KB for 10,000 so that the copies stay within memory.
class LargeLibrary
{
public:
    explicit LargeLibrary(int nodeCount)
        : nodeCount(nodeCount), m_promptSize(nodeCount > 1000 ? 5 * 1024 : 50 * 1024)
    {
        installation.programFolder = m_dir.path() + u"/program"_s;
        installation.currentLibrary = u"lib"_s;
        QDir().mkpath(installation.toneFolder());
        QDir().mkpath(sourceFolder());
        writeFile(installation.toneFolder() + u"/SFTONE.wav"_s, QByteArray(m_promptSize, 't'));

        QByteArray lists = "[ListView]\r\nroot=A\r\nclassA=0\r\nlayerA=6\r\n";
        QByteArray prompts = "[FileName]\r\n";
        nodeKeys << u"A"_s;
        for (qsizetype next = 0; nodeKeys.size() < nodeCount; ++next) {
            QByteArrayList digits;
            for (int digit = 0; digit < 10 && nodeKeys.size() < nodeCount; ++digit) {
                nodeKeys << nodeKeys[next] + QString::number(digit);
                digits << QByteArray::number(digit);
            }
            lists += nodeKeys[next].toLatin1() + '=' + digits.join(',') + "\r\n";
        }
        for (qsizetype i = 0; i < nodeKeys.size(); ++i) {
            const QString& key = nodeKeys[i];
            const QString prompt = key + u".mp3"_s;
            promptPaths.append(sourceFolder() + u'/' + prompt);
            writeFile(promptPaths.last(), QByteArray(m_promptSize, char('a' + i % 26)));
            prompts += (key + u'=' + prompt + u"\r\n"_s + key + u"_c0=B\r\n"_s).toLatin1();
        }
        m_settingsText = lists + prompts;
        writeFile(installation.librarySettingsPath(), m_settingsText);
        age();

        // The empty files Make creates besides its copies, for the reference to create too.
        const VoiceSetPlan plan = BuildMenuPlan(Settings(installation), inputs());
        for (const VoiceSetEntry& entry : plan.entries) {
            if (!entry.isCopy())
                emptyFileNames << entry.fileName;
        }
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

    // A library that has been sitting a while, not one written a moment ago.
    void age() const
    {
        QFile settingsFile(installation.librarySettingsPath());
        if (!settingsFile.open(QIODevice::ReadWrite) ||
            !settingsFile.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                      QFileDevice::FileModificationTime))
            std::abort();
    }
    // As right after an edit: the settings file replaced a moment ago.
    void changeJustNow() const
    {
        QSaveFile file(installation.librarySettingsPath());
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(m_settingsText) != m_settingsText.size() || !file.commit())
            std::abort();
    }

    const int nodeCount;
    Installation installation;
    QStringList nodeKeys;
    QStringList promptPaths;
    QStringList emptyFileNames;

private:
    qsizetype m_promptSize;
    QTemporaryDir m_dir;
    QByteArray m_settingsText;
};

LargeLibrary& library(int nodeCount)
{
    static std::map<int, std::unique_ptr<LargeLibrary>> instances;
    auto& instance = instances[nodeCount];
    if (!instance)
        instance = std::make_unique<LargeLibrary>(nodeCount);
    return *instance;
}

double secondsOf(const std::function<void()>& action)
{
    const auto start = std::chrono::steady_clock::now();
    action();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void run(const QString& program, const QStringList& arguments, const QString& folder)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitCode() != 0)
        std::abort();
}

// Make and the reference take turns in every iteration, so that both see the same load on the
// machine. The reference copies the same prompts with cp and creates the same empty files with
// touch, into a fresh folder, and flushes it with sync -f as Make flushes its set; it replaces
// the previous copy, as Make replaces its set.
// Arguments: nodes; 0 for a settings file that has been sitting a while, 1 for one changed
// just before each Make. The reported time is Make's; copy_ms is the reference's, make_per_copy
// the ratio of the totals.
void BM_MenuMakeAgainstCopy(benchmark::State& state)
{
    LargeLibrary& large = library(int(state.range(0)));
    const bool changedJustNow = state.range(1) != 0;
    const Settings settings(large.installation);
    const MenuMakeInputs inputs = large.inputs();
    const QString copyTarget = large.outputFolder() + u"-copy"_s;
    const QStringList cpArguments = QStringList{u"-t"_s, copyTarget} + large.promptPaths +
                                    QStringList{large.installation.toneFolder() + u"/SFTONE.wav"_s};
    double makeSeconds = 0;
    double copySeconds = 0;
    for (auto _ : state) {
        if (changedJustNow)
            large.changeJustNow();
        const double make =
            secondsOf([&] { benchmark::DoNotOptimize(MenuMake(settings, inputs)); });
        copySeconds += secondsOf([&] {
            QDir(copyTarget).removeRecursively();
            QDir().mkdir(copyTarget);
            run(u"cp"_s, cpArguments, copyTarget);
            run(u"touch"_s, large.emptyFileNames, copyTarget);
            // Make flushes its set to disk before putting it in place; so does the reference.
            run(u"sync"_s, {u"-f"_s, copyTarget}, copyTarget);
        });
        makeSeconds += make;
        state.SetIterationTime(make);
    }
    if (changedJustNow)
        large.age();
    state.counters["copy_ms"] = benchmark::Counter(copySeconds * 1000 / double(state.iterations()));
    state.counters["make_per_copy"] = benchmark::Counter(makeSeconds / copySeconds);
    state.SetItemsProcessed(state.iterations() * large.nodeCount);
}

// The plan alone, names only, no copies; argument: nodes.
void BM_MenuPlan(benchmark::State& state)
{
    LargeLibrary& large = library(int(state.range(0)));
    const Settings settings(large.installation);
    const MenuMakeInputs inputs = large.inputs();
    for (auto _ : state)
        benchmark::DoNotOptimize(BuildMenuPlan(settings, inputs));
    state.SetItemsProcessed(state.iterations() * large.nodeCount);
}

BENCHMARK(BM_MenuMakeAgainstCopy)
    ->ArgsProduct({{1000, 10000}, {0, 1}})
    ->ArgNames({"nodes", "changed"})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->MinTime(3.0);
BENCHMARK(BM_MenuPlan)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
