// Opening the menu-tree editor on a library of 5,000 nodes against a bare QTreeWidget filled
// with the same tree in bulk: what the editor adds to the tree it has to show.
//
//   QT_QPA_PLATFORM=offscreen build/bench/bench_editoropen
#include "editor/menutree.h"
#include "settings/settings.h"
#include "support/generatedlibrary.h"
#include "ui/frmmain.h"

#include <QApplication>
#include <QTreeWidget>
#include <benchmark/benchmark.h>

using ivr::bench::GeneratedLibrary;

namespace {

constexpr int nodeCount = 5000;

const GeneratedLibrary& library()
{
    static const GeneratedLibrary instance(5, nodeCount);
    return instance;
}

void BM_OpenEditor(benchmark::State& state)
{
    ivr::Installation installation = library().installation();
    QWidget mainWindow;
    for (auto _ : state) {
        ivr::FrmMain editor(installation, &mainWindow);
        benchmark::DoNotOptimize(editor.menuTree().nodeCount());
    }
}

QTreeWidgetItem* newItems(const ivr::MenuTree& tree, const QString& key)
{
    const ivr::MenuNode* node = tree.node(key);
    auto* item = new QTreeWidgetItem(QStringList{node->caption});
    QList<QTreeWidgetItem*> children;
    for (const QString& childKey : node->children)
        children.append(newItems(tree, childKey));
    item->addChildren(children);
    return item;
}

// The same captions in the same shape; the tree is read before the timing starts.
void BM_BareTreeWidget(benchmark::State& state)
{
    ivr::MenuTree tree;
    tree.BuildMenuTree(ivr::Settings(library().installation()));
    for (auto _ : state) {
        QTreeWidget widget;
        widget.setHeaderHidden(true);
        QList<QTreeWidgetItem*> roots;
        for (const QString& rootKey : tree.rootKeys())
            roots.append(newItems(tree, rootKey));
        widget.addTopLevelItems(roots);
        benchmark::DoNotOptimize(widget.topLevelItemCount());
    }
}

} // namespace

BENCHMARK(BM_OpenEditor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareTreeWidget)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
