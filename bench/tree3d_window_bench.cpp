// The three-dimensional tree window at 20000 items: the representative member of one group of
// 20000 items in six dimensions (all pairs once, on the representative threads and on one),
// and, under xvfb-run -a, one frame of 20000 spheres at detail 3 (software OpenGL, read back as
// an image) and one pick (on the CPU: no frame is drawn for it).
#include <QApplication>
#include <QOpenGLWidget>
#include <QTest>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <vector>

#include "views/core/link_groups.h"
#include "views/core/tree3d_scene.h"
#include "views/oglwindow/oglwindow.h"
#include "views/zentrovogl.h"

namespace {

namespace fs = std::filesystem;
using trov::views::COglWindow;

// Measures the choice of representatives without any window, first as the bare distance sums on
// random points and then through a scene loaded from a file. Frames and picks are measured on one
// shared window, created on first use from a second file with three dimensions and six groups.
// That window depends on the QApplication, so main releases it before returning. The item count is
// the same throughout and also seeds the coordinate file.
constexpr int kItems = 20000;

// Six noisy clusters of metric-scaling coordinates, `dimensions` per item, in `groups` groups.
fs::path CoordinateFile(int dimensions, int groups) {
    // The name carries both parameters, so the six-dimensional file with one group and the
    // three-dimensional one with six do not overwrite each other.
    const fs::path file = fs::temp_directory_path() / ("bench_tree3d_" + std::to_string(dimensions) + "_" + std::to_string(groups) + ".dat");
    std::ofstream out(file);
    out << "TITLE bench\n 0.912\n";
    std::mt19937 random(kItems);
    std::normal_distribution<double> noise(0.0, 0.07);
    for (int i = 0; i < kItems; ++i) {
        const int cluster = i % 6;
        // Any count other than 1 gives six groups, one for each cluster; the callers pass 1 and 6.
        out << "P" << i + 1 << " 1 " << (groups == 1 ? 1 : cluster + 1) << " 1";
        // One coordinate of each cluster centre is 0.35 and the others are -0.05. In six
        // dimensions every cluster has its own centre; in three, clusters 0 and 3 share one, as do
        // 1 and 4, and 2 and 5.
        for (int c = 0; c < dimensions; ++c) out << " " << (c == cluster % dimensions ? 0.35 : -0.05) + noise(random);
        out << "\n";
    }
    return file;
}

// One flat array of kItems times dimensions values, 120000 for six dimensions, the same on each
// call because of the fixed seed.
std::vector<float> Points(int dimensions) {
    std::mt19937 random(7);
    std::normal_distribution<float> noise(0.0f, 0.3f);
    std::vector<float> p(static_cast<std::size_t>(kItems) * static_cast<std::size_t>(dimensions));
    for (float& v : p) v = noise(random);
    return p;
}

void BM_SummedDistances(benchmark::State& state) {
    const std::vector<float> p = Points(6);
    // Argument 0 stands for the number of threads the program itself would use; any other value is
    // taken as the count. The counter below shows which number was used.
    const unsigned threads = state.range(0) == 0 ? trov::views::RepresentativeThreads() : static_cast<unsigned>(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(trov::views::SummedDistances(p.data(), kItems, 6, threads));
    state.counters["threads"] = threads;
}

// The whole choice through the scene: one group of 20000 items read from a six-dimensional file.
void BM_MarkRepresentatives(benchmark::State& state) {
    trov::views::COglViewSettings v;
    trov::views::COglColourSettings c;
    trov::views::COgl3DTreeScene scene(&v, &c, CoordinateFile(6, 1));
    // A result other than 0 means that loading failed. The file is read once here, so the loop
    // times only the choice, repeated on the same loaded scene.
    if (scene.LoadData() != 0) {
        state.SkipWithError("the coordinate file was not read");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(scene.MarkRepresentatives());
    state.counters["threads"] = trov::views::RepresentativeThreads();
}

// Keeps the host and the tree window together. The host is exposed before the window is created,
// and the destructor closes the window before the host member is destroyed.
struct Window {
    QWidget host;
    OglHandle handle = 0;
    COglWindow* window = nullptr;
    Window() {
        host.resize(1000, 800);
        host.show();
        (void)QTest::qWaitForWindowExposed(&host);
        std::string list = CoordinateFile(3, 6).string();
        // Two NULs mark the end of the name list, which is passed without a length.
        list.append(2, '\0');
        handle = CreateThreeDTreeWindow(&host, 1, list.c_str(), 0.004f, 0.0f, 0, 0, 0);
        window = trov::views::WindowOfHandle(handle);
        // Creation may give no window; the benchmarks then report that instead of running.
        if (window) window->SetQuality(3);
        QCoreApplication::processEvents();
    }
    ~Window() { DestroyOGLWindow(handle); }
};

// Empty until a benchmark needs the window, since no widget may exist before the QApplication.
std::unique_ptr<Window> gWindow;

Window& Shared() {
    if (!gWindow) gWindow = std::make_unique<Window>();
    return *gWindow;
}

void BM_Frame(benchmark::State& state) {
    Window& w = Shared();
    if (!w.window || !w.window->HasGl()) {
        state.SkipWithError("no OpenGL window (run under xvfb-run -a)");
        return;
    }
    auto* area = static_cast<QOpenGLWidget*>(w.window->SceneArea());
    const int before = w.window->FramesDrawn();
    // Reading the image back forces a drawn frame in each iteration, where a requested repaint
    // could be merged with others.
    for (auto _ : state) benchmark::DoNotOptimize(area->grabFramebuffer());
    state.counters["spheres"] = kItems;
    // Counts only the frames of this run, as the window is shared between runs.
    state.counters["frames"] = w.window->FramesDrawn() - before;
}

void BM_Pick(benchmark::State& state) {
    Window& w = Shared();
    if (!w.window) {
        state.SkipWithError("no window");
        return;
    }
    const int frames = w.window->FramesDrawn();
    int x = 0;
    for (auto _ : state) {
        // A step of 37 pixels along the middle row, wrapping at the window's width, varies the
        // point that is picked.
        x = (x + 37) % w.window->clientWidth;
        benchmark::DoNotOptimize(w.window->Pick(x, w.window->clientHeight / 2, false, false));
    }
    // A pick that drew a frame would make the time meaningless, so it is reported as an error.
    if (w.window->FramesDrawn() != frames) state.SkipWithError("a pick drew a frame");
}

// Runs the sums twice, with the program's own thread count (0) and with one thread, for
// comparison.
BENCHMARK(BM_SummedDistances)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MarkRepresentatives)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Frame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pick)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    const char* display = std::getenv("DISPLAY");
    // Qt chooses the platform when the QApplication is constructed, so this comes first. Without a
    // display the offscreen platform is used, and the frame benchmark skips itself if that gives
    // no OpenGL.
    setenv("QT_QPA_PLATFORM", display && *display ? "xcb" : "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Destroys the widgets before the QApplication goes out of scope.
    gWindow.reset();
    return 0;
}
