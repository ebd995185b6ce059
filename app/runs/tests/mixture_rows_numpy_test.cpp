// The mixtures grid's rows against numpy: many samples of random amounts and errors, some phases
// under the floor, some too uncertain, some blocks empty; each accepted phase's percentage and
// error as the grid shows them, and the same phases rejected.
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "app/runs/mixture_rows.h"
#include "app/runs/tests/runs_test_support.h"

namespace trov::app::test {
namespace {

// Both sides work from one results file on disk. The random test writes it, reads it through
// ReadMixtureTable, then hands the same path and limits to a numpy script and compares MixtureRows
// with the script's printed answer, sample by sample. The second test checks a small block by hand
// and needs no Python.
class MixtureRowsNumpyTest : public RunsTest {};

// Returns what the script prints to standard output. A pipe that cannot be opened gives the same
// empty string as a silent script, so callers must test for empty. The arguments go to the shell
// as they are, so paths in them need their own quotes.
std::string RunNumpy(const std::string& arguments) {
    const std::string command = std::string(TROV_PYTHON) + " '" +
                                (fs::path(TROV_SOURCE_DIR) / "app/runs/tests/numpy_mixture_rows.py").string() + "' " +
                                arguments;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return {};
    std::string text;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe)) text += buffer;
    pclose(pipe);
    return text;
}

TEST_F(MixtureRowsNumpyTest, RandomBlocksAgreeWithNumpy) {
    if (std::system((std::string(TROV_PYTHON) + " -c 'import numpy' >/dev/null 2>&1").c_str()) != 0)
        GTEST_SKIP() << "numpy is not installed";
    constexpr std::int32_t samples = 60, phases = 5;
    std::mt19937 random(58);
    std::uniform_real_distribution<double> amount(0.0, 100.0), unit(0.0, 1.0);
    std::ostringstream file;
    file.precision(6);
    for (std::int32_t s = 1; s <= samples; ++s) {
        if (s == 7) {  // a 3 % phase under the floor
            file << "7\n1\t70\t0\n2\t27\t0\n3\t3\t0\n4\t0\t0\n5\t0\t0\n";
            continue;
        }
        if (s == 14) {  // a fifth whose propagated error is above twice its fraction
            // S = 100 and T = 14 give T^2 / S = 1.96. Phase 2 has the ratio sqrt(0.7^2 + 1.96^2) =
            // 2.08, over the limit of 2, while phase 1 stays just under it at 1.96 and is
            // renormalised to 1.
            file << "14\n1\t80\t0\n2\t20\t14\n3\t0\t0\n4\t0\t0\n5\t0\t0\n";
            continue;
        }
        // Samples 7 and 14 must be handled before this line, which leaves out 21, 28, 35, 42, 49
        // and 56.
        if (s % 7 == 0) continue;  // no block
        file << s << "\n";
        for (std::int32_t j = 1; j <= phases; ++j) {
            const double kind = unit(random);
            double p = amount(random), e = 0.0;
            if (kind < 0.2) p = 0.0;                          // not found
            else if (kind < 0.35) p = 1.0 + 3.0 * unit(random);  // under the floor after normalising
            // An absent phase keeps error 0. A kind above 0.9 allows an error of up to three times
            // the amount, so that the uncertainty limit gets used too.
            if (p > 0 && unit(random) < 0.6) e = p * (kind > 0.9 ? 3.0 : 0.2) * unit(random);
            file << j << "\t" << p << "\t" << e << "\n";
        }
    }
    const fs::path folder = Folder("numpy");
    // The temporary stream closes at the end of this statement, so the file is complete before it
    // is read.
    std::ofstream(folder / "QuantitativeResults.dat", std::ios::binary) << file.str();
    const QuantLimits limits;
    const MixtureTable table = ReadMixtureTable(folder, samples, phases, limits);
    ASSERT_TRUE(table.complete);

    std::ostringstream arguments;
    arguments << "'" << (folder / "QuantitativeResults.dat").string() << "' " << samples << " " << phases << " "
              << limits.minQuantValue << " " << limits.maxQuantError;
    const std::string out = RunNumpy(arguments.str());
    ASSERT_FALSE(out.empty());
    std::map<std::int32_t, std::map<std::int32_t, std::pair<double, double>>> expected;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::int32_t s = 0;
        fields >> s;
        std::string item;
        while (fields >> item) {
            // An item reads phase:fraction:error. "1:0.722:0.01" has colons at 1 and 7, giving
            // phase 1, 0.722 and 0.01. A line with no items adds no entry, so that sample counts
            // as having no rows.
            const auto a = item.find(':'), b = item.rfind(':');
            expected[s][std::stoi(item.substr(0, a))] = {std::stod(item.substr(a + 1, b - a - 1)), std::stod(item.substr(b + 1))};
        }
    }
    std::vector<std::string> names;
    for (std::int32_t j = 1; j <= phases; ++j) names.push_back("P" + std::to_string(j));
    int rowsSeen = 0, sparse = 0;
    for (std::int32_t s = 1; s <= samples; ++s) {
        const auto rows = MixtureRows(table, s, names, '.');
        const auto it = expected.find(s);
        if (it == expected.end()) {
            EXPECT_TRUE(rows.empty()) << s;
            ++sparse;
            continue;
        }
        // Must stop the test on a mismatch, since the loop below indexes rows by the expected
        // count.
        ASSERT_EQ(rows.size(), it->second.size()) << s;
        double sum = 0;
        std::size_t k = 0;
        // The map runs in ascending phase number, so this also checks the order of the rows.
        for (const auto& [j, values] : it->second) {
            const MixtureRow& row = rows[k++];
            EXPECT_EQ(row.phase, "P" + std::to_string(j)) << s;
            // The grid shows a hundred times the three-decimal fraction and error.
            EXPECT_NEAR(std::stod(row.fraction), 100.0 * values.first, 0.05 + 1e-9) << s << " " << j;
            EXPECT_NEAR(std::stod(row.error), 100.0 * values.second, 0.05 + 1e-9) << s << " " << j;
            sum += std::stod(row.fraction);
            ++rowsSeen;
        }
        // Rounding moves a row by at most 0.05, so three rows may drift 0.15 against the 0.3
        // allowed.
        EXPECT_NEAR(sum, 100.0, 0.1 * static_cast<double>(rows.size())) << s;
    }
    // The two set cases: the weak phase and the uncertain one are gone, the rest renormalised.
    ASSERT_EQ(expected.count(7), 1u);
    EXPECT_EQ(expected[7].size(), 2u);
    EXPECT_EQ(expected[7].count(3), 0u);
    ASSERT_EQ(expected.count(14), 1u);
    EXPECT_EQ(expected[14].size(), 1u);
    EXPECT_NEAR(expected[14][1].first, 1.0, 1e-12);
    // Guards against a comparison that passes because hardly any rows were produced.
    EXPECT_GT(rowsSeen, 60);
    EXPECT_GT(sparse, 6);  // the missing blocks and the all-rejected samples
}

// The amounts add up to 100 and no phase falls under the floor, so cleaning just divides by 100.
// With no errors in the file the propagated ones stay 0.
TEST_F(MixtureRowsNumpyTest, SixtyThirtyTen) {
    const fs::path folder = Folder("six");
    std::ofstream(folder / "QuantitativeResults.dat", std::ios::binary) << "1\n1\t60\t0\n2\t30\t0\n3\t10\t0\n";
    const MixtureTable table = ReadMixtureTable(folder, 1, 3, QuantLimits{});
    ASSERT_TRUE(table.complete);
    EXPECT_NEAR(table.arrays.Fraction(1, 1), 0.6, 1e-9);
    EXPECT_NEAR(table.arrays.Fraction(2, 1), 0.3, 1e-9);
    EXPECT_NEAR(table.arrays.Fraction(3, 1), 0.1, 1e-9);
    EXPECT_EQ(table.arrays.Error(1, 1), 0.0);
    const auto rows = MixtureRows(table, 1, {"a", "b", "c"}, '.');
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].fraction, "60.00");
    EXPECT_EQ(rows[2].fraction, "10.00");
    EXPECT_EQ(rows[1].error, "0.00");
}

}  // namespace
}  // namespace trov::app::test
