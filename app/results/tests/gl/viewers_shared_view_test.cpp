// The thumbnail and peak viewers draw in the one shared pattern view of the real view library:
// opening one takes the view from the other, whose frame is left without it.
#include <QImage>
#include <QStandardItemModel>

#define TROV_RESULTS_WINDOW_TESTS
#include "app/results/peak_viewer.h"
#include "app/results/tests/results_fixture.h"
#include "app/results/thumb_viewer.h"
#include "app/runs/qt/pattern_view_library.h"
#include "app/runs/shared_pattern_view.h"

using namespace trov;
using namespace trov::app;
using namespace trov::app::test;
namespace fs = std::filesystem;

namespace {

class ViewersSharedViewTest : public ResultsWindowTestBase {};

TEST_F(ViewersSharedViewTest, OpeningTheOtherViewerTakesTheView) {
    const fs::path run = Root() / "run";
    const std::vector<std::string> records = fixture::MakeSampleDatabase(run / "samples.par", 3, 1);
    fs::create_directories(run / "thumbs");
    for (const std::string& r : records) {
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        picture.save(QString::fromStdString((run / "thumbs" / (r + ".jpg")).string()), "JPG");
    }
    auto thumbs = std::make_unique<thumbViewer>(ResultWindowLibrary(), run, run / "samples.par");
    thumbs->show();
    EXPECT_TRUE(OwnsPatternView(thumbs.get()));
    EXPECT_EQ(ViewsIn(thumbs->frmNewGraph).size(), 1u);

    DataArchive db;
    ASSERT_EQ(db.OpenFile((run / "samples.par").string(), false), 0);
    auto peaks = std::make_unique<peakViewer>(ResultWindowLibrary());
    peaks->show();
    std::vector<std::string> labels;
    std::vector<std::int16_t> selected;
    peaks->setDataSources(db, labels, selected);
    EXPECT_TRUE(OwnsPatternView(peaks.get()));
    EXPECT_EQ(ViewsIn(peaks->frmNewGraph).size(), 1u);
    EXPECT_TRUE(ViewsIn(thumbs->frmNewGraph).empty());
    if (const char* shot = std::getenv("TROV_PEAK_GL_SHOT")) peaks->grab().save(shot);

    // Closing the thumbnail viewer leaves the peak viewer's view alone.
    thumbs.reset();
    EXPECT_TRUE(OwnsPatternView(peaks.get()));
    EXPECT_EQ(ViewsIn(peaks->frmNewGraph).size(), 1u);
    peaks.reset();
    EXPECT_EQ(patternViewHandle().handle, 0);
}

}  // namespace
