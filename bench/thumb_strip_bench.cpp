// A thumbs folder of 1000 pictures of 640 x 480 shown in the strip: the items listed at once
// (the strip shows its captions), then every picture decoded at its shown size in the worker
// thread. Milliseconds to list, and to the last picture.

#include <QApplication>
#include <QColor>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QListView>
#include <QStandardItemModel>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "app/results/core/results_files.h"
#include "app/results/thumbnail_strip.h"

namespace fs = std::filesystem;
using namespace trov::app;

namespace {

// Writes the pictures once into a temporary folder, then times the strip in two steps within one
// iteration. The list is filled and shown first, and its time is kept as a counter; then a decoder
// works on the same model while a local event loop waits for its finished signal. The benchmark's
// own time covers both steps, and main removes the folder afterwards.
constexpr int kPictures = 1000;

fs::path Folder() {
    static const fs::path folder = [] {
        std::string t = (fs::temp_directory_path() / "trov_bench_thumbs_XXXXXX").string();
        const fs::path f = ::mkdtemp(t.data());
        // Saving a picture does not create folders, so this one must exist first.
        fs::create_directories(f / "thumbs");
        for (int i = 0; i < kPictures; ++i) {
            QImage picture(640, 480, QImage::Format_RGB32);
            // The hue steps through the colour circle and repeats after 360 pictures: number 400
            // has hue 40.
            picture.fill(QColor::fromHsv(i % 360, 180, 200));
            picture.save(QString::fromStdString((f / "thumbs" / ("s" + std::to_string(i) + ".raw.jpg")).string()), "JPG");
        }
        return f;
    }();
    return folder;
}

void BM_ListAndDecode(benchmark::State& state) {
    // Makes the pictures before the timing starts.
    const fs::path folder = Folder();
    for (auto _ : state) {
        QListView* strip = MakeThumbnailStrip(nullptr, "strip");
        auto* model = static_cast<QStandardItemModel*>(strip->model());
        QElapsedTimer timer;
        timer.start();
        FillThumbnailItems(*model, ThumbnailFiles(folder));
        ApplyThumbnailStripLook(*strip);
        strip->show();
        QApplication::processEvents();
        // Read after the events are processed, so showing the strip is included as well as filling
        // the model.
        state.counters["listed_ms"] = static_cast<double>(timer.elapsed());
        ThumbnailDecoder decoder(*model);
        QEventLoop loop;
        // Connected before the start, so the end of the work cannot be missed.
        QObject::connect(&decoder, &ThumbnailDecoder::finished, &loop, &QEventLoop::quit);
        // Ends the wait after 120 seconds if the signal does not come; the decoded counter then
        // shows how far the work got. With the loop as receiver, the call is dropped once the loop
        // is gone.
        QTimer::singleShot(120000, &loop, &QEventLoop::quit);
        decoder.start();
        loop.exec();
        state.counters["decoded"] = decoder.decoded();
        delete strip;
    }
}
BENCHMARK(BM_ListAndDecode)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    // Must be set before the QApplication is constructed, which is when Qt reads it.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::error_code ec;
    fs::remove_all(Folder(), ec);
    return 0;
}
