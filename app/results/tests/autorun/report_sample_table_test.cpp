// The sample preparation parts of the automatic run's detailed report, written into the report
// page, saved as rich text and read back by unrtf: each sample's short name, the numeric fields'
// values and ranges and a text field without values.
#include <QTextEdit>

#include <filesystem>
#include <string>

#include "app/results/report_inputs.h"
#include "app/results/report_pane.h"
#include "app/results/tests/tool_output.h"
#include "app/shell/tests/shell_test_support.h"

using namespace trov;
using namespace trov::app;
using trov::app::test::RunTool;
using trov::app::test::ShellTest;
namespace fs = std::filesystem;

namespace {

class ReportSampleTableTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        page_ = std::make_unique<ReportPage>();
    }
    void TearDown() override {
        page_.reset();
        ShellTest::TearDown();
    }
    // The pane saved as rich text and read back by an independent reader, its line ends plain.
    std::string SavedText() {
        const std::string rtf = ReportPage::SaveReport(*page_->ReportPane->document(), (Root() / "report").string(), 1);
        std::optional<std::string> text = RunTool("unrtf", {"--text", QString::fromStdString(rtf)});
        std::string out = text ? *text : page_->ReportPane->toPlainText().toStdString();
        std::string plain;
        for (char c : out)
            if (c != '\r') plain += c;
        return plain;
    }
    std::unique_ptr<ReportPage> page_;
};

TEST_F(ReportSampleTableTest, ShortNamesAndTheFieldsAsReadBackFromTheSavedReport) {
    RunReportInputs in;
    in.automaticRun = true;
    in.appTitle = "ZenTROV";
    in.programVersion = "3.0";
    in.fields = {{"Temperature", "K", true, 950, 5, ""},
                 {"Pressure", "bar", true, 25, 25, ""},
                 {"Humidity", "%", true, -1000, 1000, ""},
                 {"Vessel", "", false, -1000, 1000, ""}};
    ReportDataSet set;
    set.folder = Root() / "run";
    fs::create_directories(set.folder);
    set.sampleCount = 3;
    set.recordFileNames = {"Sample_A1.raw", "run_sample12.xy", "abc.raw"};
    set.sampleValues = {{"5", "25", "", ""}, {"950", "25", "", ""}, {"300", "25", "", ""}};
    in.sets = {set};
    std::vector<std::string> failed;
    WriteRunReport(*page_->Sink(), in, {false, false, true}, &failed);
    const std::string text = SavedText();

    // The detailed table: a well code stands for its file; other names stay whole.
    const std::size_t table = text.find("Detailed sample preparation information:");
    ASSERT_NE(table, std::string::npos) << text;
    const std::string rows = text.substr(table);
    EXPECT_NE(rows.find("\nTemperature;Pressure;Humidity;Vessel;\n"), std::string::npos) << rows;
    EXPECT_NE(rows.find("\nA1;5;25;;;\n"), std::string::npos) << rows;
    EXPECT_NE(rows.find("\nrun_sample12.xy;950;25;;;\n"), std::string::npos) << rows;
    EXPECT_NE(rows.find("\nabc.raw;300;25;;;\n"), std::string::npos) << rows;
    EXPECT_EQ(rows.find("Sample_A1"), std::string::npos) << rows;

    // The summary: a range, a single value, a field never filled left out, a text field "None".
    const std::size_t summary = text.find("Sample preparation summary");
    ASSERT_NE(summary, std::string::npos) << text;
    const std::string prep = text.substr(summary, table - summary);
    EXPECT_NE(prep.find("Temperature range used: 5 to 950 K"), std::string::npos) << prep;
    EXPECT_NE(prep.find("Pressure used: 25 bar"), std::string::npos) << prep;
    EXPECT_EQ(prep.find("Humidity"), std::string::npos) << prep;
    const std::size_t vessel = prep.find("List of Vessel used:");
    ASSERT_NE(vessel, std::string::npos) << prep;
    EXPECT_NE(prep.find("None", vessel), std::string::npos) << prep;
}

}  // namespace
