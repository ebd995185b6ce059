/*
 * Runs the automatic run's report writer against a temporary folder and compares what a recording
 * sink received. Each test starts from the same minimal inputs, then adds files to the folder or
 * fields to the data set to bring a section into the report. The sink offers the plain text, a
 * "golden" form that also shows font changes, and the pictures added. Sections that could not be
 * produced come back in a separate list of names, while the rest of the report is still written.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/results/core/run_report.h"

namespace trov::app {
namespace {

namespace fs = std::filesystem;

// The automatic run's report: one folder, its own title and the failures it names.
class AutorunReportTest : public ::testing::Test {
protected:
    // mkdtemp overwrites the X characters in place, so the pattern has to be a writable array and
    // not a pointer to a literal. Every test gets a folder of its own.
    void SetUp() override {
        char pattern[] = "/tmp/autorun_report_XXXXXX";
        folder_ = fs::path(mkdtemp(pattern));
    }
    // The error code overload keeps a failed clean-up from throwing out of the fixture.
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
    // Binary mode keeps CR LF as written. The temporary stream closes at the end of the statement,
    // so the text is on disk before the report is made.
    static void Write(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }
    // The smallest automatic run: one data set of 12 samples whose folder holds no files yet.
    // Tests change the returned copy.
    RunReportInputs Inputs() {
        RunReportInputs in;
        in.automaticRun = true;
        in.startTime = "01/02/2026 10:00:00";
        in.endTime = "01/02/2026 10:05:00";
        in.userMachine = "ann on bench";
        in.appTitle = "ZenTROV";
        in.programVersion = "2.1";
        ReportDataSet set;
        set.folder = folder_;
        set.sampleCount = 12;
        in.sets = {set};
        return in;
    }
    fs::path folder_;
};

TEST_F(AutorunReportTest, TitleWithZenInItalicsAndNoDataSetHeading) {
    RecordingReportSink sink;
    const RunReportInputs in = Inputs();
    std::vector<std::string> failed;
    EXPECT_EQ(WriteRunReport(sink, in, {true, false, false}, &failed), 1);
    const std::string golden = sink.Golden();
    // rfind from position 0 can only match at the very start, so this compares the opening of the
    // report. The font changes between "Zen" and "TROV", where the italics end.
    EXPECT_EQ(golden.rfind("{Times 22 b i c}\r\nZen{Times 22 b c}TROV Autorun Report{Times 22 c}\r\n"
                           "{Times 12 b}\r\nBasic Information{Times 12}\r\nRun started at: 01/02/2026 10:00:00\r\n"
                           "Run completed at: 01/02/2026 10:05:00\r\nRun implemented by: ann on bench\r\n",
                           0),
              0u)
        << golden;
    EXPECT_EQ(golden.find("Dataset 1"), std::string::npos);
    // A folder without a tree still gets its report; the listing is the section that failed.
    EXPECT_NE(sink.Text().find("Results summary\r\n\r\n"), std::string::npos);
    EXPECT_EQ(failed, (std::vector<std::string>{"Results summary"}));
    EXPECT_EQ(ReportCompletionMessage(failed),
              "Report generation has finished, but these sections could not be added: Results summary.");
    EXPECT_EQ(ReportCompletionMessage({}), "Report generation is now complete.");
}

TEST_F(AutorunReportTest, EmptyFolderGivesTheMinimalDetailedReport) {
    RecordingReportSink sink;
    WriteRunReport(sink, Inputs(), {false, false, false});
    const std::string text = sink.Text();
    std::size_t at = 0;
    // Each search begins where the last heading was found, so the headings must appear in this
    // order and not merely be present.
    for (const char* heading : {"Basic Information", "Run implemented by: ", "Data files information",
                                "Sample preparation summary", "Results summary", "Report prepared using ZenTROV"}) {
        const std::size_t next = text.find(heading, at);
        ASSERT_NE(next, std::string::npos) << heading << "\n" << text;
        at = next;
    }
    // Nothing in the folder or the inputs feeds these sections, so they leave no heading behind.
    // The sample count line is missing too, although the count is set to 12.
    for (const char* absent : {"Number of samples analysed", "List of samples imported", "Crystallinity",
                               "known phases", "Cluster analysis summary", "References", "suspected mixtures"})
        EXPECT_EQ(text.find(absent), std::string::npos) << absent;
}

TEST_F(AutorunReportTest, CountIsTheRunsFilesAndTheOneFolderIsRead) {
    // Both the long and the brief text are present, so the summary check at the end shows that the
    // first option picks the brief one.
    Write(folder_ / "report_temp1.tmp", "Options of the run\r\n");
    Write(folder_ / "long_report.tmp", "long text");
    Write(folder_ / "brief_report.tmp", "brief text");
    RunReportInputs in = Inputs();
    // A second set with a missing folder and a count that is easy to spot: if it were read, 99
    // would show up in the text or the result would differ from 1.
    ReportDataSet other;
    other.folder = folder_ / "missing";
    other.sampleCount = 99;
    in.sets.push_back(other);  // only the first set is the run's
    RecordingReportSink sink;
    EXPECT_EQ(WriteRunReport(sink, in, {true, false, false}), 1);
    const std::string text = sink.Text();
    EXPECT_NE(text.find("Run implemented by: ann on bench\r\n\r\nOptions of the run\r\nNumber of samples analysed: "
                        "12\r\n\r\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("99"), std::string::npos);
    EXPECT_NE(text.find("Cluster analysis summary\r\nbrief text"), std::string::npos);
}

TEST_F(AutorunReportTest, MixturesHeadingOnlyOverListedMixtures) {
    RunReportInputs in = Inputs();
    in.sets[0].knownPhasesOpen = true;
    in.sets[0].knownPhaseNames = {"quartz"};
    // Mixtures are enabled but none is listed yet, so the first report names the known phase and
    // leaves the mixtures heading out.
    in.sets[0].mixturesEnabled = true;
    RecordingReportSink none;
    WriteRunReport(none, in, {true, false, false});
    EXPECT_NE(none.Text().find("1 known phases were provided for comparison.\r\n"), std::string::npos);
    EXPECT_EQ(none.Text().find("suspected mixtures"), std::string::npos);
    // The percentage and its error are text and reach the report as given, 100.00 and 1.50.
    in.sets[0].mixtures = {{4, "B04.raw", {{"quartz", "100.00", "1.50"}}}};
    RecordingReportSink one;
    WriteRunReport(one, in, {true, false, false});
    EXPECT_NE(one.Text().find("List of suspected mixtures and components:\r\n\r\nB04.raw\r\nquartz\t100.00%, with "
                              "error 1.50%."),
              std::string::npos)
        << one.Text();
}

TEST_F(AutorunReportTest, AViewWithoutPictureIsNamedAndTheNextHeadingFollows) {
    RunReportInputs in = Inputs();
    Write(folder_ / "dendrogram.dat", "");
    // Covers both ways a view can fail: view 3 returns no picture and view 5 throws. The exception
    // must not leave the report writer, and both views end up in the list of failures.
    in.picture = [](const ReportDataSet&, const ReportView& view) -> std::optional<ReportPicture> {
        if (view.number == 3) return std::nullopt;
        if (view.number == 5) throw std::runtime_error("no view");
        // The width shows that the view's divisor is applied: 300 / 3 gives the 100 x 200 picture
        // expected below.
        return ReportPicture{300 / view.widthDivisor, 200, {}};
    };
    RecordingReportSink sink;
    std::vector<std::string> failed;
    WriteRunReport(sink, in, {false, true, false}, &failed);
    EXPECT_EQ(sink.Pictures().size(), 3u);
    // A failed view keeps its heading with blank lines in place of the picture, and the next
    // heading follows as usual.
    EXPECT_NE(sink.Text().find("Output from 3D (MMS) Display:\r\n\r\n\r\nOutput from 3D (PCA) Display:\r\n[picture 100 x "
                               "200]\r\n\r\nOutput from Scree Display:\r\n\r\n\r\nReport prepared"),
              std::string::npos)
        << sink.Text();
    // The empty tree file does not count as a listing, so the results summary is named first,
    // ahead of the two views.
    EXPECT_EQ(failed, (std::vector<std::string>{"Results summary", "Output from 3D (MMS) Display",
                                                "Output from Scree Display"}));
}

}  // namespace
}  // namespace trov::app
