// trov_classify on one pattern (5 to 60 degrees at 0.02, narrow peaks at 20 and 45) written as
// people's tools write comma-separated files: a data frame with its row numbers (",2theta,intensity"),
// R's table with quoted row names, "x, y" with a blank after the comma; and with a few values
// written "-", "n.d." or "NA" among the data, as x-y lines and as pairs. Each is read as the plain
// file: the same range and profile, grouped with it; a line whose value is a word is no point, and
// the run log names it.
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <tuple>

#include "app/tests/e2e/planted_patterns.h"
#include "app/tests/e2e/sample_run.h"
#include "app/tests/e2e/workbook_files.h"

using namespace trov::e2e;
namespace fs = std::filesystem;

// The files of the e2e suite are compiled together: these names stay in a namespace of their own.
namespace csv_layouts {

class CsvLayouts : public E2eTest {};

// The pattern's lines, each as the layout writes point i at x with intensity y.
std::string Written(const std::function<std::string(int, const std::string&, const std::string&)>& line,
                    double a = 20, double b = 45) {
    const std::string plain = PlantedPoints(5, 0.02, 2751, 2, [=](int, double x) {
        return 100 + 2000 * std::exp(-0.5 * std::pow((x - a) / 0.07, 2)) +
               1500 * std::exp(-0.5 * std::pow((x - b) / 0.07, 2));
    });
    std::string text;
    int i = 0;
    for (const std::string& xy : Lines(plain)) {
        const std::size_t blank = xy.find(' ');
        text += line(i++, xy.substr(0, blank), xy.substr(blank + 1)) + "\n";
    }
    return text;
}

TEST_P(CsvLayouts, DataFrameAndCommaBlankFilesReadAsThePlainFileAndWordsForValuesAreNamed) {
    const fs::path data = Work() / "data", output = Work() / "out";
    auto pairs = [](const std::string& separator) {
        return [separator](int, const std::string& x, const std::string& y) { return x + separator + y; };
    };
    // Lines 701, 702 and 1501 (points 700, 701 and 1500) hold a word for their value.
    auto holes = [](const std::string& separator, const std::string& word) {
        return [=](int i, const std::string& x, const std::string& y) {
            return x + separator + (i == 700 || i == 701 || i == 1500 ? word : y);
        };
    };
    const std::map<std::string, std::string> files = {
        {"full.xy", Written(pairs(" "))},
        {"full.csv", Written(pairs(","))},
        {"pandas.csv", ",2theta,intensity\n" + Written([](int i, const std::string& x, const std::string& y) {
                           return std::to_string(i) + "," + x + "," + y;
                       })},
        {"r_table.csv", "\"\",\"2theta\",\"intensity\"\n" +
                            Written([](int i, const std::string& x, const std::string& y) {
                                return "\"" + std::to_string(i + 1) + "\"," + x + "," + y;
                            })},
        {"commablank.csv", Written(pairs(", "))},
        {"dash.xy", Written(holes(" ", "-"))},
        {"nd.csv", Written(holes(",", "n.d."))},
        {"na.csv", Written(holes(",", "NA"))},
        {"other.xy", Written(pairs(" "), 27, 52)},
        {"other_again.csv", Written(pairs(","), 27, 52)},
    };
    for (const auto& [name, text] : files) WriteFile(data / name, text);
    WriteFile(Home() / "trov.ini", "[Advanced]\nZTcreateThumbnails=0\n");
    auto process = RunToEnd("trov_classify", {"--output", output.string(), data.string()}, 180);
    ASSERT_EQ(process->Status(), 0) << process->Out() << process->Err();
    const std::string log = ReadFile(output / "TROVlog.txt");
    const SampleRun run = ReadSampleRun(output, process->Out());
    ASSERT_EQ(run.stored.size(), files.size()) << log;

    const StoredPattern& plain = run.stored.at("full.csv");
    for (const char* name : {"pandas.csv", "r_table.csv", "commablank.csv"}) {
        SCOPED_TRACE(name);
        const StoredPattern& stored = run.stored.at(name);
        EXPECT_EQ(stored.start, plain.start);
        EXPECT_EQ(stored.end, plain.end);
        EXPECT_EQ(stored.y, plain.y);
        EXPECT_FALSE(Holds(log, std::string("In ") + name + " ")) << log;
    }
    for (const auto& [name, text] : files) {
        SCOPED_TRACE(name);
        const bool same = !name.starts_with("other");
        EXPECT_EQ(run.Together("full.xy", name), same);
        if (same) EXPECT_GT(run.Similarity("full.xy", name), 0.99);
        EXPECT_NEAR(run.stored.at(name).start, 5, 1e-4);
        EXPECT_NEAR(run.stored.at(name).end, 60, 1e-4);
    }
    // A word where a value should be is no value: the line is left out and named, never the
    // intensity before it taken in its place.
    for (const auto& [name, separator, word] : {std::tuple{"dash.xy", " ", "-"}, std::tuple{"nd.csv", ",", "n.d."},
                                                std::tuple{"na.csv", ",", "NA"}}) {
        SCOPED_TRACE(name);
        const std::string valueAt = std::string(separator) + word + "\" (value not a number)";
        EXPECT_TRUE(Holds(log, std::string("In ") + name + " 3 lines were left out: line 701 \"19.00" + valueAt +
                                   "; line 702 \"19.02" + valueAt + "; line 1501 \"35.00" + valueAt + "."))
            << log;
        const StoredPattern& stored = run.stored.at(name);
        EXPECT_NEAR(stored.PeakBetween(15, 25), 20, 0.03);
        EXPECT_NEAR(stored.PeakBetween(40, 50), 45, 0.03);
    }
}

// x as pandas writes a float ("5.0", "5.02", "5.1") and as R writes a number ("5", "5.02", "5.1"),
// from the pattern's "5.00".
std::string PandasX(std::string x) {
    while (x.ends_with('0') && !x.ends_with(".0")) x.pop_back();
    return x;
}
std::string RX(std::string x) {
    while (x.ends_with('0')) x.pop_back();
    if (x.ends_with('.')) x.pop_back();
    return x;
}

std::string Printed(const char* layout, int row, const std::string& x, const std::string& y) {
    char line[96];
    std::snprintf(line, sizeof line, layout, row, x.c_str(), y.c_str());
    return line;
}

// The same pattern as pandas, R and instruments write it with a first column of row numbers (from
// wherever the frame was cut), with every cell quoted, and with an empty cell for a missing value;
// and workbooks among the patterns. Each file of the pattern is stored as the plain file is, and as
// R reads the same file back (read.csv, read.delim, read.table); the empty cells are named by line
// and column; the workbooks are refused saying to save the sheet as text.
TEST_P(CsvLayouts, FramesWithRowNumbersAndQuotedCellsReadAsTheProgramsThatWriteThemReadThem) {
    const fs::path data = Work() / "data", output = Work() / "out";
    const std::map<std::string, std::string> files = {
        {"plain.csv", Written([](int, const std::string& x, const std::string& y) { return x + "," + y; })},
        {"cut.csv", ",2theta,intensity\n" + Written([](int i, const std::string& x, const std::string& y) {
             return std::to_string(150 + i) + "," + PandasX(x) + "," + y;
         })},
        {"unnamed.csv", "Unnamed: 0,2theta,intensity\n" + Written([](int i, const std::string& x, const std::string& y) {
             return std::to_string(i) + "," + PandasX(x) + "," + y;
         })},
        {"idx.csv", "idx,2theta,intensity\n" + Written([](int i, const std::string& x, const std::string& y) {
             return std::to_string(37 + i) + "," + PandasX(x) + "," + y;
         })},
        {"listing.csv", "No.,2Theta,Counts\n" + Written([](int i, const std::string& x, const std::string& y) {
             return std::to_string(1 + i) + "," + x + "," + y;
         })},
        {"r_cut.csv", "\"\",\"2theta\",\"intensity\"\n" + Written([](int i, const std::string& x, const std::string& y) {
             return "\"" + std::to_string(251 + i) + "\"," + RX(x) + "," + y;
         })},
        {"quoted.csv", "\"2theta\",\"intensity\"\n" + Written([](int, const std::string& x, const std::string& y) {
             return "\"" + x + "\",\"" + y + "\"";
         })},
        {"cut_tab.txt", "\t2theta\tintensity\n" + Written([](int i, const std::string& x, const std::string& y) {
             return std::to_string(150 + i) + "\t" + PandasX(x) + "\t" + y;
         })},
        {"to_string.txt", "      2theta  intensity\n" + Written([](int i, const std::string& x, const std::string& y) {
             return Printed("%-4d  %6s  %9s", 150 + i, x, y);
         })},
        {"points.xy", Written([](int i, const std::string& x, const std::string& y) {
             return Printed("%5d %8s0 %10s", 1 + i, x, y);
         })},
        {"r_table.txt", "\"2theta\" \"intensity\"\n" + Written([](int i, const std::string& x, const std::string& y) {
             return "\"" + std::to_string(251 + i) + "\" " + RX(x) + " " + y;
         })},
        // Another sample, so that the run has groups to make.
        {"other.csv", Written([](int, const std::string& x, const std::string& y) { return x + "," + y; }, 27, 52)},
        {"other_again.xy", Written([](int, const std::string& x, const std::string& y) { return x + " " + y; }, 27, 52)},
        // pandas' missing values: points 700 and 701 (lines 702 and 703) without their intensity.
        {"empty.csv", "2theta,intensity\n" + Written([](int i, const std::string& x, const std::string& y) {
             return PandasX(x) + "," + (i == 700 || i == 701 ? "" : y);
         })},
    };
    for (const auto& [name, text] : files) WriteFile(data / name, text);
    // R's reading of each file, written back as plain x,y pairs beside it.
    const std::map<std::string, std::string> rReads = {
        {"cut.csv", "read.csv(f, row.names=1)"},        {"unnamed.csv", "read.csv(f, row.names=1)"},
        {"idx.csv", "read.csv(f, row.names=1)"},        {"listing.csv", "read.csv(f, row.names=1)"},
        {"r_cut.csv", "read.csv(f, row.names=1)"},      {"quoted.csv", "read.csv(f)"},
        {"cut_tab.txt", "read.delim(f, row.names=1)"},  {"to_string.txt", "read.table(f, header=TRUE)"},
        {"points.xy", "read.table(f)[, 2:3]"},            {"r_table.txt", "read.table(f, header=TRUE)"},
    };
    const bool haveR = fs::exists("/usr/bin/Rscript");
    if (haveR) {
        std::string script;
        for (const auto& [name, read] : rReads)
            script += "f <- '" + (data / name).string() + "'; d <- " + read + "; write.table(d[, 1:2], '" +
                      (data / ("r_read_" + fs::path(name).stem().string() + ".csv")).string() +
                      "', sep=',', row.names=FALSE, col.names=FALSE)\n";
        WriteFile(Work() / "read_back.R", script);
        ASSERT_EQ(std::system(("/usr/bin/Rscript " + (Work() / "read_back.R").string() + " >/dev/null 2>&1").c_str()), 0);
    }
    WriteFile(data / "book.xlsx", workbook_files::Xlsx());
    WriteFile(data / "sheet.csv", workbook_files::Xlsx());
    WriteFile(data / "sheet.ods", workbook_files::Ods());
    WriteFile(data / "old.txt", workbook_files::XlsStart());
    WriteFile(Home() / "trov.ini", "[Advanced]\nZTcreateThumbnails=0\n");
    auto process = RunToEnd("trov_classify", {"--output", output.string(), data.string()}, 300);
    ASSERT_EQ(process->Status(), 0) << process->Out() << process->Err();
    const std::string log = ReadFile(output / "TROVlog.txt");
    const SampleRun run = ReadSampleRun(output, process->Out());

    const StoredPattern& plain = run.stored.at("plain.csv");
    for (const auto& [name, read] : rReads) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(run.stored.count(name)) << log;
        const StoredPattern& stored = run.stored.at(name);
        EXPECT_EQ(stored.start, plain.start);
        EXPECT_EQ(stored.end, plain.end);
        EXPECT_EQ(stored.y, plain.y);
        EXPECT_FALSE(Holds(log, "In " + name + " ")) << log;
        // The reading of a first column as row numbers is said; files without one say nothing of it.
        const bool numbered = name != "quoted.csv";
        EXPECT_EQ(Holds(log, "The first column of " + name + " numbers its rows"), numbered) << log;
        EXPECT_TRUE(run.Together("plain.csv", name));
        if (!haveR) continue;
        const StoredPattern& r = run.stored.at("r_read_" + fs::path(name).stem().string() + ".csv");
        EXPECT_EQ(stored.start, r.start);
        EXPECT_EQ(stored.end, r.end);
        EXPECT_EQ(stored.y, r.y);
    }
    for (const char* name : {"plain.csv", "other.csv", "other_again.xy", "empty.csv"})
        EXPECT_FALSE(Holds(log, std::string("The first column of ") + name)) << log;
    EXPECT_TRUE(Holds(log, "In empty.csv 2 lines were left out: line 702 \"19.0,\" (column 2 empty); line 703 "
                           "\"19.02,\" (column 2 empty)."))
        << log;
    const std::string save = "which is not read as text: save the sheet as tab-separated text (a spreadsheet's \"Text "
                             "(Tab delimited)\") in a file whose name ends in \".txt\" and give that file.";
    EXPECT_TRUE(Holds(log, "File book.xlsx was not in a format")) << log;
    EXPECT_TRUE(Holds(log, "It was not imported. It is an Excel workbook (.xlsx), " + save)) << log;
    EXPECT_TRUE(Holds(log, "File sheet.csv was not read. It is an Excel workbook (.xlsx), " + save)) << log;
    EXPECT_TRUE(Holds(log, "File old.txt was not read. It is an Excel 97-2003 workbook (.xls), " + save)) << log;
    EXPECT_TRUE(Holds(log, "It was not imported. It is an OpenDocument spreadsheet (.ods), " + save)) << log;
    for (const char* name : {"sheet.csv", "old.txt"}) EXPECT_FALSE(run.stored.count(name)) << name;
}

INSTANTIATE_TEST_SUITE_P(Build, CsvLayouts, ::testing::Values("build"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace csv_layouts
