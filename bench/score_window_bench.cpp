// A score window of 20000 items: drawing one frame (OpenGL, software under Xvfb, read back as
// an image) and one pick
// (on the CPU: the scene is not drawn again for it). Run under xvfb-run -a.
#include <QApplication>
#include <QOpenGLWidget>
#include <GL/gl.h>
#include <QTest>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>

#include "views/core/point_plots.h"
#include "views/oglwindow/oglwindow.h"
#include "views/zentrovogl.h"

namespace {

namespace fs = std::filesystem;
using trov::views::COglWindow;

// Five noisy clusters of principal-component scores.
fs::path ScoreFile() {
    // The name is fixed and the file is rewritten on each call; the constant seed makes the
    // contents the same for the window and for the reading benchmark.
    const fs::path file = fs::temp_directory_path() / "bench_score_20000.dat";
    std::ofstream out(file);
    std::mt19937 random(20000);
    std::normal_distribution<double> noise(0.0, 0.08);
    const double centres[5][2] = {{-0.3, 0.25}, {0.3, 0.3}, {0.0, -0.1}, {-0.25, -0.35}, {0.35, -0.3}};
    for (int i = 0; i < 20000; ++i) {
        const auto& c = centres[i % 5];
        // Item, label and group are written before the two scores: i = 7 gives "P8 1 3" and a
        // point near (0.0, -0.1).
        out << "P" << i + 1 << " 1 " << i % 5 + 1 << " " << c[0] + noise(random) << " " << c[1] + noise(random) << "\n";
    }
    return file;
}

// Owns the host widget and the score window placed in it. The host is shown and exposed before the
// score window is created. The destructor body runs before the members are destroyed, so the score
// window goes while its host still exists.
struct Window {
    QWidget host;
    OglHandle handle = 0;
    COglWindow* window = nullptr;
    Window() {
        host.resize(1000, 800);
        host.show();
        (void)QTest::qWaitForWindowExposed(&host);
        std::string list = ScoreFile().string();
        // The list is passed as a bare pointer, so its end is marked by a double NUL after the
        // single name.
        list.append(2, '\0');
        handle = CreateScoreWindow(&host, 1, list.c_str(), 0.004f, 0);
        // This can be null, so each benchmark tests it before use.
        window = trov::views::WindowOfHandle(handle);
        // Handles the events already waiting, so they do not fall into the first timed frame.
        QCoreApplication::processEvents();
    }
    ~Window() { DestroyOGLWindow(handle); }
};

// Held by pointer because a widget may not be built before the QApplication, as a global object
// would be.
std::unique_ptr<Window> gWindow;

// Built by the first benchmark that asks and then reused, outside the timed loops.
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
    // The window is shared and keeps counting, so only the difference belongs to this run.
    const int before = w.window->FramesDrawn();
    for (auto _ : state) {
        // Renders the frame and reads it back (a repaint alone may be coalesced away).
        benchmark::DoNotOptimize(area->grabFramebuffer());
    }
    state.counters["items"] = 20000;
    state.counters["frames"] = w.window->FramesDrawn() - before;
}

// The same frame without the 20000 labels.
void BM_FrameWithoutLabels(benchmark::State& state) {
    Window& w = Shared();
    if (!w.window || !w.window->HasGl()) {
        state.SkipWithError("no OpenGL window (run under xvfb-run -a)");
        return;
    }
    // The same command is sent again after the loop. This relies on its being a toggle: without
    // the second one the shared window would stay without labels for the next run.
    w.window->Command(40092);
    auto* area = static_cast<QOpenGLWidget*>(w.window->SceneArea());
    for (auto _ : state) {
        // Renders the frame and reads it back (a repaint alone may be coalesced away).
        benchmark::DoNotOptimize(area->grabFramebuffer());
    }
    w.window->Command(40092);
}

// Needs a window but not OpenGL, so it tests only the pointer.
void BM_Pick(benchmark::State& state) {
    Window& w = Shared();
    if (!w.window) {
        state.SkipWithError("no window");
        return;
    }
    const int frames = w.window->FramesDrawn();
    int x = 0;
    for (auto _ : state) {
        // Moves the pick along the middle row so that it does not repeat one point; at a width of
        // 1000, x goes 37, 74 up to 999 and then wraps to 36.
        x = (x + 37) % w.window->clientWidth;
        benchmark::DoNotOptimize(w.window->Pick(x, w.window->clientHeight / 2, false, false));
    }
    // Fails the benchmark if picking caused a redraw, as the time would then include a frame.
    if (w.window->FramesDrawn() != frames) state.SkipWithError("a pick drew a frame");
}

void BM_ReadScoreFile(benchmark::State& state) {
    const fs::path file = ScoreFile();
    for (auto _ : state) {
        // The scene receives pointers to both settings, so they are declared first and outlive it.
        // A new scene each time means that every iteration reads the file.
        trov::views::COglViewSettings v;
        trov::views::COglColourSettings c;
        trov::views::COglScoreScene scene(&v, &c, file);
        benchmark::DoNotOptimize(scene.LoadData());
    }
}

BENCHMARK(BM_Frame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameWithoutLabels)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pick)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadScoreFile)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    const char* display = std::getenv("DISPLAY");
    // Must come before the QApplication, which chooses its platform when constructed. An empty
    // DISPLAY counts as unset.
    setenv("QT_QPA_PLATFORM", display && *display ? "xcb" : "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The widgets must be destroyed while the QApplication still exists.
    gWindow.reset();
    return 0;
}
