// The automatic-run window's Generate Report on a run whose tree gives no groups: the report is
// written all the same, and the closing message names the section left out instead of calling
// the report complete.
#include <QTextEdit>

#include "app/results/tests/auto/auto_display_fixture.h"

using namespace trov;
using namespace trov::app;
using namespace trov::app::test;
namespace fs = std::filesystem;

namespace {

// The test takes the detailed and the brief report in turn, each on a fresh run in its own folder.
// TearDown closes the windows before the base class is torn down, so a window left open by a
// failed ASSERT, which skips the UnloadForm at the end of the pass, is still closed.
class AutoReportEndTest : public AutoWindowTestBase {
protected:
    void TearDown() override {
        UnloadAll("AutoDisplay", true);
        AutoWindowTestBase::TearDown();
    }
    RecordingViews views_;
};

TEST_F(AutoReportEndTest, ATreeWithoutGroupsIsNamedInTheClosingMessage) {
    for (const bool detailed : {true, false}) {
        const fs::path folder = Root() / (detailed ? "detailed" : "brief");
        const fixture::RunFixture f = fixture::OneSetRun(folder, 5);
        // Written after OneSetRun, so this text is what stands in the tree file when the report is
        // generated.
        fixture::WriteText(folder / "dendrogram.dat", "no tree in here\r\n");
        fixture::WriteText(folder / "report_temp1.tmp", "Run summary of the automatic run");
        AutoDisplay* w = HandOverSamples(folder, SampleDatabaseOf(f.description.sampleDatabase[0]), views_);
        // Messages pile up over both passes. Counting from here keeps the detailed pass's closing
        // message from passing for the brief one's.
        const std::size_t before = prompter_->messages().size();
        GenerateReport(*w, detailed);
        const QString report = w->ReportPane->toPlainText();
        EXPECT_TRUE(report.contains("TROV Autorun Report")) << detailed;
        EXPECT_TRUE(report.contains("Run summary of the automatic run")) << detailed;
        EXPECT_TRUE(report.contains("Report prepared using")) << detailed;
        EXPECT_EQ(w->reportFailures, std::vector<std::string>{"Results summary"}) << detailed;
        const auto messages = prompter_->messages();
        ASSERT_GT(messages.size(), before) << detailed;
        EXPECT_EQ(messages.back(),
                  "Report generation has finished, but these sections could not be added: Results summary.")
            << detailed;
        // Looks at each message of this pass, not just the last, so a claim of completeness given
        // earlier is caught too.
        for (std::size_t k = before; k < messages.size(); ++k)
            EXPECT_EQ(messages[k].find("now complete"), std::string::npos) << detailed << ": " << messages[k];
        // The answer has to be queued before the close, which may ask whether to save the report.
        prompter_->QueueMessage(MsgAnswer::No);
        UnloadForm(w);
        FlushDeletes();
    }
}

}  // namespace
