// The automatic run's report with the real views' pictures drawn in a graphics frame: five in a
// detailed report and two in a summary (the \pict groups of the saved file), the MMDS and PCA
// pictures a third as wide, the clipboard left alone, no view left, a scree heading alone. A
// picture of the page is kept when TROV_RESULTS_SHOTS names a folder.
#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <cstdlib>

#include <fstream>
#include <iterator>

#define TROV_RESULTS_WINDOW_TESTS
#include "app/results/report_inputs.h"
#include "app/results/report_pane.h"
#include "app/results/report_pictures.h"
#include "app/results/tests/results_fixture.h"
#include "views/testing/engine_fixture.h"

using namespace trov;
using namespace trov::app;
using namespace trov::app::test;
namespace fs = std::filesystem;

namespace {

// Counts the raw byte sequence \pict in the saved file, resuming one character after each hit. No
// RTF is parsed, so a longer control word starting with \pict would count as well. A file that
// can't be opened reads as empty text and gives 0.
int PictGroups(const fs::path& rtf) {
    std::ifstream in(rtf, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int n = 0;
    for (std::size_t at = text.find("\\pict"); at != std::string::npos; at = text.find("\\pict", at + 1)) ++n;
    return n;
}

// Holds one run and a shown host widget for both tests. Qt parentage makes host_ the owner of
// page_ and frame_, so those two stay plain pointers and must never be deleted on their own.
class AutorunReportPicturesTest : public ResultsWindowTestBase {
protected:
    void SetUp() override {
        ResultsWindowTestBase::SetUp();
        // A skip in the base SetUp only returns from that function, so it has to be tested again
        // here before anything is built.
        if (IsSkipped()) return;
        const fs::path engine = views::testing::EngineFixtureFolder();
        ASSERT_FALSE(engine.empty());
        // The run is made with as many samples as all the families together, because the same
        // count is handed to InstallClusterResults and later to the views.
        count_ = 0;
        for (int size : views::testing::kFamilySizes) count_ += size;
        run_ = fixture::OneSetRun(Root() / "run", count_);
        fixture::InstallClusterResults(engine, Root() / "run", count_);
        host_ = std::make_unique<QWidget>();
        host_->resize(1000, 700);
        page_ = new ReportPage(host_.get());
        page_->setGeometry(0, 0, 1000, 700);
        frame_ = new QFrame(host_.get());
        // The frame starts hidden, and the first test checks that drawing into it never leaves it
        // showing.
        frame_->hide();
        host_->show();
        QApplication::processEvents();
    }
    void TearDown() override {
        // This destroys page_ and frame_ too, before the base class tears down. After a skipped
        // SetUp host_ is still null and the reset does nothing.
        host_.reset();
        ResultsWindowTestBase::TearDown();
    }
    // Builds the report's inputs around the single set. The picture maker captures this fixture,
    // so the returned value must not be used after TearDown.
    RunReportInputs Inputs() {
        RunReportInputs in;
        in.automaticRun = true;
        in.appTitle = "ZenTROV";
        ReportDataSet set;
        set.folder = run_.outputFolder;
        set.sampleCount = count_;
        ReadReportDataSet(set, run_.description.sampleDatabase[0], run_.description.referenceDatabase[0]);
        in.sets = {set};
        in.picture = [this](const ReportDataSet& s, const ReportView& view) {
            ReportPictureFrame f;
            f.frame = frame_;
            f.page = QRect(0, 0, 900, 600);
            f.pane = page_->ReportPane;
            // The count is narrowed to 16 bits here and for the loader, so the families together
            // must stay below 32768.
            f.patternCount = static_cast<std::int16_t>(count_);
            LoaderInputs loader;
            loader.numPatterns = static_cast<std::int16_t>(count_);
            return DrawReportViewPicture(f, loader, s, view);
        };
        return in;
    }
    int count_ = 0;
    fixture::RunFixture run_;
    std::unique_ptr<QWidget> host_;
    ReportPage* page_ = nullptr;
    QFrame* frame_ = nullptr;
};

TEST_F(AutorunReportPicturesTest, DetailedFiveSummaryTwoAndTheClipboardKept) {
    QApplication::clipboard()->setText("the user's text");
    std::vector<int> widths;
    RunReportInputs in = Inputs();
    // The original maker is copied out first: the wrapper captures by reference, and calling
    // in.picture from inside itself would recurse without end.
    const ReportPictureMaker draw = in.picture;
    in.picture = [&](const ReportDataSet& s, const ReportView& view) {
        auto picture = draw(s, view);
        // A view that gave no picture is noted as width 0, so positions in widths still follow the
        // order in which the report asked for its views.
        widths.push_back(picture ? picture->width : 0);
        return picture;
    };
    auto sink = page_->Sink();
    std::vector<std::string> failed;
    // The first flag is what differs between the two reports in this test: false here for the
    // detailed one, true further down for the summary.
    WriteRunReport(*sink, in, {false, true, false}, &failed);
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(failed.empty()) << failed.front();
    const fs::path detailed = Root() / "detailed.rtf";
    ASSERT_EQ(ReportPage::SaveReport(*page_->ReportPane->document(), detailed.string(), 1), detailed.string());
    EXPECT_EQ(PictGroups(detailed), 5);
    ASSERT_EQ(widths.size(), 5u);
    // Integer division and rounding in the drawing may differ slightly, hence the margin of 2: a
    // first width of 900 accepts 298 to 302 here.
    EXPECT_NEAR(widths[2], widths[0] / 3, 2);
    EXPECT_NEAR(widths[3], widths[0] / 3, 2);
    EXPECT_EQ(widths[4], widths[0]);
    EXPECT_EQ(QApplication::clipboard()->text(), "the user's text");
    EXPECT_TRUE(ViewsIn(frame_).empty());
    EXPECT_FALSE(frame_->isVisible());

    if (const char* shots = std::getenv("TROV_RESULTS_SHOTS")) {
        fs::create_directories(shots);
        QTextCursor c(page_->ReportPane->document()->find("Output from Dendrogram Display:"));
        page_->ReportPane->setTextCursor(c);
        page_->ReportPane->ensureCursorVisible();
        for (int i = 0; i < 20; ++i) QApplication::processEvents();
        page_->grab().save(QString::fromStdString((fs::path(shots) / "autorun_report.png").string()));
    }

    // The page is emptied so that the count of 2 below can't include pictures from the detailed
    // report.
    page_->ReportPane->clear();
    WriteRunReport(*page_->Sink(), in, {true, true, false});
    const fs::path summary = Root() / "summary.rtf";
    ASSERT_EQ(ReportPage::SaveReport(*page_->ReportPane->document(), summary.string(), 1), summary.string());
    EXPECT_EQ(PictGroups(summary), 2);
}

TEST_F(AutorunReportPicturesTest, AViewThatCannotBeMadeLeavesItsHeadingAlone) {
    // Without its data file the scree view can't be made, which takes the five pictures down to
    // four and puts one heading in failed.
    fs::remove(run_.outputFolder / "scree.dat");
    std::vector<std::string> failed;
    WriteRunReport(*page_->Sink(), Inputs(), {false, true, false}, &failed);
    const fs::path file = Root() / "noscree.rtf";
    ASSERT_EQ(ReportPage::SaveReport(*page_->ReportPane->document(), file.string(), 1), file.string());
    EXPECT_EQ(PictGroups(file), 4);
    EXPECT_EQ(failed, (std::vector<std::string>{"Output from Scree Display"}));
    const QString text = page_->ReportPane->toPlainText();
    // Nothing but line breaks may stand between the heading and the closing line, which shows that
    // neither a picture nor a substitute text was put in.
    EXPECT_TRUE(text.contains("Output from Scree Display:\n\n\nReport prepared")) << text.toStdString();
    EXPECT_TRUE(ViewsIn(frame_).empty());
}

}  // namespace
