// The match and quantitative reports: their lines against golden files under a comma
// separator, the smallest files and a failed write.

#include "app/matching/match_reports.h"
#include "app/matching/result_layouts.h"
#include "app/matching/tests/matching_test_support.h"

namespace trov::app::test {
namespace {

// Builds result tables with ShowResults, writes them with the report writers into the test's home
// folder and compares the text with golden files. Header and Weights give each test the same
// input, so the records, layout and options account for the differences between the files. The
// golden tests set a comma as the system separator before a table is built, since the written
// numbers are checked under that setting. The last test leaves the golden files aside and checks
// line counts, header text and return codes.
class Reports : public MatchingTest {
protected:
    ReportHeader Header() const {
        ReportHeader h;
        h.sampleChemicalName = "quartz";
        h.sampleFileName = "q1.raw";
        h.databaseFile = "C:\\db\\minerals.par";
        h.minRangeText = "5";
        h.maxRangeText = "60";
        return h;
    }
    // The first name has a comma of its own, so a writer that turned each comma of a row into a
    // point would spoil it. The scale and deviation texts already carry decimal commas, while the
    // scores are plain floats: parametric runs 0.9876, 0.6876, 0.3876.
    static MatchResults Records() {
        MatchResults records(3);
        const char* names[3] = {"Fe2O3, hematite", "(Unknown)", "quartz"};
        const char* ids[3] = {"hem.raw", "x.raw", "q2.raw"};
        for (int k = 0; k < 3; ++k) {
            records[k].chemicalName = names[k];
            records[k].recordName = ids[k];
            records[k].parametric = 0.9876f - 0.3f * k;
            records[k].spearman = 0.81234f - 0.25f * k;
            records[k].kolSmir = 0.05f * k;
            records[k].paraPeaks = 0.5f;
            records[k].offsetUsed = OffsetText(0.12f, -0.05f * k);
        }
        records[0].scaleText = "62,5";
        records[0].stdDevText = "3,25";
        records[1].scaleText = "37,5";
        records[1].stdDevText = "1,5";
        records[2].scaleText = "0";
        records[2].stdDevText = "0";
        return records;
    }
    MatchResult Weights() const {
        MatchResult w;
        w.spearman = w.parametric = 0.5f;
        return w;
    }
    void ExpectGolden(const fs::path& written, const char* golden) {
        EXPECT_EQ(ReadFile(written), ReadFile(fs::path(TROV_TEST_DATA_DIR) / golden)) << golden;
    }
};

// Counts line ends, so blank lines count and a last line without a break does not.
std::size_t Lines(const std::string& text) { return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')); }

TEST_F(Reports, MatchReportsWriteNumbersWithAPointAndNamesAsTheyAre) {
    SetSystemDecimalSeparator(",");
    MatchResults records = Records();
    const ResultTable plain = ShowResults(ResultLayout::Match, records, Weights(), MatchingOptions{});
    // The table itself still shows the comma, so a point in the report has to come from the
    // writer.
    EXPECT_EQ(plain.Cell(0, 3, ','), "0,9876");
    ASSERT_EQ(WriteMatchReport(Home() / "match.txt", Header(), plain), 0);
    ExpectGolden(Home() / "match.txt", "match_report.txt");
    // Fresh records keep the second table independent of what the first ShowResults call did to
    // them.
    records = Records();
    const ResultTable offsets = ShowResults(ResultLayout::OffsetMatch, records, Weights(), MatchingOptions{});
    ASSERT_EQ(WriteMatchReport(Home() / "offsets.txt", Header(), offsets), 0);
    ExpectGolden(Home() / "offsets.txt", "match_report_offsets.txt");
}

TEST_F(Reports, QuantitativeReportsWriteEveryColumnButTheId) {
    SetSystemDecimalSeparator(",");
    MatchResults records = Records();
    const ResultTable t = ShowResults(ResultLayout::Quantitative, records, Weights(), MatchingOptions{});
    ASSERT_EQ(WriteQuantitativeReport(Home() / "quant.txt", Header(), t), 0);
    ExpectGolden(Home() / "quant.txt", "quantitative_report.txt");
}

TEST_F(Reports, SmallestFilesAndFailedWrites) {
    MatchResults none;
    const ResultTable empty = ShowResults(ResultLayout::Match, none, Weights(), MatchingOptions{});
    ASSERT_EQ(WriteMatchReport(Home() / "empty.txt", Header(), empty), 0);
    const std::string text = ReadFile(Home() / "empty.txt");
    EXPECT_EQ(Lines(text), 4u);
    EXPECT_EQ(text.substr(0, text.find("\r\n")),
              "Pattern Matching Pattern: quartz (q1.raw) against Database: C:\\db\\minerals.par");
    EXPECT_NE(text.find("\r\nMatch performed over range 5 degrees to 60 degrees.\r\n\r\n"), std::string::npos);

    MatchingOptions hide;
    hide.hideZeroQuant = true;
    MatchResults zero(2);
    const ResultTable nothing = ShowResults(ResultLayout::Quantitative, zero, Weights(), hide);
    ASSERT_EQ(WriteQuantitativeReport(Home() / "none.txt", Header(), nothing), 0);
    EXPECT_EQ(Lines(ReadFile(Home() / "none.txt")), 5u);

    // A regular file cannot serve as a folder, so the first open must fail. The second path goes
    // through a folder this test does not create, which fails unless the writer makes folders
    // itself.
    WriteFile(Home() / "plain", "x");
    EXPECT_NE(WriteMatchReport(Home() / "plain" / "r.txt", Header(), empty), 0);
    EXPECT_NE(WriteQuantitativeReport(Home() / "nowhere" / "r.txt", Header(), nothing), 0);
}

}  // namespace
}  // namespace trov::app::test
