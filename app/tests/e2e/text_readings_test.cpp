// trov_classify on text patterns written as spreadsheets, pandas, R and instruments write them:
// numbers with thousands separators ("1,033", "4,000.0"), three columns of which the first is x or
// row numbers, and a frame's lines out of x order. Each file is read as its writer's own reader
// reads it back (pandas' read_csv, sort_values), or refused naming its line; the run log says which
// reading was taken.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <numbers>
#include <random>
#include <sstream>

#include "app/tests/e2e/sample_run.h"

using namespace trov::e2e;
namespace fs = std::filesystem;

// The files of the e2e suite are compiled together: these names stay in a namespace of their own.
namespace text_readings {

class TextReadings : public FolderRunTest {};

// The "x y" lines of a file.
std::vector<std::pair<double, double>> XyLines(const fs::path& file) {
    std::vector<std::pair<double, double>> points;
    std::istringstream lines(ReadFile(file));
    for (double x = 0, y = 0; lines >> x >> y;) points.emplace_back(x, y);
    return points;
}

// A stored profile holds the points another reader read, x and y: its ends at their x, and every
// intensity but the two ends' in proportion (the profile is stored scaled to its highest point;
// the reader gives the end points their neighbours' intensities).
void ExpectStoredAsRead(const StoredPattern& stored, const std::vector<std::pair<double, double>>& read,
                        const std::string& log) {
    ASSERT_EQ(stored.y.size(), read.size()) << log;
    EXPECT_NEAR(stored.X(0), read.front().first, 1e-3);
    EXPECT_NEAR(stored.X(read.size() - 1), read.back().first, 1e-3);
    std::size_t top = 1;
    for (std::size_t i = 1; i + 1 < read.size(); ++i)
        if (read[i].second > read[top].second) top = i;
    const double scale = stored.y[top] / read[top].second;
    std::size_t differ = 0;
    for (std::size_t i = 1; i + 1 < read.size(); ++i)
        differ += std::fabs(stored.y[i] - scale * read[i].second) > 1e-5 * stored.y[top];
    EXPECT_EQ(differ, 0u);
}

std::string Format(const char* format, double value) {
    char cell[64];
    std::snprintf(cell, sizeof cell, format, value);
    return cell;
}

// The scans a spreadsheet exported with its cells formatted "#,##0" (and an infrared spectrum whose
// wavenumbers are, "4,000.0"), kept with pandas' reading of each, read_csv(..., thousands=","), made
// by thousands/make_files.py. Each file whose decimals are written with a point is stored as pandas
// reads it, every point of it, and grouped with its sample; one whose numbers are whole, so that
// "1,033" may be 1033 or 1.033, is refused naming its line.
TEST_P(TextReadings, ThousandsSeparatorsAreReadAsPandasReadsThemOrTheFileIsRefusedNamingItsLine) {
    const fs::path fixtures = fs::path(TROV_SOURCE_DIR) / "app/tests/e2e/thousands";
    const std::vector<std::string> read = {"a1.xy",      "b1.xy",  "b2.xy",     "a2_tab.txt", "a3_quoted.txt",
                                           "a4.csv",     "ir.txt", "ir.csv",    "raman.txt"};
    const std::vector<std::string> grouped = {"a2_tab.txt", "a3_quoted.txt", "a4.csv", "ir.txt", "ir.csv", "raman.txt"};
    std::map<std::string, std::string> files;
    for (const std::string& name : read) files[name] = ReadFile(fixtures / name);
    for (const char* name : {"raman.csv", "channels.txt"}) files[name] = ReadFile(fixtures / name);
    const SampleRun run = RunOn("thousands", files, 240);
    const std::string& log = run.log;

    for (const std::string& name : read) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(run.stored.count(name)) << log;
        std::vector<std::pair<double, double>> pandas = XyLines(fixtures / "pandas" / (name + ".xy"));
        ASSERT_GT(pandas.size(), 100u);
        if (pandas.front().first > pandas.back().first) std::reverse(pandas.begin(), pandas.end());
        ASSERT_NO_FATAL_FAILURE(ExpectStoredAsRead(run.stored.at(name), pandas, log));
        EXPECT_FALSE(Holds(log, "In " + name + " ")) << log;
        EXPECT_FALSE(Holds(log, name + " holds no measured points")) << log;
        const bool commas = std::find(grouped.begin(), grouped.end(), name) != grouped.end();
        EXPECT_EQ(Holds(log, name + " writes numbers with a comma between groups of three digits (\""), commas) << log;
    }
    EXPECT_TRUE(Holds(log, "ir.txt writes numbers with a comma between groups of three digits (\"4,000.0\", line 2), "
                           "and its decimals with a point: the commas were read as parting thousands (4000.0)."))
        << log;
    for (const char* name : {"a2_tab.txt", "a3_quoted.txt", "a4.csv"}) {
        EXPECT_TRUE(run.Together("a1.xy", name)) << name;
        EXPECT_FALSE(run.Together("b1.xy", name)) << name;
        EXPECT_GT(run.Similarity("a1.xy", name), run.Similarity("b1.xy", name) + 0.3) << name;
    }
    const std::string twoWays = "\") writes \"%s\" with a comma between groups of three digits, and no number in the "
                                "file is written with a decimal point: the comma may part thousands or be a decimal "
                                "comma. Write the numbers without thousands separators, with \".\" as the decimal "
                                "point, to have it read.";
    EXPECT_TRUE(Holds(log, "File raman.csv was not read. Its line 2 (\"200,\"4,023\"" +
                               std::string(twoWays).replace(twoWays.find("%s"), 2, "4,023")))
        << log;
    EXPECT_TRUE(Holds(log, "File channels.txt was not read. Its line ")) << log;
    for (const char* name : {"raman.csv", "channels.txt"}) EXPECT_FALSE(run.stored.count(name)) << name;
}

// One column of a text table: its name and each row's cell.
struct Column {
    std::string name;
    std::vector<std::string> cells;
};

Column Made(const std::string& name, int rows, const std::function<std::string(int)>& cell) {
    Column c{name, {}};
    for (int i = 0; i < rows; ++i) c.cells.push_back(cell(i));
    return c;
}

// A table: a names line (when names is given), then the rows, cells parted by the separator.
std::string Table(const std::vector<Column>& columns, const std::string& separator, const std::string& names) {
    std::string text = names.empty() ? "" : names + "\n";
    for (std::size_t i = 0; i < columns.front().cells.size(); ++i) {
        for (std::size_t c = 0; c < columns.size(); ++c) text += (c ? separator : "") + columns[c].cells[i];
        text += "\n";
    }
    return text;
}

std::string NamesOf(const std::vector<Column>& columns, const std::string& separator) {
    std::string line;
    for (std::size_t c = 0; c < columns.size(); ++c) line += (c ? separator : "") + columns[c].name;
    return line;
}

// A corpus of three-column files written both ways: files whose first column is x though its whole
// numbers go on by whole steps beside a second column that goes on too (a SAXS curve's pixels, IR
// wavenumbers beside micrometres, a Raman shift beside nanometres, channels beside 2-theta, a
// series in kelvin, a calorimetry run's time in whole seconds, tenths or minutes), and files whose
// first column numbers the rows (pandas' to_csv and to_string, R's write.table, "No.", listings
// from 0 and 1), with plain two- and three-column files. Each is read from the columns its writer
// meant, counted in each direction, and the run log says which reading was taken. Where the
// column after x is another x (micrometres, nanometres, 2-theta beside channels, d beside
// 2-theta, temperature beside time), the intensities are the column the file's names and numbers
// mark so, never that axis; a file with no such column is refused naming its two x columns.
// (Before, those files were read as their first column against the second, a straight ramp.)
TEST_P(TextReadings, AFirstColumnIsTakenForRowNumbersOnlyWhereTheFileMarksItSo) {
    struct Case {
        std::string name, text;
        int x = 0;  // the column x is read from
        std::vector<Column> columns;
        int y = -1;         // the column of the intensities; -1: the one after x
        bool rows = false;  // the first column numbers the rows
    };
    std::vector<Case> cases;
    auto add = [&](const std::string& name, const std::vector<Column>& columns, int x, const std::string& separator,
                   const std::string& names, int y = -1) {
        cases.push_back({name, Table(columns, separator, names), x, columns, y, x == 1 && y < 0});
    };
    auto named = [&](const std::string& name, const std::vector<Column>& columns, int x, const std::string& separator,
                     int y = -1) { add(name, columns, x, separator, NamesOf(columns, separator), y); };
    // A powder pattern from 5 to 25 degrees, counts with two peaks.
    const int n = 1001;
    auto twoTheta = [](int i) { return 5 + 0.02 * i; };
    auto counts = [&](int i) {
        const double x = twoTheta(i);
        return 120 + 4000 * std::exp(-0.5 * std::pow((x - 11.3) / 0.08, 2)) +
               2500 * std::exp(-0.5 * std::pow((x - 19.6) / 0.08, 2)) + (i * 7919 % 23);
    };
    const Column index = Made("", n, [](int i) { return std::to_string(i); });
    const Column from1 = Made("", n, [](int i) { return std::to_string(i + 1); });
    const Column tt = Made("2theta", n, [&](int i) { return Format("%.2f", twoTheta(i)); });
    const Column y = Made("intensity", n, [&](int i) { return Format("%.0f", counts(i)); });
    const Column esd = Made("esd", n, [&](int i) { return Format("%.2f", std::sqrt(counts(i))); });

    // The first column is x.
    const std::vector<Column> saxs = {
        Made("pixel", 1000, [](int i) { return std::to_string(10 + i); }),
        Made("I", 1000, [](int i) { return Format("%.3f", 50 + 1e5 * std::exp(-std::pow((10 + i) / 300.0, 2))); }),
        Made("esd", 1000, [](int i) { return Format("%.3f", std::sqrt(50 + 1e5 * std::exp(-std::pow((10 + i) / 300.0, 2)))); })};
    named("saxs.csv", saxs, 0, ",");
    named("saxs.txt", saxs, 0, " ");
    auto transmission = [](double wn) {
        return 95 - 40 * std::exp(-0.5 * std::pow((wn - 1715) / 15, 2)) - 25 * std::exp(-0.5 * std::pow((wn - 2950) / 30, 2));
    };
    named("ir.csv",
          {Made("wavenumber", 1801, [](int i) { return std::to_string(4000 - 2 * i); }),
           Made("um", 1801, [](int i) { return Format("%.5f", 1e4 / (4000 - 2 * i)); }),
           Made("%T", 1801, [&](int i) { return Format("%.2f", transmission(4000 - 2 * i)); })},
          0, ",", 2);
    named("raman.txt",
          {Made("shift", 1500, [](int i) { return std::to_string(100 + i); }),
           Made("nm", 1500, [](int i) { return Format("%.4f", 1e7 / (1e7 / 785 - (100 + i))); }),
           Made("counts", 1500, [](int i) {
               return Format("%.0f", 300 + 9000 * std::exp(-0.5 * std::pow((100 + i - 520) / 4.0, 2)) + (i * 37 % 11));
           })},
          0, "\t", 2);
    named("channel.csv", {Made("channel", n, [](int i) { return std::to_string(i); }), tt, y}, 1, ",", 2);
    named("lattice.csv",
          {Made("K", 60, [](int i) { return std::to_string(10 + 10 * i); }),
           Made("lattice parameter", 60, [](int i) { return Format("%.5f", 5.4 + 1e-7 * std::pow(10 + 10 * i, 1.5)); }),
           Made("intensity", 60, [](int i) { return Format("%.0f", 5000 - 6.0 * i + (i * 13 % 7)); })},
          0, ",", 2);
    // One calorimetry run: time, temperature, heat flow.
    auto temperature = [](int s) { return Format("%.3f", 25 + s / 6.0); };
    auto flow = [](int s) { return Format("%.4f", 0.5 + 2.0 * std::exp(-0.5 * std::pow((s - 300) / 12.0, 2))); };
    named("dsc_s.csv", {Made("time", 600, [](int s) { return std::to_string(s); }), Made("T", 600, temperature),
                        Made("heat flow", 600, flow)},
          0, ",", 2);
    named("dsc_tenths.csv", {Made("time", 600, [](int s) { return Format("%.1f", s); }), Made("T", 600, temperature),
                             Made("heat flow", 600, flow)},
          0, ",", 2);
    named("dsc_min.csv", {Made("time", 600, [](int s) { return Format("%.4f", s / 60.0); }),
                          Made("T", 600, temperature), Made("heat flow", 600, flow)},
          0, ",", 2);
    // Scans with counting noise beside another x, as instruments and pandas write them.
    auto noisy = [&](int i) { return Format("%.0f", counts(i) + 3 * std::sqrt(counts(i)) * std::sin(i * 2.39996)); };
    const Column d = Made("d", n, [&](int i) { return Format("%.6f", 1.5406 / (2 * std::sin(twoTheta(i) * std::numbers::pi / 360))); });
    const Column noisyCounts = Made("counts", n, noisy);
    named("tt_d.csv", {tt, d, noisyCounts}, 0, ",", 2);
    named("tt_d_down.txt", {Made("2theta", n, [&](int i) { return Format("%.2f", twoTheta(n - 1 - i)); }),
                            Made("d", n, [&](int i) { return Format("%.6f", 1.5406 / (2 * std::sin(twoTheta(n - 1 - i) * std::numbers::pi / 360))); }),
                            Made("counts", n, [&](int i) { return noisy(n - 1 - i); })},
          0, " ", 2);
    add("shift_nm.txt",
        {Made("", 1500, [](int i) { return Format("%.2f", 150.37 + 0.9 * i); }),
         Made("", 1500, [](int i) { return Format("%.4f", 1e7 / (1e7 / 532 - (150.37 + 0.9 * i))); }),
         Made("", 1500, [](int i) {
             return Format("%.0f", 300 + 9000 * std::exp(-0.5 * std::pow((150.37 + 0.9 * i - 1332) / 4.0, 2)) + (i * 37 % 11));
         })},
        0, " ", "", 2);
    add("pandas_channel.csv", {index, Made("channel", n, [](int i) { return std::to_string(100 + i); }), tt, noisyCounts},
        2, ",", ",channel,2theta,counts", 3);
    cases.back().rows = true;
    // Honest files whose column after x holds the intensities, which go on as an x does nowhere.
    add("saxs_noise.xy",
        {Made("", 800, [](int i) { return Format("%.5e", 0.005 + 0.0005 * i); }),
         Made("", 800, [](int i) {
             const double q = 0.005 + 0.0005 * i, v = 2e3 * std::exp(-std::pow(q * 40, 2) / 3) + 0.8;
             return Format("%.5e", v * (1 + 0.02 * std::sin(i * 2.39996)));
         }),
         Made("", 800, [](int i) { return Format("%.3e", 0.02 * (0.8 + 2e3 * std::exp(-std::pow((0.005 + 0.0005 * i) * 40, 2) / 3))); })},
        0, " ", "");
    named("calc.csv", {tt, Made("yobs", n, noisy), Made("ycalc", n, [&](int i) { return Format("%.1f", counts(i)); })}, 0, ",");
    // Plain files: x first.
    add("plain.xy", {tt, y}, 0, " ", "");
    add("plain.xye", {tt, y, esd}, 0, " ", "");
    add("counts_err.txt",
        {Made("", n, [](int i) { return std::to_string(i); }), y, esd}, 0, " ", "");
    // The first column numbers the rows.
    add("pandas.csv", {index, tt, y}, 1, ",", ",2theta,intensity");
    add("unnamed.csv", {index, tt, y}, 1, ",", "Unnamed: 0,2theta,intensity");
    add("no.csv", {from1, tt, y}, 1, ",", "No.,2Theta,Counts");
    add("to_string.txt", {Made("", n, [](int i) { return Format("%-4.0f", i); }), tt, y}, 1, "  ",
        "      2theta  intensity");
    add("listing1.xy", {Made("", n, [](int i) { return Format("%5.0f", i + 1); }), tt, y}, 1, " ", "");
    add("listing0.xy", {index, tt, y}, 1, " ", "");
    add("r_table.txt", {Made("", n, [](int i) { return "\"" + std::to_string(i + 1) + "\""; }), tt, y}, 1, " ",
        "\"2theta\" \"intensity\"");

    std::map<std::string, std::string> files;
    for (const Case& c : cases) files[c.name] = c.text;
    // No column of intensities: the file is refused.
    files["no_intensity.csv"] = Table({tt, d, Made("q", n, [&](int i) { return Format("%.6f", 4 * std::numbers::pi * std::sin(twoTheta(i) * std::numbers::pi / 360) / 1.5406); })},
                                      ",", "2theta,d,q");
    const SampleRun run = RunOn("columns", files, 300);
    const std::string& log = run.log;
    // The range x spans as the column gives it.
    auto span = [](const Column& column) {
        std::pair<double, double> range{HUGE_VAL, -HUGE_VAL};
        for (const std::string& cell : column.cells) {
            std::string digits = cell;
            std::erase(digits, '"');
            const double v = std::stod(digits);
            range.first = std::min(range.first, v);
            range.second = std::max(range.second, v);
        }
        return range;
    };
    int takenForRows = 0, takenForX = 0, otherY = 0;  // mistakes each way
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto want = span(c.columns[static_cast<std::size_t>(c.x)]);
        const auto other = span(c.columns[static_cast<std::size_t>(c.x == 0 ? 1 : 0)]);
        const auto stored = run.stored.find(c.name);
        auto near = [](double a, double b) { return std::fabs(a - b) <= 1e-4 * std::max(1.0, std::fabs(b)); };
        const bool right = stored != run.stored.end() && near(stored->second.X(0), want.first) &&
                           near(stored->second.X(stored->second.y.size() - 1), want.second);
        if (!right) (c.rows ? takenForX : takenForRows) += 1;
        EXPECT_TRUE(right) << (stored == run.stored.end() ? "not stored"
                                                           : "read from " + std::to_string(stored->second.X(0)) + " to " +
                                                                 std::to_string(stored->second.X(stored->second.y.size() - 1)))
                           << " (the other column spans " << other.first << " to " << other.second << ")";
        // y is the column meant (the profile is stored scaled to its highest point): at three
        // places, and at the highest point.
        if (right && stored->second.y.size() == c.columns[0].cells.size()) {
            const Column& yColumn = c.columns[static_cast<std::size_t>(c.y >= 0 ? c.y : c.x + 1)];
            const bool down = std::stod(c.columns[static_cast<std::size_t>(c.x)].cells.front()) >
                              std::stod(c.columns[static_cast<std::size_t>(c.x)].cells.back());
            const std::vector<float>& y = stored->second.y;
            auto cell = [&](std::size_t k) { return std::stod(yColumn.cells[down ? y.size() - 1 - k : k]); };
            bool same = true;
            for (const auto [a, b] : {std::pair{y.size() / 3, 2 * y.size() / 3}, std::pair{y.size() / 5, y.size() / 2}}) {
                EXPECT_NEAR(y[a] / y[b], cell(a) / cell(b), 1e-4 * std::fabs(cell(a) / cell(b)));
                same = same && std::fabs(y[a] / y[b] - cell(a) / cell(b)) <= 1e-4 * std::fabs(cell(a) / cell(b));
            }
            if (!same) ++otherY;
        }
        const bool rows = Holds(log, "The first column of " + c.name + " numbers its rows (");
        EXPECT_EQ(rows, c.rows && c.y < 0) << log;
        const bool couldBe = Holds(log, "x and y of " + c.name + " were read from its first two columns: its first "
                                        "column");
        EXPECT_EQ(couldBe, c.name == "saxs.csv" || c.name == "saxs.txt") << log;
        const bool chosen = Holds(log, "x and y of " + c.name + " were read from its ");
        EXPECT_EQ(chosen && !couldBe, c.y >= 0) << log;
    }
    EXPECT_EQ(takenForRows, 0) << "files whose first column is x, read as row numbers or from another column";
    EXPECT_EQ(takenForX, 0) << "files whose first column numbers the rows, read as x";
    EXPECT_EQ(otherY, 0) << "files whose intensities were read from another column";
    EXPECT_TRUE(Holds(log, "x and y of ir.csv were read from its first column (\"wavenumber\") and its column 3 "
                           "(\"%T\"), named in line 1: its column 2 (\"um\") goes on steadily as an x does, beside its "
                           "first column (\"wavenumber\"), so it holds no intensities."))
        << log;
    EXPECT_TRUE(Holds(log, "x and y of channel.csv were read from its column 2 (\"2theta\") and its column 3 "
                           "(\"intensity\"), named in line 1: its column 2 (\"2theta\") goes on steadily as an x does, "
                           "beside its first column (\"channel\"), so it holds no intensities, and x was read from it, "
                           "the column before it being named as channels."))
        << log;
    EXPECT_TRUE(Holds(log, "x and y of shift_nm.txt were read from its first column and its column 3: its column 2 "
                           "goes on steadily as an x does, beside its first column, so it holds no intensities."))
        << log;
    EXPECT_TRUE(Holds(log, "File no_intensity.csv was not read. Its first column (\"2theta\") and its column 2 (\"d\"), "
                           "named in line 1, both go on steadily as an x does, and no column after them holds "
                           "intensities"))
        << log;
    EXPECT_FALSE(run.stored.count("no_intensity.csv"));
    // Words true of each file.
    EXPECT_TRUE(Holds(log, "x and y of saxs.csv were read from its first two columns: its first column (\"pixel\", "
                           "line 1) holds whole numbers going on by whole steps, as row numbers would, but its name "
                           "is none of a data frame's index or of point numbers."))
        << log;
    EXPECT_TRUE(Holds(log, "The first column of pandas.csv numbers its rows (its name in line 1 is empty, as a data "
                           "frame's index is written): x and y were read from the two columns after it."))
        << log;
    EXPECT_TRUE(Holds(log, "The first column of no.csv numbers its rows (line 1 names it \"No.\")")) << log;
    EXPECT_TRUE(Holds(log, "The first column of listing1.xy numbers its rows (the file names no columns, and its "
                           "whole numbers go on by whole steps from 1, as a listing's point numbers do)"))
        << log;
    EXPECT_TRUE(Holds(log, "The first column of to_string.txt numbers its rows (line 1 holds one name fewer than "
                           "the rows under it hold cells"))
        << log;
    // The calorimetry run is one reading however its time is written: heat flow against time.
    const StoredPattern& seconds = run.stored.at("dsc_s.csv");
    for (const char* name : {"dsc_tenths.csv", "dsc_min.csv"}) EXPECT_EQ(run.stored.at(name).y, seconds.y) << name;
}

// Writes two samples' scans from 5 to 50 degrees, with counting noise: the first two of each as
// numpy writes "x y" lines, the third and fourth as pandas writes a frame of three columns without
// its index, x beside another x (channels and 2-theta for sample a, 2-theta and d for sample b),
// and, for each frame, the 2-theta and counts pandas reads back from it, as "x y" lines in the
// second folder given.
constexpr const char* kMakeThreeColumnScans = R"(import sys
import numpy as np, pandas as pd
out, oracle = sys.argv[1:3]
r = np.random.default_rng(11)
tt = np.round(5 + 0.02 * np.arange(2251), 2)
def scan(peaks, shift):
    y = 100 + 800 * np.exp(-(tt - 5) / 8)
    for c, h in peaks:
        y = y + h * np.exp(-0.5 * ((tt - c - shift) / 0.12) ** 2)
    return r.poisson(y)
peaks = {'a': [(11.3, 4000), (19.6, 2500), (27.4, 1800), (33.1, 900), (38.2, 1500), (44.6, 700)],
         'b': [(9.8, 3000), (22.2, 3500), (30.5, 1200), (35.7, 2000), (41.0, 800), (47.3, 1100)]}
for s in 'ab':
    for k in (1, 2):
        np.savetxt('%s/%s%d.xy' % (out, s, k), np.column_stack([tt, scan(peaks[s], 0.01 * k)]), fmt=['%.2f', '%d'])
    for k in (3, 4):
        y = scan(peaks[s], 0.01 * k)
        if s == 'a':
            frame = pd.DataFrame({'channel': np.arange(len(tt)), '2theta': tt, 'counts': y})
        else:
            frame = pd.DataFrame({'2theta': tt, 'd': 1.5406 / (2 * np.sin(np.radians(tt / 2))), 'counts': y})
        name = '%s%d.csv' % (s, k)
        frame.to_csv('%s/%s' % (out, name), index=False)
        back = pd.read_csv('%s/%s' % (out, name))
        np.savetxt('%s/%s.xy' % (oracle, name), back[['2theta', 'counts']].to_numpy(), fmt=['%.2f', '%d'])
)";

// A folder of two samples of three scans each, the third of each written by pandas as three
// columns, x beside another x: each such file is read as pandas reads its 2-theta and counts,
// every point of it, and groups with its own sample; so in a folder of only such files. (Before,
// each was read as its first column against its second, a straight ramp: the two ramps of two
// samples scored 1.000 together and stood apart from their samples; a folder of only such files
// found no groups.)
TEST_P(TextReadings, ThreeColumnScansOfXBesideAnotherXGroupWithTheirSamples) {
    const fs::path written = Work() / "written", oracle = Work() / "oracle";
    fs::create_directories(written);
    fs::create_directories(oracle);
    WriteFile(Work() / "make.py", kMakeThreeColumnScans);
    if (!ScriptOutput(TROV_PYTHON, Work() / "make.py", {written.string(), oracle.string()}))
        GTEST_SKIP() << "no python3 with numpy and pandas for the oracle";
    auto files = [&](const std::vector<std::string>& names) {
        std::map<std::string, std::string> chosen;
        for (const std::string& name : names) chosen[name] = ReadFile(written / name);
        return chosen;
    };
    struct Folder {
        std::string name;
        std::vector<std::string> files;
    };
    for (const Folder& folder : {Folder{"mixed", {"a1.xy", "a2.xy", "a3.csv", "b1.xy", "b2.xy", "b3.csv"}},
                                 Folder{"frames", {"a3.csv", "a4.csv", "b3.csv", "b4.csv"}}}) {
        SCOPED_TRACE(folder.name);
        const SampleRun run = RunOn(folder.name, files(folder.files), 240);
        const std::string& log = run.log;
        ASSERT_EQ(run.stored.size(), folder.files.size()) << log;
        for (const std::string& name : folder.files) {
            if (!name.ends_with(".csv")) continue;
            SCOPED_TRACE(name);
            const std::vector<std::pair<double, double>> pandas = XyLines(oracle / (name + ".xy"));
            ASSERT_EQ(pandas.size(), 2251u);
            ASSERT_NO_FATAL_FAILURE(ExpectStoredAsRead(run.stored.at(name), pandas, log));
            EXPECT_TRUE(Holds(log, "x and y of " + name + " were read from its ")) << log;
            for (const std::string& other : folder.files)
                EXPECT_EQ(run.Together(name, other), name[0] == other[0]) << other << "\n" << log;
        }
    }
}

// A scan as a pandas frame saved after sorting it by its intensities, shuffled, and shuffled
// without its index: its x are distinct, so it is read in x order, as sort_values("2theta") gives
// the scan back, and the run log says so; one of whose lines repeats another's x is refused naming
// both. Honest files of runs of lines (a second scan starting over, a scan back down) read as before.
TEST_P(TextReadings, LinesOutOfXOrderAreReadInXOrderOrTheFileIsRefused) {
    const int n = 1001;
    std::vector<std::string> xs, ys;
    for (int i = 0; i < n; ++i) {
        const double x = 5 + 0.02 * i;
        // pandas writes a float as its shortest form: "5.0", "5.02".
        std::string cell = Format("%.2f", x);
        while (cell.ends_with('0') && !cell.ends_with(".0")) cell.pop_back();
        xs.push_back(cell);
        ys.push_back(Format("%.0f", 120 + 4000 * std::exp(-0.5 * std::pow((x - 11.3) / 0.08, 2)) +
                                        2500 * std::exp(-0.5 * std::pow((x - 19.6) / 0.08, 2)) + (i * 7919 % 23)));
    }
    std::vector<int> byIntensity(n), shuffled(n);
    for (int i = 0; i < n; ++i) byIntensity[i] = shuffled[i] = i;
    std::stable_sort(byIntensity.begin(), byIntensity.end(),
                     [&](int a, int b) { return std::stod(ys[a]) < std::stod(ys[b]); });
    std::mt19937 random(7);
    for (int i = n - 1; i > 0; --i) std::swap(shuffled[i], shuffled[random() % (i + 1)]);
    auto frame = [&](const std::vector<int>& order, bool index) {
        std::string text = index ? ",2theta,intensity\n" : "";
        for (int i : order) text += (index ? std::to_string(i) + "," : "") + xs[i] + "," + ys[i] + "\n";
        return text;
    };
    std::vector<int> inOrder(n);
    for (int i = 0; i < n; ++i) inOrder[i] = i;
    std::string pairs;
    for (int i : shuffled) pairs += xs[i] + " " + ys[i] + "\n";
    std::vector<int> repeated = byIntensity;
    repeated.insert(repeated.begin() + 400, 500);  // x 15.0 twice
    std::string rescan, updown;
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < n; ++i) rescan += Format("%.2f", 5 + 0.02 * i) + " " + ys[i] + "\n";
    for (int i = 0; i < n; ++i) updown += Format("%.2f", 5 + 0.02 * i) + " " + ys[i] + "\n";
    for (int i = n - 1; i-- > 0;) updown += Format("%.3f", 5.01 + 0.02 * i) + " " + ys[i] + "\n";
    // Another sample, so that the run has groups to make.
    std::string other;
    for (int i = 0; i < n; ++i)
        other += Format("%.2f", 5 + 0.02 * i) + " " +
                 Format("%.0f", 120 + 3000 * std::exp(-0.5 * std::pow((5 + 0.02 * i - 15.5) / 0.08, 2)) + (i * 31 % 17)) +
                 "\n";
    const std::map<std::string, std::string> files = {
        {"plain.csv", "2theta,intensity\n" + frame(inOrder, false)},
        {"by_intensity.csv", frame(byIntensity, true)},
        {"shuffled.csv", frame(shuffled, true)},
        {"shuffled.xy", pairs},
        {"repeated.csv", frame(repeated, true)},
        {"rescan.xy", rescan},
        {"updown.xy", updown},
        {"other.xy", other},
        {"other_again.txt", other},
    };
    const SampleRun run = RunOn("order", files, 240);
    const std::string& log = run.log;
    const StoredPattern& plain = run.stored.at("plain.csv");
    for (const char* name : {"by_intensity.csv", "shuffled.csv", "shuffled.xy"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(run.stored.count(name)) << log;
        const StoredPattern& stored = run.stored.at(name);
        EXPECT_NEAR(stored.X(0), 5, 1e-4);
        EXPECT_NEAR(stored.X(stored.y.size() - 1), 25, 1e-4);
        EXPECT_EQ(stored.y, plain.y);
        EXPECT_TRUE(Holds(log, "The lines of " + std::string(name) + " are not in x order (line ")) << log;
        EXPECT_TRUE(Holds(log, "): its 1001 points were read in the order of their x.")) << log;
        EXPECT_TRUE(run.Together("plain.csv", name));
    }
    EXPECT_TRUE(Holds(log, "File repeated.csv was not read. Its lines are not in x order (line ")) << log;
    EXPECT_TRUE(Holds(log, " both give x 15.0: which of them goes first, or whether they are one point, the file does "
                           "not say. Sort its lines by x, each x once, to have it read."))
        << log;
    EXPECT_FALSE(run.stored.count("repeated.csv"));
    for (const char* name : {"rescan.xy", "updown.xy", "plain.csv"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(run.stored.count(name)) << log;
        EXPECT_FALSE(Holds(log, "The lines of " + std::string(name) + " are not in x order")) << log;
        EXPECT_NEAR(run.stored.at(name).X(0), 5, 1e-4);
        EXPECT_NEAR(run.stored.at(name).X(run.stored.at(name).y.size() - 1), 25, 1e-4);
    }
    EXPECT_TRUE(Holds(log, "A whole range of rescan.xy was left out, its x and its points: lines 1002 to 2002 (x "
                           "5.00 to 25.00, 1001 points), which go on from each other but not with the points read (x "
                           "5.00 to 25.00)."))
        << log;
    EXPECT_FALSE(Holds(log, "In rescan.xy ")) << log;
}

// A scan two of whose neighbouring lines were swapped by a hand edit, and another with three such
// pairs, are read in the order of their x, every point at the x its line gives, as numpy's
// loadtxt sorted by x gives them: they hold what the scan holds, and the run log says so. A scan
// exported as two ranges (5 to 30.98 degrees, then 29 to 60) keeps the longer range, and the run
// log says that a whole range, its x and its points, was left out, not line by line; so does the
// same scan as pandas writes it, to_csv(index=False) with its names line. (Before, a swapped line
// was left out, "does not continue the x sequence", and the range's lines were named ten at a
// time as header lines are, "and 1290 more".)
TEST_P(TextReadings, LinesSwappedByHandAreReadInXOrderAndARangeLeftOutIsSaidWhole) {
    auto line = [](double x, double y) { return Format("%.2f", x) + " " + Format("%.0f", y) + "\n"; };
    auto counts = [](double x) {
        return 120 + 4000 * std::exp(-0.5 * std::pow((x - 11.3) / 0.08, 2)) +
               2500 * std::exp(-0.5 * std::pow((x - 19.6) / 0.08, 2)) + 900 * std::exp(-0.5 * std::pow((x - 45.2) / 0.08, 2)) +
               std::fmod(x * 7919, 23);
    };
    std::vector<std::string> lines;
    for (int i = 0; i < 1001; ++i) lines.push_back(line(5 + 0.02 * i, counts(5 + 0.02 * i)));
    auto joined = [](const std::vector<std::string>& v) {
        std::string text;
        for (const std::string& l : v) text += l;
        return text;
    };
    std::vector<std::string> swapped = lines, threeSwaps = lines;
    std::swap(swapped[500], swapped[501]);
    for (int at : {120, 640, 998}) std::swap(threeSwaps[at], threeSwaps[at + 1]);
    std::string ranges;
    for (int i = 0; i < 1300; ++i) ranges += line(5 + 0.02 * i, counts(5 + 0.02 * i));
    for (int i = 0; i <= 1550; ++i) ranges += line(29 + 0.02 * i, counts(29 + 0.02 * i) * 1.01);
    std::string longer;
    for (int i = 0; i <= 1550; ++i) longer += line(29 + 0.02 * i, counts(29 + 0.02 * i) * 1.01);
    auto csv = [](std::string text) {
        std::replace(text.begin(), text.end(), ' ', ',');
        return "2theta,intensity\n" + text;
    };
    // The two ranges as pandas writes them, and the longer one alone.
    constexpr const char* kMake = R"(import sys
import numpy as np
import pandas as pd
frame = pd.DataFrame(np.loadtxt(sys.argv[1]), columns=['2theta', 'intensity'])
frame.to_csv(sys.argv[2] + '/two_ranges.csv', index=False)
frame.iloc[1300:].to_csv(sys.argv[2] + '/longer.csv', index=False)
)";
    const fs::path written = Work() / "written";
    fs::create_directories(written);
    WriteFile(Work() / "two_ranges.xy", ranges);
    WriteFile(Work() / "make.py", kMake);
    const bool pandas = ScriptOutput(TROV_PYTHON, Work() / "make.py", {(Work() / "two_ranges.xy").string(), written.string()})
                            .has_value();
    std::map<std::string, std::string> files = {
        {"plain.xy", joined(lines)},       {"swapped.xy", joined(swapped)}, {"three_swaps.xy", joined(threeSwaps)},
        {"plain.csv", csv(joined(lines))}, {"swapped.csv", csv(joined(swapped))},
        {"two_ranges.xy", ranges},         {"longer.xy", longer},
        {"other.xy", [&] {
             std::string text;
             for (int i = 0; i < 1001; ++i)
                 text += line(5 + 0.02 * i, 150 + 3000 * std::exp(-0.5 * std::pow((0.02 * i - 10.5) / 0.08, 2)));
             return text;
         }()}};
    if (pandas)
        for (const char* name : {"two_ranges.csv", "longer.csv"}) files[name] = ReadFile(written / name);
    const SampleRun run = RunOn("swaps", files, 240);
    const std::string& log = run.log;
    const StoredPattern& plain = run.stored.at("plain.xy");
    for (const char* name : {"swapped.xy", "three_swaps.xy", "swapped.csv"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(run.stored.count(name)) << log;
        const StoredPattern& stored = run.stored.at(name);
        EXPECT_NEAR(stored.X(0), 5, 1e-4);
        EXPECT_NEAR(stored.X(stored.y.size() - 1), 25, 1e-4);
        EXPECT_EQ(stored.y, std::string(name).ends_with(".csv") ? run.stored.at("plain.csv").y : plain.y);
        EXPECT_FALSE(Holds(log, "In " + std::string(name) + " ")) << log;
        EXPECT_TRUE(run.Together("plain.xy", name));
    }
    EXPECT_TRUE(Holds(log, "The lines of swapped.xy are not in x order (line 502 gives x 15.00 after 15.02): its 1001 "
                           "points were read in the order of their x."))
        << log;
    EXPECT_TRUE(Holds(log, "The lines of swapped.csv are not in x order (line 503 gives x 15.00 after 15.02)")) << log;
    EXPECT_TRUE(Holds(log, "The lines of three_swaps.xy are not in x order (line 122 gives x 7.40 after 7.42): its "
                           "1001 points were read in the order of their x."))
        << log;
    // The longer range is kept, as the file of it alone gives it, and the range left out is said whole.
    const auto keepsTheLongerRange = [&](const std::string& ending, const std::string& lines, const std::string& x) {
        SCOPED_TRACE(ending);
        const std::string name = "two_ranges" + ending;
        ASSERT_TRUE(run.stored.count(name)) << log;
        const StoredPattern& kept = run.stored.at(name);
        EXPECT_NEAR(kept.X(0), 29, 1e-4);
        EXPECT_NEAR(kept.X(kept.y.size() - 1), 60, 1e-4);
        EXPECT_EQ(kept.y, run.stored.at("longer" + ending).y);
        EXPECT_TRUE(Holds(log, "A whole range of " + name + " was left out, its x and its points: lines " + lines +
                                   " (x 5.0" + x + " to 30.98, 1300 points), which go on from each other but not with "
                                   "the points read (x 29.0" + x + " to 60.0" + x + ")."))
            << log;
        EXPECT_FALSE(Holds(log, "In " + name + " ")) << log;
    };
    keepsTheLongerRange(".xy", "1 to 1300", "0");
    if (!pandas) GTEST_SKIP() << "no python3 with pandas for the .csv two-range scan";
    keepsTheLongerRange(".csv", "2 to 1301", "");
}

// A ".txt" scan of whole numbers that numpy wrote with commas between them,
// savetxt(f, a, delimiter=",", fmt="%d"), holds x,y pairs parted by commas, as numpy's
// loadtxt(f, delimiter=",") reads it: the run log says so in the words of that layout, and the
// same lines named ".csv" are read as numpy reads them. (Before, "400,305" was refused as a number
// with a comma between groups of three digits, the comma parting thousands or a decimal comma.)
TEST_P(TextReadings, WholeNumbersPartedByCommasInATextScanAreXyPairs) {
    constexpr const char* kMake = R"(import sys
import numpy as np
out = sys.argv[1]
r = np.random.default_rng(5)
x = np.arange(400, 1600)
for name, centre in (('a1.xy', 700), ('a2.xy', 701), ('b1.xy', 1000), ('b2.xy', 1001)):
    np.savetxt(out + '/' + name, np.column_stack([x, r.poisson(300 + 500 * np.exp(-0.5 * ((x - centre) / 6.0) ** 2))]), fmt='%d')
y = r.poisson(300 + 500 * np.exp(-0.5 * ((x - 700) / 6.0) ** 2))
for name in ('commas.txt', 'commas.csv'):
    np.savetxt(out + '/' + name, np.column_stack([x, y]), delimiter=',', fmt='%d')
back = np.loadtxt(out + '/commas.txt', delimiter=',')
np.savetxt(out + '/../commas_numpy.xy', back, fmt='%d')
)";
    const fs::path written = Work() / "written";
    fs::create_directories(written);
    WriteFile(Work() / "make.py", kMake);
    if (!ScriptOutput(TROV_PYTHON, Work() / "make.py", {written.string()}))
        GTEST_SKIP() << "no python3 with numpy for the oracle";
    std::map<std::string, std::string> files;
    for (const char* name : {"a1.xy", "a2.xy", "b1.xy", "b2.xy", "commas.txt", "commas.csv"})
        files[name] = ReadFile(written / name);
    const SampleRun run = RunOn("commas", files, 240);
    const std::string& log = run.log;
    EXPECT_TRUE(Holds(log, "File commas.txt appears to have no profile data. Its lines hold x,y pairs parted by commas, "
                           "the layout read from files named .csv."))
        << log;
    EXPECT_FALSE(Holds(log, "with a comma between groups of three digits")) << log;
    const std::vector<std::pair<double, double>> numpy = XyLines(Work() / "commas_numpy.xy");
    ASSERT_EQ(numpy.size(), 1200u);
    ASSERT_TRUE(run.stored.count("commas.csv")) << log;
    const StoredPattern& stored = run.stored.at("commas.csv");
    ASSERT_EQ(stored.y.size(), numpy.size()) << log;
    EXPECT_NEAR(stored.X(0), numpy.front().first, 1e-3);
    EXPECT_NEAR(stored.X(numpy.size() - 1), numpy.back().first, 1e-3);
    std::size_t top = 1;
    for (std::size_t i = 1; i + 1 < numpy.size(); ++i)
        if (numpy[i].second > numpy[top].second) top = i;
    for (std::size_t i = 1; i + 1 < numpy.size(); ++i)
        EXPECT_NEAR(stored.y[i], stored.y[top] * numpy[i].second / numpy[top].second, 1e-5 * stored.y[top]) << i;
    EXPECT_TRUE(run.Together("a1.xy", "commas.csv"));
}

// Writes SPC spectra (a header of 544 bytes, then the values as singles) of curves falling over
// seven decades, as a scattering curve does, two of each of two shapes, with numpy; and, for
// each, its values as numpy holds them, "x y" lines in full precision, beside the folder.
constexpr const char* kMakeDecades = R"(import sys, struct
import numpy as np
out = sys.argv[1]
x = 1 + 0.01 * np.arange(1000)
for name, rg, k in (('a1.spc', 0.9, 1.00), ('a2.spc', 0.9, 1.02), ('b1.spc', 0.5, 1.00), ('b2.spc', 0.5, 0.97)):
    y = (2.5e-3 * np.exp(-(x * rg) ** 2 / 3) + 1.2e-6 * (x / 10) ** -4 * k).astype(np.float32)
    header = bytearray(544)
    struct.pack_into('<BbiddI', header, 2, 0, -128, len(x), x[0], x[-1], 1)
    header[1] = 0x4B
    open(out + '/' + name, 'wb').write(bytes(header) + y.tobytes())
    np.savetxt(out + '/../' + name + '.xy', np.column_stack([x, y.astype(np.float64)]), fmt=['%.2f', '%.9e'])
)";

// SPC spectra whose values fall over four decades and more (1.4e-2 to 8e-7) go through their
// text copy on the way in: each is stored as numpy holds its values, every one within a millionth
// of itself. (Before, the text copy wrote six decimals of the values scaled to their highest: the
// lowest were written with two digits, "0.000059", up to a hundredth of each lost.)
TEST_P(TextReadings, ASpectrumOfManyDecadesKeepsItsValuesThroughItsTextCopy) {
    const fs::path written = Work() / "written";
    fs::create_directories(written);
    WriteFile(Work() / "make.py", kMakeDecades);
    if (!ScriptOutput(TROV_PYTHON, Work() / "make.py", {written.string()})) GTEST_SKIP() << "no python3 with numpy";
    std::map<std::string, std::string> files;
    for (const char* name : {"a1.spc", "a2.spc", "b1.spc", "b2.spc"}) files[name] = ReadFile(written / name);
    const SampleRun run = RunOn("decades", files, 240);
    for (const char* name : {"a1.spc", "a2.spc", "b1.spc", "b2.spc"}) {
        SCOPED_TRACE(name);
        const std::vector<std::pair<double, double>> numpy = XyLines(Work() / (std::string(name) + ".xy"));
        ASSERT_EQ(numpy.size(), 1000u);
        ASSERT_TRUE(run.stored.count(name)) << run.log;
        const StoredPattern& stored = run.stored.at(name);
        ASSERT_EQ(stored.y.size(), numpy.size()) << run.log;
        // The readers give the end points their neighbours' values; the highest is the first kept.
        const std::size_t top = 2;
        std::size_t off = 0;
        double worst = 0;
        for (std::size_t i = 2; i + 1 < numpy.size(); ++i) {
            const double want = numpy[i].second / numpy[top].second, got = stored.y[i] / stored.y[top];
            worst = std::max(worst, std::fabs(got / want - 1));
            off += std::fabs(got / want - 1) > 1e-6;
        }
        EXPECT_EQ(off, 0u) << "the largest part of a value lost: " << worst;
    }
}

INSTANTIATE_TEST_SUITE_P(Build, TextReadings, ::testing::Values("build"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace text_readings
