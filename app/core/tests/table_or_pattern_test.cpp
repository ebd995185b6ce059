// Whether a file given as a table is a pattern: a corpus of patterns as instruments and programs
// write them and of tables as people write them, the mistakes counted in each direction.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "app/core/table_or_pattern.h"
#include "app/core/tests/core_test_support.h"

namespace table_or_pattern {

using namespace trov::app;
namespace fs = std::filesystem;

std::string Printed(const char* format, double a, double b) {
    char line[128];
    std::snprintf(line, sizeof line, format, a, b);
    return line;
}

// A measured profile: a peak or two over a background, with counting noise.
double Counts(double x, std::mt19937& random) {
    const double mean =
        100 + 2000 * std::exp(-std::pow((x - 28.4) / 0.08, 2)) + 900 * std::exp(-std::pow((x - 47.3) / 0.1, 2));
    std::poisson_distribution<int> noise(mean);
    return noise(random);
}

// Points from x0 by step, count of them, each line as the format writes x and the counts.
std::string Scan(double x0, double step, int count, const char* format, const std::string& header = "",
                 const char* end = "\n", bool esd = false) {
    std::mt19937 random(7);
    std::string text = header;
    for (int k = 0; k < count; ++k) {
        const double x = x0 + step * k;
        const double y = Counts(std::fabs(x), random);
        text += Printed(format, x, y);
        if (esd) text += Printed(" %.2f", std::sqrt(y), 0);
        text += end;
    }
    return text;
}

struct Case {
    std::string name;  // the file's name: its ending counts
    std::string text;
    bool pattern;
};

// A scan with the esds of its counts as a third column, the counts scaled (a monitor's
// normalisation) and, where subtracted, less their background of 100.
std::string ScanWithEsds(int count, double scale, bool subtracted) {
    std::mt19937 random(5);
    std::string text;
    for (int k = 0; k < count; ++k) {
        const double x = 20 + 0.02 * k;
        const double counts = Counts(x, random);
        text += Printed("%.2f %.4f", x, (counts - (subtracted ? 100 : 0)) * scale) +
                Printed(" %.4f\n", std::sqrt(std::max(counts, 1.0)) * scale, 0);
    }
    return text;
}

std::vector<Case> Patterns() {
    std::string gapped = Scan(5, 0.02, 600, "%.2f %.0f");
    gapped += Scan(20, 0.02, 600, "%.2f %.0f");
    std::string numpy;  // np.savetxt(f, np.column_stack([np.arange(5, 60, 0.02), y])): "%.18e" both
    for (int k = 0; k < 400; ++k) numpy += Printed("%.18e %.18e\n", 5 + 0.02 * k, 100.0 + k % 7);
    return {
        {"A_01.xy", Scan(5, 0.02, 2751, "%.2f %.0f"), true},
        {"A_01.XY", Scan(5, 0.02, 2751, "%.2f %.0f"), true},
        {"scan.txt", Scan(10, 0.01, 900, "%.3f\t%.0f", "2Theta\tIntensity\n", "\r\n"), true},
        {"scan.xye", Scan(5, 0.015, 500, "%.4f %.0f", "", "\n", true), true},
        {"spectrum.csv", Scan(400, 0.5, 300, "%.1f,%.0f", "Wavelength,S1\nnm,CPS\n"), true},
        {"ir.dpt", Scan(3999.64, -1.92867, 1800, "%.5f,%.0f"), true},
        {"ir.txt", Scan(3999.64, -1.92867, 1800, "%.2f %.0f"), true},
        {"raman.xy", Scan(100, 1, 300, "%.0f %.0f"), true},
        {"exponents.txt",
         Scan(0.0060461299, 0.012092259, 300, "%14.7E %14.7E", "2-Theta Angle (Degrees)\nIntensity\n       3000\n"),
         true},
        {"numpy.txt", numpy, true},
        {"gapped.xy", gapped, true},
        {"semicolons.csv", Scan(5, 0.02, 100, "%.2f;%.0f"), true},
        {"short.xy", Scan(5, 0.1, static_cast<int>(kPatternPoints), "%.1f %.0f"), true},
        {"rounded.txt", Scan(5, 0.015, 300, "%.2f %.0f"), true},
        // Under an ending tables have too, a third column of the counts' esds.
        {"esds.txt", Scan(5, 0.02, 500, "%.2f %.0f", "", "\n", true), true},
        {"esds.csv", Scan(5, 0.02, 60, "%.2f,%.0f", "", "\n", true), true},
        {"scaled.txt", ScanWithEsds(400, 0.01, false), true},
        {"subtracted.txt", ScanWithEsds(400, 1, true), true},
        {"subtracted_scaled.csv", ScanWithEsds(60, 25, true), true},
    };
}

std::vector<Case> Tables() {
    std::mt19937 random(11);
    std::uniform_real_distribution<double> value(0.5, 20);
    auto rows = [&](int count, const std::function<std::string(int)>& label, int values, const char* separator) {
        std::string text;
        for (int k = 0; k < count; ++k) {
            text += label(k);
            for (int v = 0; v < values; ++v) text += separator + Printed("%.3f", value(random), 0);
            text += "\n";
        }
        return text;
    };
    const auto number = [](int k) { return std::to_string(k + 1); };
    double depth = 0;
    std::uniform_real_distribution<double> further(0.1, 3);
    std::vector<double> depths;
    for (int k = 0; k < 60; ++k) depths.push_back(depth += further(random));
    const auto deep = [&](int k) { return Printed("%.2f", depths[static_cast<std::size_t>(k)], 0); };
    return {
        {"planted.txt", "Name\tLength\tWidth\tDepth\n" + rows(40, [](int k) { return "S" + std::to_string(k); }, 3, "\t"),
         false},
        // R's write.table(x, f): quoted names, the row names quoted too.
        {"r.txt", "\"a\" \"b\"\n" + rows(40, [](int k) { return "\"" + std::to_string(k + 1) + "\""; }, 2, " "), false},
        // R's write.table(x, f, quote=FALSE, sep="\t"): row numbers as the labels, one or two values.
        {"rows.txt", "a\tb\n" + rows(50, number, 2, "\t"), false},
        {"rows1.txt", "a\n" + rows(50, number, 1, "\t"), false},
        // pandas' to_csv: the index from 0 over the rows.
        {"pandas.csv", ",a,b\n" + rows(50, [](int k) { return std::to_string(k); }, 2, ","), false},
        {"pandas1.csv", ",a\n" + rows(50, [](int k) { return std::to_string(k); }, 1, ","), false},
        {"ids.txt", rows(60, [](int k) { return std::to_string(1001 + k); }, 1, " "), false},
        {"years.csv", "year,rain\n" + rows(71, [](int k) { return std::to_string(1950 + k); }, 1, ","), false},
        // Labels that rise without a step of their own: depths of samples down a core.
        {"depths.txt", rows(60, deep, 2, "\t"), false},
        {"depths.xy", rows(60, deep, 1, " "), false},
        // An even grid of labels beside many values: a table of profiles, not one pattern.
        {"grid.txt", rows(50, [](int k) { return Printed("%.1f", 0.5 * k, 0); }, 6, "\t"), false},
        // A column that steps evenly beside two measured values, no intensity and its esd: a soil
        // profile every 10 cm (pH, moisture), a dose series beside two responses.
        {"soil.txt", "depth_cm\tpH\tmoisture\n" + rows(26, [](int k) { return std::to_string(10 * k); }, 2, "\t"),
         false},
        {"dose.txt", rows(24, [](int k) { return Printed("%.2f", 0.5 * (k + 1), 0); }, 2, " "), false},
        // Two responses that rise together (a growth curve and a tenth of it): no esds either.
        {"growth.txt",
         [&] {
             std::normal_distribution<double> noise(0, 1);
             std::string text;
             for (int k = 0; k < 40; ++k) {
                 const double a = 100 * (1 - std::exp(-0.5 * (k + 1) / 5)) + 2 * noise(random) + 1;
                 text += Printed("%.1f %.3f", 0.5 * (k + 1), a) + Printed(" %.3f\n", 0.1 * a + 0.5 * noise(random) + 0.5, 0);
             }
             return text;
         }(),
         false},
        // Fewer rows than a pattern has points.
        {"few.txt", rows(12, [](int k) { return Printed("%.1f", 0.5 * k, 0); }, 1, "\t"), false},
        // numpy's savetxt of measured values: the first column goes up and down.
        {"values.txt", rows(80, [&](int) { return Printed("%.18e", value(random), 0); }, 1, " "), false},
        // A table under an ending no pattern reader takes, whatever it holds.
        {"pattern_as_table.dat", Scan(5, 0.02, 300, "%.2f %.0f"), false},
    };
}

// Every pattern reads as one and every table as a table: patterns read as tables would be
// clustered point by point, tables read as patterns would be refused though honest.
TEST(TableOrPattern, PatternsAndTablesOfEveryShapeAreToldApartCountingMistakesBothWays) {
    test::TempFolder folder;
    std::vector<Case> cases = Patterns();
    for (Case& c : Tables()) cases.push_back(std::move(c));
    int patternsAsTables = 0, tablesAsPatterns = 0;
    for (const Case& c : cases) {
        const fs::path file = folder.path() / c.name;
        std::ofstream(file, std::ios::binary) << c.text;
        const std::string refusal = PatternGivenAsTableText(file.string());
        const bool pattern = !refusal.empty();
        EXPECT_EQ(pattern, c.pattern) << c.name << "\n" << refusal;
        if (c.pattern && !pattern) ++patternsAsTables;
        if (!c.pattern && pattern) ++tablesAsPatterns;
        if (pattern) {
            EXPECT_NE(refusal.find("Sorry, " + file.string() + " is a pattern, not a table"), std::string::npos);
            EXPECT_NE(refusal.find("trov_classify DATA_FOLDER"), std::string::npos) << refusal;
        }
    }
    EXPECT_EQ(patternsAsTables, 0);
    EXPECT_EQ(tablesAsPatterns, 0);
}

// Under ".txt" and ".csv", which tables have too, whole numbers going on by 1 are a table's
// counted labels; under a pattern's own ending they are x.
TEST(TableOrPattern, WholeNumbersByOneAreATablesLabelsUnderAnEndingTablesShare) {
    const std::string text = Scan(100, 1, 300, "%.0f %.0f");
    EXPECT_TRUE(ReadAsPattern(text, true).pattern);
    EXPECT_FALSE(ReadAsPattern(text, false).pattern);
    const PatternReading reading = ReadAsPattern(Scan(5, 0.02, 2751, "%.2f %.0f"), false);
    EXPECT_TRUE(reading.pattern);
    EXPECT_EQ(reading.points, 2751u);
    EXPECT_EQ(reading.firstX, "5.00");
    EXPECT_EQ(reading.lastX, "60.00");
    EXPECT_NEAR(reading.step, 0.02, 1e-9);
}

// What a file given where patterns are read holds by its content: tables (labelled, or numbers in
// three columns) and matrices are told from listings of x and y, however short, and from numbers
// with decimal commas, which the pattern readers judge.
TEST(TableOrPattern, TablesAndMatricesAreToldFromListingsByWhatTheyHold) {
    test::TempFolder folder;
    const struct {
        const char* name;
        std::string text;
        NumericFileContent content;
    } cases[] = {
        {"planted.csv", "Name\tLength\tWidth\nS01\t12.1\t3.02\nS02\t11.8\t2.97\nS03\t20.3\t7.81\n",
         NumericFileContent::Table},
        {"numpy.txt", "1 12.1 3.02\n2 11.8 2.97\n3 20.3 7.81\n", NumericFileContent::Table},
        {"matrix.txt", "1 0.9 0.1\n0.9 1 0.2\n0.1 0.2 1\n", NumericFileContent::Matrix},
        {"labelled.txt", "\ta\tb\na\t1\t0.5\nb\t0.5\t1\n", NumericFileContent::Matrix},
        {"short.csv", "Wavelength,S1\nnm,CPS\n610,1404980\n611,1398000\n612,1391000\n", NumericFileContent::Neither},
        {"commas.txt", "t a b\n41110,0001 0,29 -0,75\n41110,0003 0,26 -1,13\n", NumericFileContent::Neither},
        {"semicolons.csv", "x;y\n1;2\n1,3;2,9\n1,6;3,1\n", NumericFileContent::Neither},
        {"scan.txt", Scan(10, 0.01, 900, "%.3f\t%.0f", "2Theta\tIntensity\n"), NumericFileContent::Neither},
    };
    for (const auto& c : cases) {
        const fs::path file = folder.path() / c.name;
        std::ofstream(file, std::ios::binary) << c.text;
        EXPECT_EQ(NumericContentOf(file.string()), c.content) << c.name;
    }
}

// The real delimited files: the scan of x and counts reads as a pattern; the others hold too
// few points (8 and 14 of a scan) or lines of other shapes.
TEST(TableOrPattern, TheRealTextFilesReadAsTheyAre) {
    const fs::path real = TROV_REAL_DATA_DIR;
    std::error_code ec;
    if (!fs::is_directory(real, ec)) GTEST_SKIP() << "the real data folder is absent";
    EXPECT_FALSE(PatternGivenAsTableText((real / "xy_text.txt").string()).empty());
    for (const char* file : {"test1.csv", "test2.csv", "test3.csv", "test4.csv", "with_commas.txt"})
        EXPECT_TRUE(PatternGivenAsTableText((real / file).string()).empty()) << file;
}

}  // namespace table_or_pattern
