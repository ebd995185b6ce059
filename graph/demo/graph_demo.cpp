// graph_demo: a window with real patterns in two graphs, to look at the graph as a user would.
// The upper graph overlays two measured patterns as read; the middle one shows a processed
// pattern with its peaks, zoomed to part of its range, on a flipped x axis; below them, without
// titles, the difference of two measurements (negative counts) and a scan in thousands of counts.
//
// Usage: graph_demo [--shot FILE.png] [--print FILE.pdf] [DATA FOLDER]
//   --shot writes a picture of the window and ends the program; --print prints the upper and
//   lower graphs into a PDF file first (two files: FILE.pdf and FILE-2.pdf).

#include <QApplication>
#include <QPrinter>
#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <filesystem>
#include <string>

#include "app/core/pattern.h"
#include "graph/graph.h"
#include "pattern/processing_exports.h"
#include "pattern/profile_exports.h"

namespace fs = std::filesystem;
using trov::Variant;
using trov::app::Pattern;
using trov::graph::Graph;

namespace {

bool Load(Pattern& p, const fs::path& file) {
    if (p.LoadFromFile(file.string(), "") != 0) {
        std::fprintf(stderr, "graph_demo: cannot read %s\n", file.c_str());
        return false;
    }
    return true;
}

// Resampled, smoothed and peak-searched, as a run processes a pattern before matching.
void Process(Pattern& p) {
    Interpolate_Pattern(p.mHandle());
    SureSmooth_Pattern(p.mHandle(), 1.0f);
    PeakSearch_Pattern(p.mHandle(), 0.05f, 1);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QString shot, print;
    fs::path data = TROV_REAL_DATA_DIR;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--shot" && i + 1 < argc)
            shot = argv[++i];
        else if (a == "--print" && i + 1 < argc)
            print = argv[++i];
        else
            data = a;
    }

    Pattern first, second, third, fourth;
    if (!Load(first, data / "Cu3Au-1.raw") || !Load(second, data / "BT86.raw") ||
        !Load(third, data / "empyrean.xrdml") || !Load(fourth, data / "Cu3Au-2.raw"))
        return 1;
    Process(second);
    Process(third);

    QWidget window;
    window.setWindowTitle("Graph");
    auto* layout = new QVBoxLayout(&window);
    auto* upper = new Graph(&window);
    auto* middle = new Graph(&window);
    auto* lower = new Graph(&window);
    auto* corner = new Graph(&window);
    layout->addWidget(upper);
    layout->addWidget(middle);
    auto* row = new QHBoxLayout;
    row->addWidget(lower);
    row->addWidget(corner);
    layout->addLayout(row);
    window.resize(1000, 900);

    upper->ReadProperties({{"title", "Cu3Au and BT86 as measured"}, {"fastdraw", "False"}, {"highlited", "True"}});
    upper->EmptyData();
    const std::int16_t a = upper->NewSeries();
    Variant profileA = first.profile();
    upper->SetData(a, profileA, first.StartAngle(), first.EndAngle());
    upper->SeriesColor(a, 0x0000C0);
    const std::int16_t b = upper->NewSeries();
    Variant profileB = second.profile();
    upper->SetData(b, profileB, second.StartAngle(), second.EndAngle());
    upper->SeriesColor(b, 0xA00000);
    upper->Draw();

    middle->ReadProperties({{"title", "empyrean, processed (flipped)"}, {"fastdraw", "True"}});
    const std::int16_t c = middle->NewSeries();
    Variant processed = third.ProcessedProfile();
    middle->SetData(c, processed, third.StartAngle(), third.EndAngle(), false, 0, true, true);
    middle->SeriesPeaks(c, third.peaks());
    middle->SeriesColor(c, 0x008000);
    middle->SelectedPeak(c, 2);
    middle->SetBounds(-third.StartAngle() - 12, middle->GetTop(), -third.StartAngle() - 2, middle->GetBottom());

    lower->ReadProperties({{"title", ""}, {"fastdraw", "True"}});
    const std::int16_t d = lower->NewSeries();
    Variant one = first.profile(), other = fourth.profile();
    Variant difference = one;
    for (std::int32_t i = 1; i <= difference.array()->upperBound(); ++i)
        difference.array()->at<float>(i) = one.array()->at<float>(i) - other.array()->at<float>(i);
    lower->SetData(d, difference, first.StartAngle(), first.EndAngle());
    lower->SeriesColor(d, 0x804000);
    lower->Draw();

    corner->ReadProperties({{"title", ""}, {"fastdraw", "True"}, {"highlited", "True"}});
    const std::int16_t e = corner->NewSeries();
    corner->SetData(e, profileB, second.StartAngle(), second.EndAngle());
    corner->SeriesColor(e, 0xA00000);
    corner->Draw();

    QObject::connect(upper, &Graph::Drag, upper, [upper](short, short, float x, float y, float xend, float yend) {
        upper->SetBounds(x, y, xend, yend);
    });
    QObject::connect(upper, &Graph::Click, upper, [upper](short button, short, float, float) {
        if (button == 2) upper->ShowFullView();
    });

    window.show();
    if (!print.isEmpty()) {
        QPrinter& printer = Graph::Printer();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(print);
        upper->PrintGraph();
        printer.setOutputFileName(QString(print).replace(".pdf", "-2.pdf"));
        lower->PrintGraph();
    }
    if (!shot.isEmpty()) {
        QTimer::singleShot(300, &window, [&window, shot] {
            window.grab().save(shot);
            QApplication::quit();
        });
    }
    return app.exec();
}
