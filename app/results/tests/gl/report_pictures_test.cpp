// The run report's pictures of the real views: two in a summary, five in a detailed report,
// the MMDS and PCA pictures a third as wide, the clipboard left alone.
#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QImage>
#include <QMdiSubWindow>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFragment>

#include <cstdlib>

#define TROV_RESULTS_WINDOW_TESTS
#include "app/results/multi_display2.h"
#include "app/results/report_pane.h"
#include "app/results/tests/results_fixture.h"
#include "views/testing/engine_fixture.h"

using namespace trov;
using namespace trov::app;
using namespace trov::app::test;
namespace fs = std::filesystem;

namespace {

// Opens a results window on a one-set run with the cluster program's files, at a fixed main window
// size, and lets a test write run reports into its pane. Pictures then walks through the pane's
// document and returns the image sizes in reading order, so that the number, order and widths of
// the pictures can be checked without comparing pixels.
class ReportPicturesTest : public ResultsWindowTestBase {
protected:
    void SetUp() override {
        ResultsWindowTestBase::SetUp();
        if (IsSkipped()) return;
        const fs::path engine = views::testing::EngineFixtureFolder();
        ASSERT_FALSE(engine.empty());
        int count = 0;
        for (int size : views::testing::kFamilySizes) count += size;
        const fixture::RunFixture f = fixture::OneSetRun(Root() / "run", count);
        fixture::InstallClusterResults(engine, Root() / "run", count);
        w_ = OpenRunResultsWindow(MakeResultsRun(f.description, true));
        // The widths of the pictures are checked later, so the window gets its size before a
        // report is written.
        MDIMain::Instance().resize(1280, 960);
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w_->parentWidget())) sub->showMaximized();
        QApplication::processEvents();
    }
    // The pictures of the pane: their sizes in order.
    std::vector<QSize> Pictures() const {
        std::vector<QSize> out;
        const QTextDocument& d = *w_->ReportPane->document();
        for (QTextBlock b = d.begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it)
                if (it.fragment().charFormat().isImageFormat()) {
                    // The text holds only the image's name. The pixels are a resource of the
                    // document under that name, and a name without a resource gives an empty image
                    // of size 0 x 0, which is still counted.
                    const QImage image = d.resource(QTextDocument::ImageResource,
                                                    QUrl(it.fragment().charFormat().toImageFormat().name()))
                                             .value<QImage>();
                    out.push_back(image.size());
                    if (std::getenv("TROV_REPORT_DEBUG"))
                        fprintf(stderr, "picture block %d pos %d len %d %d x %d\n", b.blockNumber(), it.fragment().position(), it.fragment().length(),
                                image.width(), image.height());
                }
        return out;
    }
    multiDisplay2* w_ = nullptr;
};

}  // namespace

TEST_F(ReportPicturesTest, SummaryTwoPicturesDetailedFiveMmdsAndPcaAThirdAsWide) {
    // A marker text: a report that passed its pictures through the clipboard would replace it.
    QApplication::clipboard()->setText("kept on the clipboard");
    // The first argument chooses the summary; with false the detailed report is written.
    w_->WriteRunReport(true, true, false);
    const auto summary = Pictures();
    ASSERT_EQ(summary.size(), 2u) << w_->ReportPane->toPlainText().toStdString();
    EXPECT_GT(summary[0].width(), 100);
    EXPECT_EQ(QApplication::clipboard()->text(), "kept on the clipboard");
    EXPECT_FALSE(w_->frmGraphics->isVisible());

    // Emptied so that the summary's two pictures cannot be counted among the detailed report's
    // five.
    w_->ReportPane->clear();
    w_->WriteRunReport(false, true, false);
    const auto detailed = Pictures();
    ASSERT_EQ(detailed.size(), 5u) << w_->ReportPane->toPlainText().toStdString();
    // The first picture sets the measure for the others.
    const int full = detailed[0].width();
    EXPECT_EQ(detailed[1].width(), full);
    // The division drops the remainder and 2 pixels either way are allowed: for a full width of
    // 1000, anything from 331 to 335 passes.
    EXPECT_NEAR(detailed[2].width(), full / 3, 2);
    EXPECT_NEAR(detailed[3].width(), full / 3, 2);
    EXPECT_EQ(detailed[4].width(), full);
    const QString text = w_->ReportPane->toPlainText();
    for (const char* heading : {"Output from Cell Display:", "Output from Dendrogram Display:",
                                "Output from 3D (MMS) Display:", "Output from 3D (PCA) Display:",
                                "Output from Scree Display:"})
        EXPECT_TRUE(text.contains(heading)) << heading;
    EXPECT_EQ(QApplication::clipboard()->text(), "kept on the clipboard");
    // No view of the report is left behind.
    EXPECT_TRUE(ViewsIn(w_->frmGraphics).empty());

    if (const char* shot = std::getenv("TROV_REPORT_SHOT")) {
        w_->SelectViewTab(10);
        // The MMDS picture in sight.
        QTextCursor at = w_->ReportPane->document()->find("Output from 3D (MMS) Display:");
        // The search returns a cursor on the heading. Making it the pane's cursor lets the next
        // call scroll to that place.
        w_->ReportPane->setTextCursor(at);
        w_->ReportPane->ensureCursorVisible();
        QApplication::processEvents();
        w_->window()->grab().save(shot);
    }
}
