/*
 * Tests the absorption coefficient from its parts to the whole: cell volume, density, table
 * column, the sum over a formula, and calcAbsCoeff, which combines them. Most formula tests use a
 * small table, written to a temporary directory, whose sums can be checked by hand; the last ones
 * read the installed table and compare quartz with xraylib's values. The mass output is added to,
 * not overwritten, so a test that sums several formulas resets it or uses a fresh variable.
 */
#include "pattern/absorption.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "pattern/quant_exports.h"
#include "pattern/tests/python_tool.h"
#include "platform/resource_path.h"

namespace fs = std::filesystem;
using namespace trov::pattern;

namespace {

std::string InstalledTable() { return (fs::path(TROV_SOURCE_DIR) / "resources" / "trovdb.dat").string(); }

// A table of three elements whose line-8 columns hold 1..8 times a per-element factor.
class SmallTable : public ::testing::Test {
protected:
    // mkdtemp replaces the X's in place, hence the writable string, and gives each test its own
    // directory. The stream closes at the end of SetUp, so the table is fully written before a
    // test reads it.
    void SetUp() override {
        std::string t = (fs::temp_directory_path() / "trov_abs_XXXXXX").string();
        dir_ = ::mkdtemp(t.data());
        path_ = (dir_ / "table.dat").string();
        std::ofstream out(path_);
        Block(out, "Si 2.33 Silicon 14 28.0", 10.0f);
        Block(out, "O 0.001 Oxygen 8 16.0", 1.0f);
        Block(out, "S 2.0 Sulfur 16 32.0", 100.0f);
    }
    void TearDown() override { fs::remove_all(dir_); }
    static void Block(std::ofstream& out, const char* header, float factor) {
        out << header << '\n';
        for (int i = 2; i <= 7; ++i) out << "unused " << i << '\n';
        for (int c = 1; c <= 8; ++c) out << factor * c << (c < 8 ? ' ' : '\n');
        for (int i = 9; i <= 11; ++i) out << "unused\n";
    }
    float Sum(const std::string& formula, float& mass, int column = 1) {
        return SumFormulaFromTable(formula, static_cast<std::int32_t>(formula.size()), mass, path_, column);
    }
    fs::path dir_;
    std::string path_;
};

// Outputs a test does not ask for go to locals that start at 0. The default cell is a cube of side
// 5, so its volume is 125.
float Abs(float radiation, float z, const char* formula, const std::string& table, float* density = nullptr,
          float* volume = nullptr, float* mass = nullptr, float* mu = nullptr, float a = 5, float b = 5, float c = 5,
          float alpha = 90, float beta = 90, float gamma = 90) {
    float d = 0, v = 0, m = 0, l = 0;
    return calcAbsCoeff(radiation, z, density ? density : &d, a, b, c, alpha, beta, gamma, formula,
                        volume ? volume : &v, mass ? mass : &m, mu ? mu : &l, table.c_str());
}

}  // namespace

TEST(CellVolume, CubicAndImpossibleCells) {
    EXPECT_NEAR(CellVolume(5, 5, 5, 90, 90, 90), 125.0f, 1e-3f);
    // With three angles of 180 the cosines are all -1, and the term under the volume's square root
    // is 1 - 3 - 2 = -4: no such cell exists, and the result is 0.
    EXPECT_EQ(CellVolume(5, 5, 5, 180, 180, 180), 0.0f);
    // Hexagonal: a^2 c sin(120).
    EXPECT_NEAR(CellVolume(4.913f, 4.913f, 5.405f, 90, 90, 120), 4.913f * 4.913f * 5.405f * 0.8660254f, 1e-2f);
}

TEST(CrystalDensity, NeedsAPositiveVolume) {
    EXPECT_FLOAT_EQ(CrystalDensity(60.0f, 2.0f, 100.0f), 1.66f * 2 * 60 / 100);
    EXPECT_EQ(CrystalDensity(60.0f, 2.0f, 0.0f), -1.0f);
}

TEST(RadiationColumn, CodesPickTheirColumns) {
    // The code 2.5 shows that fractions are not cut down to a whole code: that would give column
    // 2, not the default 5.
    const struct { float code; int column; } cases[] = {{0, 5}, {1, 5}, {2, 2}, {3, 3}, {4, 4}, {5, 6}, {6, 5}, {2.5f, 5}};
    for (auto c : cases) EXPECT_EQ(RadiationColumn(c.code), c.column) << c.code;
}

TEST_F(SmallTable, SeparatorsAndCaseDoNotMatter) {
    float m1 = 0, m2 = 0, m3 = 0;
    EXPECT_FLOAT_EQ(Sum("Si O2", m1), 10.0f + 2.0f);
    EXPECT_FLOAT_EQ(Sum("si,o2", m2), 10.0f + 2.0f);
    EXPECT_FLOAT_EQ(Sum("SI|O2 |", m3), 12.0f);
    EXPECT_FLOAT_EQ(m1, 28.0f + 32.0f);
    EXPECT_FLOAT_EQ(m2, m1);
    EXPECT_FLOAT_EQ(m3, m1);
}

TEST_F(SmallTable, LettersRunTogetherFormOneSymbol) {
    // "SIO2": S, then O replaces I -> "SO", which is no element.
    float mass = 0;
    // A symbol that is not in the table adds nothing and gives a sum of 0, not the -1 of a missing
    // table or an overlong formula.
    EXPECT_EQ(Sum("SiO2", mass), 0.0f);
    EXPECT_EQ(mass, 0.0f);
}

TEST_F(SmallTable, CountsAddUpAndZeroCountsOne) {
    float mass = 0;
    // The repeated element is summed: 2 + 1 atoms give 3 in column 1 and 3 * 16 = 48 in mass.
    EXPECT_FLOAT_EQ(Sum("O2 O", mass), 3.0f);
    EXPECT_FLOAT_EQ(mass, 48.0f);
    mass = 0;
    EXPECT_FLOAT_EQ(Sum("O0", mass), 1.0f);
    mass = 0;
    EXPECT_FLOAT_EQ(Sum("O1.5", mass), 1.5f);
    mass = 0;
    // Digits past the fourth: only the last further one is kept -> "12346".
    EXPECT_FLOAT_EQ(Sum("O123456", mass), 12346.0f);
    mass = 0;
    // A one-letter token is not a two-letter element.
    EXPECT_FLOAT_EQ(Sum("S", mass, 2), 200.0f);
}

TEST_F(SmallTable, ColumnsAndFailures) {
    float mass = 0;
    EXPECT_FLOAT_EQ(Sum("Si", mass, 8), 80.0f);
    mass = 0;
    EXPECT_EQ(SumFormulaFromTable("Si", 2, mass, (dir_ / "missing.dat").string(), 1), -1.0f);
    // The limit is 70 characters, trailing spaces included: 71 are refused here, and the 70 of the
    // last case are still read.
    const std::string longFormula(71, 'O');
    EXPECT_EQ(Sum(longFormula, mass), -1.0f);
    // Holds for both failures above, as the mass was last reset before the missing table was
    // tried.
    EXPECT_EQ(mass, 0.0f);
    const std::string seventy = "O " + std::string(68, ' ');
    EXPECT_FLOAT_EQ(Sum(seventy, mass), 1.0f);
}

TEST_F(SmallTable, CalcAbsCoeffFillsEveryOutput) {
    // The mass starts at 10 to show that it is added to. The density is then worked out from the
    // total of 70, not from the formula's own 60, so a caller must pass 0 to get the true density.
    float density = 0, volume = 0, mass = 10, mu = 0;
    ASSERT_EQ(Abs(0, 2, "Si O2", path_, &density, &volume, &mass, &mu), 1.0f);
    EXPECT_NEAR(volume, 125.0f, 1e-3f);
    EXPECT_FLOAT_EQ(mass, 10.0f + 60.0f);  // added to what the variable held
    EXPECT_NEAR(density, 1.66f * 2 * 70 / 125, 1e-4f);
    EXPECT_NEAR(mu, 2 * (50.0f + 2 * 5.0f) / 125, 1e-4f);  // column 5

    // Radiation 5 reads column 6, 6 reads column 5.
    ASSERT_EQ(Abs(5, 1, "Si", path_, nullptr, nullptr, nullptr, &mu), 1.0f);
    EXPECT_NEAR(mu, 60.0f / 125, 1e-5f);
    ASSERT_EQ(Abs(6, 1, "Si", path_, nullptr, nullptr, nullptr, &mu), 1.0f);
    EXPECT_NEAR(mu, 50.0f / 125, 1e-5f);
}

TEST_F(SmallTable, CalcAbsCoeffFailures) {
    // Starting the volume at -5 proves that the 0 found afterwards was written by the failing
    // call.
    float volume = -5, mass = 0;
    EXPECT_EQ(Abs(0, 1, "Si", path_, nullptr, &volume, &mass, nullptr, 5, 5, 5, 180, 180, 180), -1.0f);
    EXPECT_EQ(volume, 0.0f);  // set before the failure
    EXPECT_EQ(Abs(0, 1, "", path_), -1.0f);
    EXPECT_EQ(Abs(0, 1, nullptr, path_), -1.0f);
    EXPECT_EQ(Abs(0, 1, "Xx", path_), -1.0f);                        // nothing in the table
    EXPECT_EQ(Abs(0, 0, "Si", path_), -1.0f);                         // Z = 0
    EXPECT_EQ(Abs(0, 1, "Si", (dir_ / "missing.dat").string()), -1.0f);
    EXPECT_EQ(Abs(0, -2, "Si", (dir_ / "missing.dat").string()), -1.0f);  // negative Z does not turn -1 round
}

TEST(ElementTable, InstalledTableHasEveryElementUpToCalifornium) {
    auto table = ReadElementTable(InstalledTable());
    ASSERT_TRUE(table.has_value());
    ASSERT_EQ(table->size(), 98u);
    // Rows stand in order of atomic number, so an element's index is that number less 1: Si (14)
    // at 13, Cf (98) at 97.
    EXPECT_EQ((*table)[0].symbol, "H");
    EXPECT_EQ((*table)[13].symbol, "Si");
    EXPECT_NEAR((*table)[13].atomicMass, 28.09f, 0.01f);
    EXPECT_EQ((*table)[97].symbol, "Cf");
    for (const auto& e : *table)
        for (float c : e.coefficient) EXPECT_GT(c, 0.0f) << e.symbol;
}

TEST(ElementTable, LookupFindsTheInstalledTable) {
    const char* old = std::getenv("TROV_RESOURCE_DIR");
    // Copied because the pointer from getenv may not survive the change to the environment;
    // afterwards it only tells whether the variable was set. The value is put back before the
    // checks, so that later tests in this process find it unchanged.
    const std::string saved = old ? old : "";
    ::unsetenv("TROV_RESOURCE_DIR");
    const fs::path found = trov::ResourceFile(kElementTableName);
    if (old) ::setenv("TROV_RESOURCE_DIR", saved.c_str(), 1);
    EXPECT_TRUE(fs::is_regular_file(found)) << found;
    EXPECT_EQ(found.filename(), "trovdb.dat");
}

namespace {

// Quartz, SiO2: P3_2 21, a = 4.913, c = 5.405, Z = 3.
float QuartzMassAbsorption(float radiation, float* densityOut = nullptr) {
    float density = 0, volume = 0, mass = 0, mu = 0;
    const float r = calcAbsCoeff(radiation, 3, &density, 4.913f, 4.913f, 5.405f, 90, 90, 120, "Si O2 |", &volume,
                                 &mass, &mu, InstalledTable().c_str());
    // An EXPECT, because gtest's ASSERT macros return without a value and so cannot stand in a
    // function that returns a float.
    EXPECT_EQ(r, 1.0f);
    if (densityOut) *densityOut = density;
    return mu / density;
}

}  // namespace

TEST(ElementTable, QuartzAtCopperKAlpha) {
    float density = 0;
    const float mustar = QuartzMassAbsorption(0, &density);
    EXPECT_NEAR(density, 2.65f, 0.01f);
    // xraylib 4.0 CS_Total_CP("SiO2", Cu K-alpha) = 35.896 cm2/g.
    EXPECT_NEAR(mustar, 35.896f, 0.01f * 35.896f);
    EXPECT_FLOAT_EQ(QuartzMassAbsorption(1), mustar);  // Cu K-alpha (average) uses the same column
}

TEST(ElementTable, QuartzAgreesWithXraylib) {
    if (!trov::pattern::testing::PythonHas("xraylib")) GTEST_SKIP() << "python3-xraylib is not installed";
    // The script prints copper (29) first and molybdenum (42) second; they are checked against
    // radiation codes 0 and 5, which read columns 5 and 6.
    const auto values = trov::pattern::testing::RunPython(
        "import xraylib as x\n"
        "print(x.CS_Total_CP('SiO2', x.LineEnergy(29, x.KA_LINE)), x.CS_Total_CP('SiO2', x.LineEnergy(42, x.KA_LINE)))\n");
    ASSERT_TRUE(values.has_value());
    ASSERT_EQ(values->size(), 2u);
    const double cu = (*values)[0], mo = (*values)[1];
    EXPECT_NEAR(QuartzMassAbsorption(0), cu, 0.01 * cu);
    EXPECT_NEAR(QuartzMassAbsorption(5), mo, 0.01 * mo);
}

TEST(ElementTable, TheInstalledTableIsWhatItsScriptMakes) {
    if (!trov::pattern::testing::PythonHas("xraylib")) GTEST_SKIP() << "python3-xraylib is not installed";
    std::string t = (fs::temp_directory_path() / "trov_table_XXXXXX").string();
    const fs::path dir = ::mkdtemp(t.data());
    const fs::path made = dir / "trovdb.dat";
    const std::string command = std::string(TROV_PYTHON) + " '" + TROV_SOURCE_DIR +
                                "/pattern/data/make_element_table.py' '" + made.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    // Reads in binary, so that the comparison covers the exact bytes, line ends included.
    auto read = [](const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // Reduced to a bool before the directory is removed, so that the cleanup also runs when the
    // tables differ and a failure does not print both files.
    const bool same = read(made) == read(InstalledTable());
    fs::remove_all(dir);
    EXPECT_TRUE(same) << "resources/trovdb.dat differs from what pattern/data/make_element_table.py makes";
}
