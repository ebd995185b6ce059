// A dendrogram of 20000 leaves: the tree file read (no window), a window opened on it (read,
// laid out and drawn once), one frame of it, and a cut change that a linked window of 20000
// pies follows (the tree's frame with its report, then the pies' frame). Run under xvfb-run -a.
#include <QAction>
#include <QApplication>
#include <QOpenGLWidget>
#include <QTest>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>

#include "views/core/pick_renderer.h"
#include "views/core/tree_scene.h"
#include "views/oglwindow/oglwindow.h"
#include "views/pie_window.h"
#include "views/tree_window.h"
#include "views/zentrovogl.h"

namespace {

namespace fs = std::filesystem;
using trov::views::COglWindow;

// Separates the costs of showing a large dendrogram by measuring them on one generated tree file.
// Reading and one drawing pass run on a bare scene without a window; opening, redrawing and
// changing the cut use real windows on one shared host widget and are skipped without OpenGL. Each
// window benchmark creates and destroys its own windows, while the host lives until main releases
// it ahead of the QApplication. The leaf count is also the seed of the generated tree.
constexpr int kLeaves = 20000;

// Neighbouring clusters joined pairwise, round after round, each round a little higher: a
// balanced tree of 15 rounds with noisy levels, the leaves listed in a shuffled order.
fs::path TreeFile() {
    const fs::path folder = fs::temp_directory_path() / "bench_tree_20000";
    fs::create_directories(folder);
    const fs::path file = folder / "dendrogram.dat";
    // An existing file is used as it is, even from an earlier run of the program. After a change
    // to the generator or to kLeaves the old file must be deleted, or the change has no effect.
    if (fs::exists(file)) return file;
    std::ofstream out(file);
    std::mt19937 random(kLeaves);
    std::uniform_real_distribution<double> noise(0.0, 0.05);
    // The leaf count follows the first line, then come the names, one per line, and then the
    // joins.
    out << "0.5 0.2 0.8\n" << kLeaves << "\n";
    std::vector<int> cluster(kLeaves);
    for (int i = 0; i < kLeaves; ++i) {
        // Clusters are numbered from 1, so number i + 1 belongs to the name written on the next
        // line.
        cluster[static_cast<std::size_t>(i)] = i + 1;
        out << "S" << i + 1 << "\n";
    }
    std::shuffle(cluster.begin(), cluster.end(), random);
    // The count goes 20000, 10000, 5000, 2500, 1250, 625, 313 and so on down to 1, with 19999
    // joins in all.
    for (int round = 0; cluster.size() > 1; ++round) {
        std::vector<int> next;
        for (std::size_t k = 0; k + 1 < cluster.size(); k += 2) {
            // The noise stays below 0.05 and the rounds are 0.06 apart, so a join always lies
            // above the ones it contains: round 0 is below 0.05, and round 1 lies between 0.06 and
            // 0.11.
            out << cluster[k] << " " << cluster[k + 1] << " " << 0.06 * round + noise(random) << "\n";
            // A joined cluster goes on under the number of its first member: after joining 7 and 3
            // the pair is known as 7.
            next.push_back(cluster[k]);
        }
        // An odd cluster has no partner and passes to the next round: 625 give 312 joins and one
        // left over, so 313.
        if (cluster.size() % 2) next.push_back(cluster.back());
        cluster = next;
    }
    return file;
}

// Makes the name list for the window calls, ended by two NULs. The result must be kept in a
// variable while its c_str pointer is in use.
std::string Names(const fs::path& file) {
    std::string list = file.string();
    list.append(2, '\0');
    return list;
}

// The constructor returns after waiting for the widget to be exposed, so windows opened in it have
// a visible parent.
struct Host {
    QWidget widget;
    Host() {
        widget.resize(1200, 800);
        widget.show();
        (void)QTest::qWaitForWindowExposed(&widget);
    }
};

std::unique_ptr<Host> gHost;
// Created on first use, when the QApplication exists, and shared by all window benchmarks.
QWidget& HostWidget() {
    if (!gHost) gHost = std::make_unique<Host>();
    return gHost->widget;
}

// Asked before any window is opened, so a benchmark can skip itself without cleaning up.
bool HaveGl() { return COglWindow::GlAvailable(); }

void BM_ReadTreeFile(benchmark::State& state) {
    const fs::path file = TreeFile();
    for (auto _ : state) {
        // New settings and a new scene in each iteration, so nothing from an earlier read is
        // reused.
        trov::views::COglViewSettings v;
        trov::views::COglColourSettings c;
        v.level = -1.0f;
        trov::views::COglTreeScene scene(&v, &c, file);
        benchmark::DoNotOptimize(scene.LoadData());
        benchmark::DoNotOptimize(scene.NumberLeaves());
    }
}

// One drawing pass of the laid-out tree into the CPU picker: the scene's own share of a frame.
void BM_DrawPassWithoutGl(benchmark::State& state) {
    const fs::path file = TreeFile();
    trov::views::COglViewSettings v;
    trov::views::COglColourSettings c;
    // No window fills in these values here, so they are set by hand: an area of 1200 x 800, whose
    // aspect of 1.5 is also the half width, and a fixed character size in place of a measured
    // font.
    c.clientWidth = 1200;
    c.clientHeight = 800;
    c.viewport = {0, 0, 1200, 800};
    c.halfWidth = 1.5f;
    c.referenceAspect = 1.5f;
    c.textMetrics.averageCharWidth = 7;
    c.textMetrics.height = 13;
    v.level = -1.0f;
    trov::views::COglTreeScene scene(&v, &c, file);
    // Loading must succeed before the setup is tried. The setup gets a null pointer because there
    // is no OpenGL here.
    if (scene.LoadData() != 0 || scene.InitGL(nullptr) != 0) {
        state.SkipWithError("the tree did not read");
        return;
    }
    for (auto _ : state) {
        trov::views::PickRenderer r(1 << 20);
        r.Viewport(0, 0, 1200, 800);
        r.MatrixMode(trov::views::MatrixKind::Projection);
        // The same 1.5 as the half width above, so the projection has the shape of the viewport.
        r.Ortho(-1.5, 1.5, -1, 1, -1, 1);
        // Draw is to find the model-view matrix selected, so the projection is set first.
        r.MatrixMode(trov::views::MatrixKind::ModelView);
        r.InitNames();
        scene.Draw(r, 0, 1, 1.0f, 1.0f, nullptr, 1);
        benchmark::DoNotOptimize(r.Finish());
    }
}

void BM_OpenReadLayOutAndDraw(benchmark::State& state) {
    if (!HaveGl()) {
        state.SkipWithError("no OpenGL window (run under xvfb-run -a)");
        return;
    }
    // The tree file is made here if needed, outside the timing.
    const std::string names = Names(TreeFile());
    for (auto _ : state) {
        const OglHandle h = CreateTreeWindow(&HostWidget(), 1, names.c_str(), -1.0f, 0);
        COglWindow* w = trov::views::WindowOfHandle(h);
        if (!w) {
            state.SkipWithError("the window did not open");
            return;
        }
        // Reading the frame back makes the first drawing part of the measured time; closing the
        // window is included too.
        benchmark::DoNotOptimize(static_cast<QOpenGLWidget*>(w->SceneArea())->grabFramebuffer());
        DestroyOGLWindow(h);
    }
    state.counters["leaves"] = kLeaves;
}

void BM_TreeFrame(benchmark::State& state) {
    if (!HaveGl()) {
        state.SkipWithError("no OpenGL window (run under xvfb-run -a)");
        return;
    }
    const std::string names = Names(TreeFile());
    const OglHandle h = CreateTreeWindow(&HostWidget(), 1, names.c_str(), -1.0f, 0);
    auto* area = static_cast<QOpenGLWidget*>(trov::views::WindowOfHandle(h)->SceneArea());
    // The window was opened before the loop, so only redrawing is timed.
    for (auto _ : state) benchmark::DoNotOptimize(area->grabFramebuffer());
    DestroyOGLWindow(h);
}

void BM_CutChangeWithLinkedPies(benchmark::State& state) {
    if (!HaveGl()) {
        state.SkipWithError("no OpenGL window (run under xvfb-run -a)");
        return;
    }
    const std::string names = Names(TreeFile());
    // Both windows read the same tree file, so leaves and pies correspond one to one.
    const OglHandle pie = CreatePseudoPieWindow1(&HostWidget(), 1, names.c_str(), 0, 0, 0, 0, -1.0f, 1, 1);
    const OglHandle tree = CreateTreeWindow(&HostWidget(), 1, names.c_str(), -1.0f, 0);
    // The cast gives null for a missing window as well as for one of another kind, so the one test
    // below covers both.
    auto* pieWindow = dynamic_cast<trov::views::COglPieWindow*>(trov::views::WindowOfHandle(pie));
    auto* treeWindow = dynamic_cast<trov::views::COglTreeWindow*>(trov::views::WindowOfHandle(tree));
    if (!pieWindow || !treeWindow) {
        state.SkipWithError("the windows did not open");
        return;
    }
    auto* pieArea = static_cast<QOpenGLWidget*>(pieWindow->SceneArea());
    auto* treeArea = static_cast<QOpenGLWidget*>(treeWindow->SceneArea());
    // Each window is drawn once before the loop, so first-time work is not counted as part of a
    // cut change.
    benchmark::DoNotOptimize(pieArea->grabFramebuffer());
    benchmark::DoNotOptimize(treeArea->grabFramebuffer());
    bool up = false;
    double rebuilt = 0;
    for (auto _ : state) {
        // One step of the cut, alternately down and up: the groups of many samples change.
        treeWindow->findChild<QAction*>(up ? "id40018" : "id40019")->trigger();
        // Alternating keeps the cut moving between two positions, however many iterations are run.
        up = !up;
        // The tree is drawn first because its frame carries the report of the new cut, which the
        // pies' frame then follows.
        benchmark::DoNotOptimize(treeArea->grabFramebuffer());
        benchmark::DoNotOptimize(pieArea->grabFramebuffer());
        // Read after the pies are drawn, so it covers the work of this step.
        rebuilt += pieWindow->CurrentPieScene()->ListsRefreshed();
    }
    state.counters["pies"] = kLeaves;
    // The sum is divided by the iterations, so the counter shows pies regrouped per cut change.
    state.counters["piesRegrouped"] = benchmark::Counter(rebuilt, benchmark::Counter::kAvgIterations);
    DestroyOGLWindow(tree);
    DestroyOGLWindow(pie);
}

BENCHMARK(BM_ReadTreeFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawPassWithoutGl)->Unit(benchmark::kMillisecond);
// Opening a window is slow, so the count is fixed at three instead of being chosen by the library.
BENCHMARK(BM_OpenReadLayOutAndDraw)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TreeFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CutChangeWithLinkedPies)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    const char* display = std::getenv("DISPLAY");
    // Set before the QApplication is constructed, because the platform is chosen there; an empty
    // DISPLAY is treated as none.
    setenv("QT_QPA_PLATFORM", display && *display ? "xcb" : "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The host widget must go before the QApplication does.
    gHost.reset();
    return 0;
}
