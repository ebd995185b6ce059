// Control files whose tables or matrices are refused, on trov_classify: a run that goes on with the
// other sets ends as failed, its last line naming each set refused, their results kept; a matrix
// of too few objects or of quoted cells is refused by the matrix check, before anything is
// clustered. The damaged files are read where they lie.
#include <set>

#include "app/tests/e2e/e2e.h"

using namespace trov::e2e;
namespace fs = std::filesystem;

// The files of the e2e suite are compiled together: these names stay in a namespace of their own.
namespace refused_sets {

const fs::path kFuzzFolder = fs::path(TROV_REAL_DATA_DIR).parent_path() / "fuzz";

// Two planted groups of four objects, three measured values each, under a names row.
const char* const kPlantedTable = "Name\tLength\tWidth\tDepth\n"
                                  "S01\t12.1\t3.02\t0.51\nS02\t11.8\t2.97\t0.49\nS03\t12.4\t3.10\t0.52\n"
                                  "S04\t12.0\t2.95\t0.50\nS05\t20.3\t7.81\t1.48\nS06\t19.7\t8.02\t1.52\n"
                                  "S07\t20.8\t7.95\t1.50\nS08\t20.1\t7.70\t1.47\n";

// The last line a program wrote (standard error after standard output).
std::string LastLine(const std::string& said) {
    const std::vector<std::string> lines = Lines(said);
    for (auto line = lines.rbegin(); line != lines.rend(); ++line)
        if (!line->empty()) return *line;
    return {};
}

class RefusedSets : public E2eTest {
protected:
    void SetUp() override {
        E2eTest::SetUp();
        if (HasFatalFailure()) return;
        for (const char* name : {"table-decimal-comma.tab", "matrix-quoted-cells.txt", "matrix-two-objects.txt"})
            if (!fs::exists(kFuzzFolder / name)) GTEST_SKIP() << name << " is not in the damaged files folder";
    }

    // A control file of numeric sets, one for each file given, writing into output.
    fs::path ControlFile(const std::string& name, const std::vector<fs::path>& sets, const fs::path& output) {
        std::string text = std::to_string(sets.size()) + "\r\n";
        for (const fs::path& set : sets) text += "4\r\n0\r\n\"" + set.string() + "\"\r\n";
        const fs::path file = Work() / (name + ".ctl");
        WriteFile(file, text + "\"" + output.string() + "\"\r\nEND\r\n");
        return file;
    }
};

}  // namespace refused_sets

namespace {

using namespace refused_sets;

// A run whose second set (a table of decimal commas), or second and third (and a matrix of quoted
// cells), were refused clusters the first set and ends as failed, its last line naming each set
// refused (before, status 0 with the first set's results, the refusal only further up; with the
// quoted matrix let through, "Inconsistent amount of data files").
TEST_P(RefusedSets, ARunThatWentOnWithoutARefusedSetEndsAsFailedNamingEachOne) {
    const fs::path table = Work() / "planted.dat";
    WriteFile(table, kPlantedTable);
    struct Case {
        std::string name;
        std::vector<fs::path> sets;
        std::string refused;
    };
    const std::vector<Case> cases{
        {"two_sets",
         {table, kFuzzFolder / "table-decimal-comma.tab"},
         "the table of data set 2 (Numeric (Data set 2)) was refused, as said above; the run went on with the other "
         "data sets without it"},
        {"three_sets",
         {table, kFuzzFolder / "table-decimal-comma.tab", kFuzzFolder / "matrix-quoted-cells.txt"},
         "the table of data set 2 (Numeric (Data set 2)) and the correlation matrix of data set 3 (Numeric (Data "
         "set 3)) were refused, as said above; the run went on with the other data sets without them"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path output = Work() / (c.name + "_output");
        auto run = RunToEnd("trov_classify", {"--control", ControlFile(c.name, c.sets, output).string()}, 120);
        const std::string said = run->Out() + run->Err();
        EXPECT_NE(run->Status(), 0) << said;
        EXPECT_EQ(LastLine(said), "trov_classify: " + c.refused + ".") << said;
        // The set that ran keeps its results.
        const std::vector<std::vector<std::string>> groups = JobGroups(run->Out());
        ASSERT_EQ(groups.size(), 2u) << run->Out();
        EXPECT_EQ(std::set<std::string>(groups[0].begin(), groups[0].end()),
                  (std::set<std::string>{"S01", "S02", "S03", "S04"}));
        EXPECT_TRUE(Holds(ReadFile(output / "TROVlog.txt"), "Note: " + c.refused + "."))
            << ReadFile(output / "TROVlog.txt");
        EXPECT_FALSE(Holds(said, "Inconsistent amount")) << said;
    }
}

// A run whose first set (a table with a value left out as "NA") was refused goes on with its
// other set, as a run whose later set was refused does: the second set's groups are printed and the
// last line names the first set (before, "Dataset 1 has 0 whereas Dataset 2 has 8 samples",
// nothing clustered, no such line).
TEST_P(RefusedSets, ARunWhoseFirstSetWasRefusedGoesOnWithTheOthers) {
    std::string missing = kPlantedTable;
    missing.replace(missing.find("3.10"), 4, "NA");
    const fs::path first = Work() / "missing.dat", second = Work() / "planted.dat";
    WriteFile(first, missing);
    WriteFile(second, kPlantedTable);
    const fs::path output = Work() / "first_refused_output";
    auto run = RunToEnd("trov_classify", {"--control", ControlFile("first_refused", {first, second}, output).string()},
                        120);
    const std::string said = run->Out() + run->Err();
    const std::string refused = "the table of data set 1 (Numeric (Data set 1)) was refused, as said above; the run "
                                "went on with the other data sets without it";
    EXPECT_NE(run->Status(), 0) << said;
    EXPECT_EQ(LastLine(said), "trov_classify: " + refused + ".") << said;
    EXPECT_FALSE(Holds(said, "Inconsistent amount")) << said;
    EXPECT_TRUE(Holds(ReadFile(output / "TROVlog.txt"), "Note: " + refused + ".")) << ReadFile(output / "TROVlog.txt");
    const std::vector<std::vector<std::string>> groups = JobGroups(run->Out());
    ASSERT_EQ(groups.size(), 2u) << run->Out();
    std::set<std::set<std::string>> found;
    for (const auto& group : groups) found.insert(std::set<std::string>(group.begin(), group.end()));
    EXPECT_EQ(found, (std::set<std::set<std::string>>{{"S01", "S02", "S03", "S04"}, {"S05", "S06", "S07", "S08"}}));
}

// A control file's correlation matrix of two objects, or of cells in quotes, is refused by the
// matrix check before anything is clustered, saying why (before, "the cluster program failed (no
// membership.dat)" with an empty error log; "could not be read: it needs 3 numbers on each of its
// 3 lines").
TEST_P(RefusedSets, AMatrixOfTwoObjectsOrOfQuotedCellsIsRefusedBeforeClustering) {
    const std::string tail = "\r\nA correlation matrix holds only numbers, one row and one column for each object, "
                             "parted by tabs, blanks or commas, with \".\" as the decimal point. Correct the file and "
                             "start the run again.";
    const std::vector<std::pair<std::string, std::string>> cases{
        {"matrix-two-objects.txt",
         "it has 2 rows, and a run needs at least 3 objects, one row and one column for each.\r\nGive a matrix of at "
         "least 3 objects, and start the run again."},
        {"matrix-quoted-cells.txt",
         "line 1 holds \"1.0\", a value in quotes: the cluster programs read a matrix's numbers without quotes "
         "(save it from the spreadsheet without quotes around the cells)." + tail},
    };
    for (const auto& [file, why] : cases) {
        SCOPED_TRACE(file);
        const fs::path output = Work() / (file + "_output");
        const fs::path control = ControlFile(file, {kFuzzFolder / file}, output);
        auto run = RunToEnd("trov_classify", {"--control", control.string()}, 90);
        const std::string said = run->Out() + run->Err();
        EXPECT_NE(run->Status(), 0) << said;
        const std::string refusal = "Sorry, the correlation matrix " + file + " cannot be clustered: " + why;
        EXPECT_TRUE(Holds(said, refusal)) << said;
        EXPECT_TRUE(Holds(ReadFile(output / "errorlog.txt"), refusal)) << ReadFile(output / "errorlog.txt");
        EXPECT_TRUE(LastLine(said).ends_with("Nothing was clustered: the correlation matrix of data set 1 (Numeric) "
                                             "was refused, as said above. Unable to continue run."))
            << said;
        for (const char* other : {"the cluster program failed", "could not be read", "Error during cluster analysis"})
            EXPECT_FALSE(Holds(said, other)) << said;
        for (const char* written : {"correlations.txt", "clustering.dat", "membership.dat"})
            EXPECT_FALSE(fs::exists(output / written)) << written;
    }
}

INSTANTIATE_TEST_SUITE_P(Build, RefusedSets, ::testing::Values("build"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
