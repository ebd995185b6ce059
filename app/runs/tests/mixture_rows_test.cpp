// The mixtures grid's rows from the library's results file: the cleaning of each sample, the raw
// column, what a cut or malformed file leaves, the replacement rule of a cell and the components
// handed to the residual window.
#include <cmath>
#include <cstdio>
#include <fstream>

#include "app/runs/mixture_rows.h"
#include "app/runs/tests/runs_test_support.h"

namespace trov::app::test {
namespace {

class MixtureRowsTest : public RunsTest {
protected:
    MixtureTable Read(const std::string& text, std::int32_t samples = 3) {
        const fs::path folder = Folder("set");
        std::ofstream(folder / "QuantitativeResults.dat", std::ios::binary) << text;
        return ReadMixtureTable(folder, samples, 3, QuantLimits{});
    }
    const std::vector<std::string> names_ = {"quartz", "calcite", "halite"};
};

struct Expected {
    const char* file;
    std::int32_t sample;
    std::vector<std::vector<std::string>> rows;  // phase, percent, error, raw
};

TEST_F(MixtureRowsTest, EachSampleIsNormalisedFilteredAndRenormalised) {
    const std::vector<Expected> cases = {
        // As read: fractions 0.600, 0.300, 0.100, no error.
        {"1\n1\t60\t0\n2\t30\t0\n3\t10\t0\n",
         1,
         {{"quartz", "60.00", "0.00", "60"}, {"calcite", "30.00", "0.00", "30"}, {"halite", "10.00", "0.00", "10"}}},
        // The 3 % phase goes under the 5 % floor, the rest renormalised to 70/97 and 27/97.
        {"2\n1\t70\t0\n2\t27\t0\n3\t3\t0\n", 2, {{"quartz", "72.20", "0.00", "70"}, {"calcite", "27.80", "0.00", "27"}}},
        // A fifth of the sample whose propagated error (0.416) is above twice its fraction.
        {"3\n1\t80\t0\n2\t20\t14\n3\t0\t0\n", 3, {{"quartz", "100.00", "0.00", "80"}}},
        // Every phase under the floor: no row.
        {"1\n1\t1\t0\n2\t1\t0\n3\t98\t2000\n", 1, {}},
        // Nothing found.
        {"2\n1\t0\t0\n2\t0\t0\n3\t0\t0\n", 2, {}},
        // No block for the sample.
        {"1\n1\t60\t0\n2\t30\t0\n3\t10\t0\n", 2, {}},
    };
    for (const Expected& c : cases) {
        const MixtureTable table = Read(c.file);
        ASSERT_TRUE(table.complete) << c.file;
        const auto rows = MixtureRows(table, c.sample, names_, '.');
        ASSERT_EQ(rows.size(), c.rows.size()) << c.file;
        for (std::size_t k = 0; k < rows.size(); ++k) {
            EXPECT_EQ(rows[k].phase, c.rows[k][0]) << c.file;
            EXPECT_EQ(rows[k].fraction, c.rows[k][1]) << c.file;
            EXPECT_EQ(rows[k].error, c.rows[k][2]) << c.file;
            EXPECT_EQ(rows[k].raw, c.rows[k][3]) << c.file;
        }
    }
}

TEST_F(MixtureRowsTest, ASampleWhosePhasesAllGoIsNoLongerUsable) {
    const MixtureTable table = Read("1\n1\t2\t0\n2\t2\t0\n3\t96\t300\n");
    ASSERT_TRUE(table.complete);
    EXPECT_EQ(table.arrays.Fraction(0, 1), 0.0);
    for (std::int32_t j = 1; j <= 3; ++j) {
        EXPECT_EQ(table.arrays.Fraction(j, 1), 0.0) << j;
        EXPECT_EQ(table.arrays.Error(j, 1), 0.0) << j;
    }
}

TEST_F(MixtureRowsTest, PropagatedErrorsAndTheirSeparator) {
    // S = 100, T = 3: E = R * sqrt((e / p)^2 + (T^2 / S)^2), then renormalised fractions.
    const MixtureTable table = Read("1\n1\t50\t1\n2\t50\t2\n3\t0\t0\n", 1);
    ASSERT_TRUE(table.complete);
    const auto rows = MixtureRows(table, 1, names_, ',');
    ASSERT_EQ(rows.size(), 2u);
    const double e1 = 0.5 * std::sqrt(std::pow(1.0 / 50, 2) + std::pow(9.0 / 100, 2));
    const double e2 = 0.5 * std::sqrt(std::pow(2.0 / 50, 2) + std::pow(9.0 / 100, 2));
    auto text = [](double v) {
        char s[32];
        std::snprintf(s, sizeof s, "%.2f", 100.0 * std::round(v * 1000.0) / 1000.0);
        std::string t = s;
        for (char& ch : t)
            if (ch == '.') ch = ',';
        return t;
    };
    EXPECT_EQ(rows[0].fraction, "50,00");
    EXPECT_EQ(rows[0].error, text(e1));
    EXPECT_EQ(rows[1].error, text(e2));
}

TEST_F(MixtureRowsTest, AFileThatDoesNotParseFailsBeforeAnySampleIsCleaned) {
    const char* const whole = "1\n1\t60\t0\n2\t30\t0\n3\t10\t0\n";
    for (const std::string& bad : {std::string(whole) + "2\n1\t70\t0\n",      // cut inside a block
                                  std::string(whole) + "2\n1\tx\t0\n2\t1\t0\n3\t1\t0\n",  // not a number
                                  std::string(whole) + "4\n1\t1\t0\n2\t1\t0\n3\t1\t0\n"}) {  // sample 4 of 3
        const MixtureTable table = Read(bad);
        EXPECT_FALSE(table.complete) << bad;
        // Sample 1 was read but not normalised.
        EXPECT_EQ(table.arrays.Fraction(1, 1), 60.0) << bad;
    }
    EXPECT_FALSE(Read("0\n1\t1\t0\n2\t1\t0\n3\t1\t0\n").complete);
    EXPECT_FALSE(Read(whole, 0).complete);
}

TEST_F(MixtureRowsTest, TheReplacementValueOfACell) {
    const std::vector<std::pair<std::string, bool>> answers = {
        {"0", false},  {"-1", false}, {"101", false}, {"x", false},  {"", false},
        {"0.0", true}, {"100", true}, {"25", true},   {"99.5", true}, {"100.01", false}};
    for (const auto& [answer, taken] : answers) EXPECT_EQ(AcceptedReplacementValue(answer, '.'), taken) << answer;
    EXPECT_TRUE(AcceptedReplacementValue("12,5", ','));
    EXPECT_FALSE(AcceptedReplacementValue("12,5", '.'));
}

TEST_F(MixtureRowsTest, TheResidualTakesTheKnownPhasesWithARawAmount) {
    auto index = [](const std::string& name) -> std::int32_t {
        if (name == "quartz") return 4;
        if (name == "calcite") return 7;
        return name.rfind("p", 0) == 0 ? std::stoi(name.substr(1)) : 0;
    };
    std::vector<MixtureRow> rows = {{"quartz", "60.00", "0.00", "61.5"},
                                    {"unknown", "20.00", "0.00", "20"},
                                    {"calcite", "20.00", "0.00", "0"},
                                    {"calcite", "20.00", "0.00", "18.5"}};
    const auto components = ResidualComponents(rows, index, '.');
    ASSERT_TRUE(components);
    ASSERT_EQ(components->size(), 2u);
    EXPECT_EQ((*components)[0].record, 4);
    EXPECT_FLOAT_EQ((*components)[0].percent, 61.5f);
    EXPECT_EQ((*components)[1].record, 7);
    EXPECT_FLOAT_EQ((*components)[1].percent, 18.5f);
    // An edited raw cell that is no number is left out.
    rows[0].raw = "abc";
    EXPECT_EQ(ResidualComponents(rows, index, '.')->size(), 1u);
    // Fifteen components go, a sixteenth is a failure.
    std::vector<MixtureRow> many;
    for (int k = 1; k <= 15; ++k) many.push_back({"p" + std::to_string(k), "1.00", "0.00", "1"});
    EXPECT_EQ(ResidualComponents(many, index, '.')->size(), 15u);
    many.push_back({"p16", "1.00", "0.00", "1"});
    EXPECT_FALSE(ResidualComponents(many, index, '.'));
    EXPECT_TRUE(ResidualComponents({}, index, '.')->empty());
}


TEST_F(MixtureRowsTest, AnAbsentPhaseWithAnErrorKeepsErrorZero) {
    // The absent phase's error still counts in the total T = 7: E = R * sqrt((e / p)^2 + (T^2 / S)^2).
    const MixtureTable table = Read("1\n1\t50\t1\n2\t50\t2\n3\t0\t4\n", 1);
    ASSERT_TRUE(table.complete);
    EXPECT_EQ(table.arrays.Fraction(3, 1), 0.0);
    EXPECT_EQ(table.arrays.Error(3, 1), 0.0);
    EXPECT_GT(table.arrays.Fraction(0, 1), 0.0);
    const double e1 = 0.5 * std::sqrt(std::pow(1.0 / 50, 2) + std::pow(49.0 / 100, 2));
    const double e2 = 0.5 * std::sqrt(std::pow(2.0 / 50, 2) + std::pow(49.0 / 100, 2));
    EXPECT_NEAR(table.arrays.Error(1, 1), e1, 1e-12);
    EXPECT_NEAR(table.arrays.Error(2, 1), e2, 1e-12);
    const auto rows = MixtureRows(table, 1, names_, '.');
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].fraction, "50.00");
    EXPECT_EQ(rows[0].error, "24.50");
    EXPECT_EQ(rows[1].error, "24.60");
    EXPECT_EQ(rows[1].raw, "50");
}

}  // namespace
}  // namespace trov::app::test
