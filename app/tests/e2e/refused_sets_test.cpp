// Control files whose matrices are refused, on trov_classify: a matrix of too few objects or of
// quoted cells is refused by the matrix check, before anything is clustered. The damaged files are
// read where they lie.
#include "app/tests/e2e/e2e.h"

using namespace trov::e2e;
namespace fs = std::filesystem;

// The files of the e2e suite are compiled together: these names stay in a namespace of their own.
namespace refused_sets {

const fs::path kFuzzFolder = fs::path(TROV_REAL_DATA_DIR).parent_path() / "fuzz";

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
        for (const char* name : {"matrix-quoted-cells.txt", "matrix-two-objects.txt"})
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
         "line 1 holds \"1.0\", a value in quotes: the cluster programs read a matrix's numbers without quotes (save it "
         "from the spreadsheet without quotes around the cells)." + tail},
    };
    for (const auto& [file, why] : cases) {
        SCOPED_TRACE(file);
        const fs::path output = Work() / (file + "_output");
        auto run = RunToEnd("trov_classify", {"--control", ControlFile(file, {kFuzzFolder / file}, output).string()}, 90);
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
