/*
 * Runs WriteRunReport against a recording sink and compares the text, style marks and pictures it
 * collects, together with the small helpers that build names, rows and numbers. A fixture gives
 * each test its own temporary folder. The tests put piece files into one subfolder per data set,
 * describe the sets in a RunReportInputs and then write the report. The files must be on disk
 * before that call, because the report takes its pieces from the set folders. The three flags
 * passed to the call choose the summary form, the graphics and the detailed sample table.
 */
#include "app/results/core/run_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/runs/dataset_mixtures.h"
#include "app/runs/mixture_rows.h"

namespace trov::app {
namespace {

namespace fs = std::filesystem;

// Keeps one temporary folder per test, so piece files left by one test can't appear in the report
// of another. Set puts its folders below root_, and TearDown removes the whole tree.
class RunReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The pattern is a writable array because mkdtemp replaces the six X characters in place
        // and returns the same buffer.
        char pattern[] = "/tmp/run_report_XXXXXX";
        root_ = fs::path(mkdtemp(pattern));
    }
    void TearDown() override {
        // With an error code, remove_all reports a failure there instead of throwing out of
        // TearDown.
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    // Creates the parent folders first, since ofstream doesn't make them. Binary mode keeps the
    // bytes as given, including "\r\n". The temporary stream is closed at the end of its
    // statement, so the text is on disk before a report is written.
    static void Write(const fs::path& file, const std::string& text) {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }
    // Builds a data set with its own folder, set0, set1 and so on, so the same piece names can be
    // used by several sets. The index also decides whether the inUse flag counts. With withTree
    // false the folder exists but has no dendrogram.dat, which is enough for the report to skip
    // the set.
    ReportDataSet Set(int index, const std::string& label, bool withTree = true) {
        ReportDataSet s;
        s.index = index;
        s.label = label;
        s.folder = root_ / ("set" + std::to_string(index));
        fs::create_directories(s.folder);
        // The content is deliberately not a tree: these tests need the file to be there, not to be
        // readable as a dendrogram.
        if (withTree) Write(s.folder / "dendrogram.dat", "not a tree\r\n");
        return s;
    }
    // Fixed times, user and version, so the expected header can be written out literally. Sets,
    // fields and the picture callback stay at their defaults until a test fills them.
    RunReportInputs Inputs() {
        RunReportInputs in;
        in.startTime = "01/02/2026 10:00:00";
        in.endTime = "01/02/2026 10:05:00";
        in.userMachine = "ann on bench";
        in.appTitle = "ZenTROV";
        in.programVersion = "2.1";
        return in;
    }
    fs::path root_;
};

TEST_F(RunReportTest, TitleAndHeaderTakeTheirStyles) {
    RecordingReportSink sink;
    RunReportInputs in = Inputs();
    // The result is the number of data sets written, so a report without sets gives 0 but still
    // has its title, header and closing line.
    EXPECT_EQ(WriteRunReport(sink, in, {true, false, false}), 0);
    const std::string golden = sink.Golden();
    // rfind with position 0 can match at the very start only, so this checks that the report
    // begins with the text. The marks in braces show where the style changes, which the plain
    // Text() can't verify.
    EXPECT_EQ(golden.rfind("{Times 22 c}\r\n{Times 22 b c}ZenTROV Autorun Report{Times 22 c}\r\n"
                           "{Times 12 b}\r\nBasic Information{Times 12}\r\nRun started at: 01/02/2026 10:00:00\r\n"
                           "Run completed at: 01/02/2026 10:05:00\r\nRun implemented by: ann on bench\r\n\r\n",
                           0),
              0u)
        << golden;
    EXPECT_NE(golden.find("Report prepared using ZenTROV Version 2.1.\r\n"), std::string::npos);
    EXPECT_EQ(golden.find("References"), std::string::npos);
    EXPECT_EQ(sink.moves, 1);
}

// Dataset numbers count the sets written, not their index. Of the indexes 0, 1, 2 and 7, the first
// has no tree and the third isn't in use, so index 1 becomes Dataset 1 and index 7 becomes Dataset
// 2.
TEST_F(RunReportTest, SetsWithoutATreeOrFlagAreSkippedAndNumberingStaysConsecutive) {
    RecordingReportSink sink;
    RunReportInputs in = Inputs();
    in.sets.push_back(Set(0, "Powder XRD", false));
    in.sets.push_back(Set(1, "Raman"));
    ReportDataSet unused = Set(2, "IR");
    unused.inUse = false;
    in.sets.push_back(unused);
    ReportDataSet late = Set(7, "PXRD+Raman");
    late.inUse = false;  // no flag above index 4
    in.sets.push_back(late);
    EXPECT_EQ(WriteRunReport(sink, in, {true, false, false}), 2);
    const std::string text = sink.Text();
    EXPECT_NE(text.find("Dataset 1  - Raman\r\n"), std::string::npos);
    EXPECT_NE(text.find("Dataset 2  - PXRD+Raman\r\n"), std::string::npos);
    EXPECT_EQ(text.find("Powder XRD"), std::string::npos);
    EXPECT_EQ(text.find("IR"), std::string::npos);
    EXPECT_NE(sink.Golden().find("{Times 12 b}Dataset 1  - Raman\r\n"), std::string::npos);
}

// Two sets with different pieces in one report show that no text, count or phase list is carried
// over from the first set to the second.
TEST_F(RunReportTest, EachSetReportsItsOwnPiecesCountsAndPhases) {
    RecordingReportSink sink;
    RunReportInputs in = Inputs();
    ReportDataSet a = Set(0, "Powder XRD");
    Write(a.folder / "report_temp1.tmp", "summary A");
    Write(a.folder / "report_temp4.tmp", "crystalline A");
    Write(a.folder / "brief_report.tmp", "brief A");
    Write(a.folder / "long_report.tmp", "long A");
    a.sampleCount = 6;
    a.knownPhasesOpen = true;
    a.knownPhaseNames = {"quartz", "calcite", "halite"};
    ReportDataSet b = Set(1, "Other");
    Write(b.folder / "report_temp1.tmp", "summary B");
    // An empty piece counts like a missing one: no crystallinity heading may be written for this
    // set.
    Write(b.folder / "report_temp4.tmp", "");
    b.sampleCount = 4;
    in.sets = {a, b};
    WriteRunReport(sink, in, {true, false, false});
    const std::string text = sink.Text();
    EXPECT_NE(text.find("summary A\r\nNumber of samples analysed: 6\r\n\r\n"), std::string::npos);
    EXPECT_NE(text.find("summary B\r\nNumber of samples analysed: 4\r\n\r\n"), std::string::npos);
    EXPECT_NE(text.find("Crystallinity analysis summary\r\ncrystalline A\r\n"), std::string::npos);
    // The first and last position being equal means the heading occurs once, for set A. The check
    // before it rules out that both are npos.
    EXPECT_EQ(text.find("Crystallinity analysis summary"), text.rfind("Crystallinity analysis summary"));
    EXPECT_NE(text.find("3 known phases were provided for comparison.\r\n"), std::string::npos);
    EXPECT_EQ(text.find("These consisted of:"), std::string::npos);
    EXPECT_EQ(text.find("known phases were"), text.rfind("known phases were"));
    EXPECT_NE(text.find("Cluster analysis summary\r\nbrief A"), std::string::npos);
    EXPECT_EQ(text.find("long A"), std::string::npos);
    EXPECT_NE(text.find("Results summary\r\n\r\n"), std::string::npos);

    // The same inputs in the detailed form: the known phases are now listed by name, and
    // long_report.tmp takes the place of brief_report.tmp.
    RecordingReportSink detailed;
    WriteRunReport(detailed, in, {false, false, false});
    const std::string d = detailed.Text();
    EXPECT_NE(d.find("These consisted of:\r\nquartz\r\ncalcite\r\nhalite\r\n"), std::string::npos);
    EXPECT_NE(d.find("long A"), std::string::npos);
    EXPECT_EQ(d.find("brief A"), std::string::npos);
}

// The sample count belongs to the summary piece. Without report_temp1.tmp the line is left out,
// although sampleCount is 6.
TEST_F(RunReportTest, MissingSummaryPieceGivesNoCount) {
    RecordingReportSink sink;
    RunReportInputs in = Inputs();
    ReportDataSet a = Set(0, "Powder XRD");
    a.sampleCount = 6;
    in.sets = {a};
    WriteRunReport(sink, in, {true, false, false});
    EXPECT_EQ(sink.Text().find("Number of samples analysed"), std::string::npos);
}

TEST_F(RunReportTest, DataFilesAndSamplePreparationSummary) {
    RecordingReportSink sink;
    RunReportInputs in = Inputs();
    ReportDataSet a = Set(0, "Powder XRD");
    Write(a.folder / "report_temp2.tmp", "x.raw");
    // An empty report_temp3.tmp must not bring up the section about files that could not be
    // imported.
    Write(a.folder / "report_temp3.tmp", "");
    in.sets = {a};
    // Each field gives its name, unit, whether it is numeric, its high and low value and its
    // categories. The five cover a range (5 to 950), a single value (25 to 25), a numeric field
    // whose high of -1000 lies below its low of 1000 and which is left out, a text field with two
    // categories, and one with none, which is listed as "None".
    in.fields = {{"Temperature", "K", true, 950, 5, ""},
                 {"Pressure", "bar", true, 25, 25, ""},
                 {"Humidity", "%", true, -1000, 1000, ""},
                 {"Solvent", "", false, -1000, 1000, "A;B;"},
                 {"Vessel", "", false, -1000, 1000, ""}};
    WriteRunReport(sink, in, {false, false, false});
    const std::string golden = sink.Golden();
    EXPECT_NE(golden.find("{Times 12 b}Dataset 1  - Powder XRD\r\n\r\nData files information\r\n{Times 12}List of samples imported for "
                          "analysis:\r\nx.raw\r\n"),
              std::string::npos)
        << golden;
    EXPECT_EQ(golden.find("could not be imported"), std::string::npos);
    EXPECT_NE(golden.find("{Times 12 b}\r\nSample preparation summary{Times 12}\r\nTemperature range used: 5 to 950 K"
                          "\r\nPressure used: 25 bar\r\nList of Solvent used: \r\n\tA\r\n\tB\r\nList of Vessel used: "
                          "\r\n\tNone\r\n"),
              std::string::npos)
        << golden;
    EXPECT_EQ(golden.find("Humidity"), std::string::npos);
}

TEST_F(RunReportTest, DetailedTableNamesAndRows) {
    struct Row {
        const char* file;
        const char* name;
    };
    // The well part B04 is taken out of the first name without its extension, while "sample12.raw"
    // after the underscore is not, so that name stays whole. In the last case the part after the
    // underscore keeps its extension.
    for (const Row& r : {Row{"Plate7_B04.raw", "B04"}, Row{"Plate7_sample12.raw", "Plate7_sample12.raw"},
                         Row{"sample.raw", "sample.raw"}, Row{"a_b.x", "b.x"}})
        EXPECT_EQ(ReportSampleName(r.file), r.name) << r.file;
    // Each value is followed by a semicolon, also an empty one, so columns stay aligned. A row
    // with no values, or with just one empty value, gives the message instead.
    EXPECT_EQ(ReportSampleRow({"1", "", "3"}), "1;;3;");
    EXPECT_EQ(ReportSampleRow({}), "No sample information present.");
    EXPECT_EQ(ReportSampleRow({""}), "No sample information present.");

    RecordingReportSink sink;
    RunReportInputs in = Inputs();
    ReportDataSet a = Set(0, "Powder XRD");
    a.recordFileNames = {"Plate7_B04.raw", "Plate7_sample12.raw"};
    // One row of values for two files: the second file has none and must still get a full line.
    // Its four semicolons are one after the name and one for each of the three fields.
    a.sampleValues = {{"1", "", "3"}};
    in.fields = {{"T", "K", true}, {"S", "", false}, {"P", "", true}};
    in.sets = {a};
    WriteRunReport(sink, in, {true, false, true});
    EXPECT_NE(sink.Text().find("\r\nDetailed sample preparation information:\r\n\r\nT;S;P;\r\nB04;1;;3;\r\n"
                               "Plate7_sample12.raw;;;;\r\n"),
              std::string::npos)
        << sink.Text();
}

TEST_F(RunReportTest, NumbersInTheGeneralFormat) {
    EXPECT_EQ(ReportNumber(5), "5");
    EXPECT_EQ(ReportNumber(950), "950");
    EXPECT_EQ(ReportNumber(2.5), "2.5");
    EXPECT_EQ(ReportNumber(-3), "-3");
    struct Save {
        const char* name;
        int type;
        const char* written;
    };
    // Type 1 is rtf, 2 is html and 3 is txt. A name that already ends in the type's extension is
    // kept, in lower or upper case, and ".htm" also passes for html. Mixed case isn't recognised,
    // so "r.Rtf" becomes "r.Rtf.rtf", and an extension of another type is kept with the right one
    // added.
    for (const Save& s : {Save{"report", 1, "report.rtf"}, Save{"report", 2, "report.html"}, Save{"report", 3, "report.txt"},
                          Save{"r.htm", 2, "r.htm"}, Save{"r.HTML", 2, "r.HTML"}, Save{"r.txt", 2, "r.txt.html"},
                          Save{"r.Rtf", 1, "r.Rtf.rtf"}, Save{"r.RTF", 1, "r.RTF"}, Save{"r.TXT", 3, "r.TXT"}})
        EXPECT_EQ(ReportSaveName(s.name, s.type), s.written) << s.name << " " << s.type;
    // The arguments are year, month and day, but the name has the month first.
    EXPECT_EQ(ReportBackupName(2026, 3, 7), "Report_backup_03-07-2026.rtf");
}

TEST_F(RunReportTest, MixtureLinesAreTheMixtureDialogsRows) {
    // Sample 1 as read, sample 2 with its third phase under 5 % dropped and the rest renormalised,
    // sample 3 without an amount; the report lists them in the order they were marked.
    Write(root_ / "QuantitativeResults.dat",
          "1\n1\t60\t0\n2\t30\t0\n3\t10\t0\n"
          "2\n1\t70\t0\n2\t27\t0\n3\t3\t0\n"
          "3\n1\t0\t0\n2\t0\t0\n3\t0\t0\n");
    // The table is read for three samples and three phases. In the file each sample number is
    // followed by one line per phase with its number, amount and error.
    const MixtureTable table = ReadMixtureTable(root_, 3, 3, QuantLimits{});
    ASSERT_TRUE(table.complete);
    const std::vector<std::string> phases = {"quartz", "calcite", "halite"};
    const auto rows = MixtureReportRows(table, {{2, "sample_2.raw"}, {3, "sample_3.raw"}, {1, "sample_1.raw"}}, phases);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].sample, 2);
    ASSERT_EQ(rows[0].components.size(), 2u);
    // 70 of the remaining 97 is 72.16 %, and 27 of 97 is 27.84 %. The expected texts show rounding
    // to one decimal before two are printed: 72.20 and 27.80.
    EXPECT_EQ(rows[0].components[0].fraction, "72.20");
    EXPECT_EQ(rows[0].components[1].fraction, "27.80");
    EXPECT_TRUE(rows[1].components.empty());
    // The report's rows are the dialog's, separator aside.
    for (const auto& row : rows) {
        const auto dialog = MixtureRows(table, row.sample, phases, ',');
        ASSERT_EQ(dialog.size(), row.components.size());
        for (std::size_t k = 0; k < dialog.size(); ++k) {
            EXPECT_EQ(dialog[k].phase, row.components[k].phase);
            std::string fraction = row.components[k].fraction, error = row.components[k].error;
            // The dialog rows were asked for with a decimal comma and the report rows have a
            // point, so the point is replaced before the two are compared.
            std::replace(fraction.begin(), fraction.end(), '.', ',');
            std::replace(error.begin(), error.end(), '.', ',');
            EXPECT_EQ(dialog[k].fraction, fraction);
            EXPECT_EQ(dialog[k].error, error);
        }
    }

    RecordingReportSink sink;
    RunReportInputs in = Inputs();
    ReportDataSet a = Set(0, "Powder XRD");
    a.knownPhasesOpen = true;
    a.mixturesEnabled = true;
    a.mixtures = rows;
    in.sets = {a};
    WriteRunReport(sink, in, {true, false, false});
    // Sample 3 has no components, yet its file name is still listed with an empty block under it.
    EXPECT_NE(sink.Text().find("List of suspected mixtures and components:\r\n\r\nsample_2.raw\r\nquartz\t72.20%, with "
                               "error 0.00%.\r\ncalcite\t27.80%, with error 0.00%.\r\n\r\nsample_3.raw\r\n\r\n"
                               "sample_1.raw\r\nquartz\t60.00%, with error 0.00%.\r\ncalcite\t30.00%, with error "
                               "0.00%.\r\nhalite\t10.00%, with error 0.00%."),
              std::string::npos)
        << sink.Text();
    // Without known phases neither the phase nor the mixture section is written.
    a.knownPhasesOpen = false;
    // in.sets holds copies, so the changed set has to be assigned again before the second report.
    in.sets = {a};
    RecordingReportSink none;
    WriteRunReport(none, in, {true, false, false});
    EXPECT_EQ(none.Text().find("suspected mixtures"), std::string::npos);
}

TEST_F(RunReportTest, GraphicsHeadingsAndPicturesInOrder) {
    RunReportInputs in = Inputs();
    in.sets = {Set(0, "Powder XRD")};
    std::vector<int> divisors;
    // The callback stands in for the real views. It notes the width divisor of each view asked for
    // and returns a picture 600 wide divided by it, so a divisor of 3 gives 200.
    in.picture = [&](const ReportDataSet&, const ReportView& view) -> std::optional<ReportPicture> {
        divisors.push_back(view.widthDivisor);
        if (view.number == 4) return std::nullopt;  // a view that could not be made
        return ReportPicture{600 / view.widthDivisor, 400, {}};
    };
    RecordingReportSink summary;
    WriteRunReport(summary, in, {true, true, false});
    EXPECT_EQ(summary.Pictures().size(), 2u);
    EXPECT_NE(summary.Text().find("\r\nOutput from Cell Display:\r\n[picture 600 x 400]\r\n\r\nOutput from Dendrogram "
                                  "Display:\r\n[picture 600 x 400]\r\n"),
              std::string::npos)
        << summary.Text();
    // The callback writes to the same vector in both runs, so the summary's entries are cleared
    // before the detailed order is checked.
    divisors.clear();
    RecordingReportSink detailed;
    WriteRunReport(detailed, in, {false, true, false});
    EXPECT_EQ(divisors, (std::vector<int>{1, 1, 3, 3, 1}));
    // Five views are asked for and number 4 gives no picture, which leaves four. Its heading is
    // still written, followed by an empty line in place of the picture.
    EXPECT_EQ(detailed.Pictures().size(), 4u);
    EXPECT_NE(detailed.Text().find("Output from 3D (PCA) Display:\r\n\r\n\r\nOutput from Scree Display:\r\n[picture 600 x 400]"),
              std::string::npos);
}

}  // namespace
}  // namespace trov::app
