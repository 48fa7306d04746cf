// The preview of a menu-tree library of 1,000 nodes with 50 KB MP3 prompts: the plan with its
// report (every prompt's size and playing time, every node's operations in words), and the
// call-flow picture as SVG text.
//
//   build/bench/bench_planreport

#include "editor/callflow.h"
#include "editor/callflowlayout.h"
#include "editor/callflowsvg.h"
#include "settings/installation.h"
#include "settings/settings.h"
#include "voiceset/menuplan.h"
#include "voiceset/planreport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdlib>

using namespace Qt::Literals::StringLiterals;
using namespace ivr;

namespace {

constexpr int nodeCount = 1000;
// The tone, the 10 + 100 menus above the leaves (empty markers), the 1,000 leaves, the system.
constexpr int rowCount = 1 + 110 + nodeCount + 1;
constexpr int framesPerPrompt = 50 * 1024 / 72;

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        std::abort();
}

// About 50 KB of MPEG-2 layer III frames (16 kbit/s, 16 kHz), so that reading the playing time
// walks every frame as it would in a real prompt.
QByteArray mpegPrompt()
{
    QByteArray frame(72, '\0');
    frame[0] = char(0xFF);
    frame[1] = char(0xF3);
    frame[2] = char(0x28);
    frame[3] = char(0xC4);
    return frame.repeated(framesPerPrompt);
}

// Root A of class 0 with three levels of ten keys: the 1,000 menus A000 to A999 each have a
// prompt and two operation choices (a settings value is too short for a flat list of 1,000).
class LargeLibrary
{
public:
    LargeLibrary()
    {
        installation.programFolder = m_dir.path() + u"/program"_s;
        installation.currentLibrary = u"lib"_s;
        const QString source = installation.libraryFolder(u"lib"_s) + u"/src"_s;
        QDir().mkpath(installation.toneFolder());
        QDir().mkpath(source);
        writeFile(installation.toneFolder() + u"/SFTONE.wav"_s, mpegPrompt());

        const QByteArray prompt = mpegPrompt();
        const QByteArray digits = "0,1,2,3,4,5,6,7,8,9";
        QByteArray lists = "A=" + digits + "\r\n";
        for (int i = 0; i < 10; ++i) {
            lists += "A" + QByteArray::number(i) + "=" + digits + "\r\n";
            for (int j = 0; j < 10; ++j)
                lists +=
                    "A" + QByteArray::number(i) + QByteArray::number(j) + "=" + digits + "\r\n";
        }
        QByteArray choices;
        for (int i = 0; i < nodeCount; ++i) {
            const QString key = u"A%1"_s.arg(i, 3, 10, QLatin1Char('0'));
            writeFile(source + u'/' + key + u".mp3"_s, prompt);
            choices +=
                (key + u'=' + key + u".mp3\r\n"_s + key + u"_c0=B\r\n"_s + key + u"_c1=3\r\n"_s)
                    .toLatin1();
        }
        writeFile(installation.librarySettingsPath(),
                  "[ListView]\r\nroot=A\r\nclassA=0\r\ncodeA=B,E\r\n" + lists +
                      "[Oper]\r\nB=4101\r\nB1=%%%4108\r\n[FileName]\r\n" + choices);
        // An old time stamp, so that the settings store trusts its cache as it would for a
        // library that has been sitting a while.
        QFile settingsFile(installation.librarySettingsPath());
        if (!settingsFile.open(QIODevice::ReadWrite) ||
            !settingsFile.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                      QFileDevice::FileModificationTime))
            std::abort();

        tree.BuildMenuTree(Settings(installation));
        inputs.nodeKeys = tree.collectionOrder();
        inputs.shown.sourceFolder = source;
        inputs.shown.outputFolder = m_dir.path() + u"/out"_s;
        inputs.shown.operErrCnt = 3;
        inputs.shown.waitDialTime = 5;
        inputs.shown.holdTime = u"10"_s;
        inputs.shown.noAnsTime = u"25"_s;
    }

    Installation installation;
    MenuTree tree;
    MenuMakeInputs inputs;

private:
    QTemporaryDir m_dir;
};

LargeLibrary& library()
{
    static LargeLibrary instance;
    return instance;
}

void BM_PlanWithReport(benchmark::State& state)
{
    const Settings settings(library().installation);
    for (auto _ : state) {
        const VoiceSetPlan plan = BuildMenuPlan(settings, library().inputs);
        const PlanReport report =
            describeMenuPlan(settings, library().tree, library().inputs.shown, plan);
        if (report.hasProblems() || report.rows.size() != rowCount) {
            state.SkipWithError(qPrintable(planProblems(plan).value(
                0, u"unexpected rows: "_s + QString::number(report.rows.size()))));
            break;
        }
        benchmark::DoNotOptimize(report);
    }
    state.SetItemsProcessed(state.iterations() * nodeCount);
}

void BM_CallFlowSvg(benchmark::State& state)
{
    const Settings settings(library().installation);
    const CallFlowTexts texts = callFlowTexts(library().installation, u"lib"_s);
    for (auto _ : state) {
        const QByteArray svg =
            callFlowSvg(layoutCallFlow(buildCallFlow(settings, library().tree), texts));
        benchmark::DoNotOptimize(svg);
    }
    state.SetItemsProcessed(state.iterations() * nodeCount);
}

} // namespace

BENCHMARK(BM_PlanWithReport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CallFlowSvg)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
