// The fragment road without windows over stand-in cluster programs: the preparation, the
// additional structures, the 12-line control file, the wait and the result, and the failures.

#include "app/runs/fragment_pipeline.h"

#include <sys/stat.h>

#include <chrono>

#include "app/core/cluster_program.h"
#include "app/results/fragment_prep/fragment_run_preparation.h"
#include "app/shell/program_values.h"
#include "platform/text_lines.h"
#include "runs_test_support.h"

namespace trov::app::test {
namespace {

// Stands in for the cluster program: it keeps a copy of the control file for the test, writes a
// cut level and a cluster count, and deletes the control file last. That deletion marks the end of
// the work, so the output has to be complete before it. The relative names work only if the
// program is started in the output folder.
constexpr const char* kFinishingProgram =
    "#!/bin/sh\ncp clustering.dat seen.dat\nprintf '   0.42000\\n       3\\n' > cluster_output.dat\n"
    "rm clustering.dat\n";
// Ends with exit code 0 but leaves the control file behind, so the road must not take the exit
// code for success.
constexpr const char* kQuittingProgram = "#!/bin/sh\nexit 0\n";

class FragmentPipeline : public RunsTest {
protected:
    void SetUp() override {
        RunsTest::SetUp();
        // The program values and the cluster settings are shared by the whole process. They are
        // set afresh here and put back in TearDown, so that nothing carries over into other tests.
        ResetProgramValues();
        Program().NumericDataMode = true;
        Program().UnattendedRun = true;
        in_ = Folder("in");
        out_ = Folder("out");
        programs_ = Folder("programs");
        LogInto(out_);
        SetClusterProgramFolder(programs_);
        // The second figure is the grace time in seconds; 0.2 keeps the tests with a failing
        // program short.
        SetClusterWaitTimes(0.05f, 0.2f);
        // One row of names and three rows of data, above the two rows that a run needs.
        WriteFile(in_ / "table.dat", "Refcode\tx\ty\nP1\t1\t2\nP2\t3\t5\nP3\t4\t4\n");
    }
    void TearDown() override {
        SetClusterWaitTimes();
        SetClusterProgramFolder({});
        ResetProgramValues();
        RunsTest::TearDown();
    }
    void InstallProgram(const char* text) {
        const fs::path p = programs_ / "dTROVv2";
        WriteFile(p, text);
        // A freshly written file is not executable, and without this the program could not be
        // started.
        chmod(p.c_str(), 0755);
    }
    FragmentRoadResult Run(const std::string& data, const std::string& extra = {}) {
        // The context is made for each run, so changes a test makes to the preferences between
        // runs take effect.
        RunContext context = Context();
        return RunFragmentPipeline(context, data, out_.string(), extra);
    }
    // A missing copy gives an empty list. Tests therefore assert the size of 12 before they index
    // into it.
    std::vector<std::string> Seen() const {
        return ReadTextLines(out_ / "seen.dat").value_or(std::vector<std::string>{});
    }

    fs::path in_, out_, programs_;
};

TEST_F(FragmentPipeline, PreparesWritesTheControlFileWaitsAndReadsTheResult) {
    InstallProgram(kFinishingProgram);
    WriteFile(in_ / "extra.dat", "additional structures\n");
    // The trailing slash on the data path is deliberate: it has to be gone from the input path
    // that is checked at the end.
    const FragmentRoadResult r = Run((in_ / "table.dat").string() + "/", (in_ / "extra.dat").string());
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.prepared, 0);
    EXPECT_EQ(r.clustered, 0);
    EXPECT_FLOAT_EQ(r.cluster.cut_level, 0.42f);
    EXPECT_EQ(r.cluster.clusterCount, 3);
    EXPECT_EQ(main_.ZT_DataType, "NUMERIC");
    EXPECT_EQ(ReadFile(out_ / "new_data.dat"), "additional structures\n");
    EXPECT_TRUE(fs::exists(out_ / "generate_matrix.dat"));
    // Read from the program's copy, because the control file itself is deleted by the time the run
    // returns.
    const std::vector<std::string> control = Seen();
    ASSERT_EQ(control.size(), 12u);
    // The folder was passed without a slash, and the control file adds one.
    EXPECT_EQ(control[0], out_.string() + "/");
    EXPECT_EQ(control[1], "7");
    EXPECT_EQ(control[2], "0");
    EXPECT_EQ(control[3], "0");
    for (std::size_t k = 4; k < 10; ++k) EXPECT_EQ(control[k], "0") << k;
    EXPECT_EQ(control[10], "0.5");
    EXPECT_EQ(control[11], "0.5");
    // After the analysis the run's input is the data file.
    EXPECT_EQ(Program().RunInputPath, (in_ / "table.dat").string());
    EXPECT_TRUE(prompter_->messages().empty());
}

TEST_F(FragmentPipeline, TheMethodOutsideTheLinkagesBecomesSixAndMinusOneStays) {
    InstallProgram(kFinishingProgram);
    // Out of range on either side, 9 and -2 both become 6, while -1 and 3 are written as they are.
    // All four runs use one output folder, and each has to replace the copy left by the run
    // before.
    for (const auto& [setting, written] : {std::pair{9, "6"}, std::pair{-2, "6"}, std::pair{-1, "-1"}, std::pair{3, "3"}}) {
        Prefs().ClusterType = static_cast<std::int16_t>(setting);
        Prefs().ClusterVerbose = true;
        EXPECT_TRUE(Run((in_ / "table.dat").string()).ok()) << setting;
        const std::vector<std::string> control = Seen();
        ASSERT_EQ(control.size(), 12u);
        EXPECT_EQ(control[1], written) << setting;
        EXPECT_EQ(control[2], "1");
    }
}

TEST_F(FragmentPipeline, AProgramThatEndsWithTheControlFileLeftFailsWithinSeconds) {
    InstallProgram(kQuittingProgram);
    const auto start = std::chrono::steady_clock::now();
    const FragmentRoadResult r = Run((in_ / "table.dat").string());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));  // only a hang guard
    // The preparation succeeded, so the failure belongs to the cluster step alone, and ok() needs
    // both to be 0.
    EXPECT_EQ(r.prepared, 0);
    EXPECT_EQ(r.clustered, 1);
    EXPECT_FALSE(r.ok());
    EXPECT_NE(ReadFile(out_ / "errorlog.txt").find("Serious error occurred during cluster analysis. Aborting."),
              std::string::npos);
}

// InstallProgram is not called, so the program folder is empty and the start itself fails.
TEST_F(FragmentPipeline, AMissingProgramFailsAtOnce) {
    // A road that waited for the program it could not start would wait out two minutes of grace
    // time, far above the hang guard.
    SetClusterWaitTimes(0.05f, 120.0f);
    const auto start = std::chrono::steady_clock::now();
    const FragmentRoadResult r = Run((in_ / "table.dat").string());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    EXPECT_EQ(r.clustered, 1);
    EXPECT_FALSE(r.ok());
}

TEST_F(FragmentPipeline, AFailedPreparationIsToldOnceAndNothingIsClustered) {
    InstallProgram(kFinishingProgram);
    // A table of a names row and no row: the preparation says why it refused it.
    WriteFile(in_ / "one.dat", "Refcode\tx\n");
    const FragmentRoadResult r = Run((in_ / "one.dat").string());
    EXPECT_EQ(r.prepared, 1);
    EXPECT_FALSE(r.symmetryMappingFailed);
    // The cluster step counts as failed although it was not tried, so a caller that looks at this
    // value alone does not read results that are not there.
    EXPECT_EQ(r.clustered, 1);
    const std::string why = "Sorry, " + (in_ / "one.dat").string() +
                            " cannot be clustered: it holds no row, and this run needs at least 2 rows, one line for "
                            "each object (line 1 names the columns).";
    ASSERT_EQ(prompter_->messages().size(), 1u);
    EXPECT_EQ(prompter_->messages()[0], why);
    EXPECT_NE(ReadFile(out_ / "TROVlog.txt").find(why), std::string::npos);
    EXPECT_NE(ReadFile(out_ / "errorlog.txt").find(why), std::string::npos);
    // The program is installed and would have left its copy, so the absence of both files shows
    // that the road stopped before writing the control file.
    EXPECT_FALSE(fs::exists(out_ / "seen.dat"));
    EXPECT_FALSE(fs::exists(out_ / "clustering.dat"));
}

TEST_F(FragmentPipeline, AFailedSymmetryMappingIsFlagged) {
    FragmentFrontEnd front;
    // The mapping is replaced by one that does nothing and reports failure with 1, whatever it is
    // given.
    front.doSymMap = [](const std::string&, const std::string&, const std::string&, const std::string&,
                        const std::string&, const std::string&, std::int32_t, std::int32_t, const std::string&,
                        std::int32_t) { return 1; };
    const FragmentFrontEnd previous = SetFragmentFrontEnd(front);
    // Two hits: a search of fewer is refused before the mapping.
    WriteFile(in_ / "X.cor", "CARB1   **FRAG**        1\nCARB2   **FRAG**        1\n");
    WriteFile(in_ / "X.fgd", "search\n");
    const FragmentRoadResult r = Run((in_ / "X.cor").string());
    // The front end is shared by the process, so the former one is put back before the checks,
    // with no ASSERT in between that could leave the test early.
    SetFragmentFrontEnd(previous);
    // A failed mapping gives -1, where a refused table gives 1, and it sets the flag as well. The
    // user is still told just once.
    EXPECT_EQ(r.prepared, -1);
    EXPECT_TRUE(r.symmetryMappingFailed);
    EXPECT_EQ(prompter_->messages().size(), 1u);
}

TEST_F(FragmentPipeline, AdditionalStructuresAlreadyInPlaceAreLeftAlone) {
    InstallProgram(kFinishingProgram);
    WriteFile(out_ / "new_data.dat", "kept\n");
    // Source and target are the same file here. Copying it onto itself could empty it, so the
    // unchanged text shows that the copy was skipped.
    EXPECT_TRUE(Run((in_ / "table.dat").string(), (out_ / "new_data.dat").string()).ok());
    EXPECT_EQ(ReadFile(out_ / "new_data.dat"), "kept\n");
}

}  // namespace
}  // namespace trov::app::test
