// A run's own files are never its data, on trov_classify: a control file whose output folder is
// its data folder is refused before anything is written; a folder that holds an earlier run's files
// beside its patterns is read without them; and "--output" beside "--control" is the folder the
// run writes into, an earlier run's results in the control file's folder left as they were.
#include <set>

#include "app/tests/e2e/e2e.h"

using namespace trov::e2e;
namespace fs = std::filesystem;

// The files of the e2e suite are compiled together: these names stay in a namespace of their own.
namespace run_files {

const std::vector<std::string> kPatterns = {"BT86.raw", "Cu3Au-1.raw", "Cu3Au-2.raw", "format1.raw"};

class RunFiles : public E2eTest {
protected:
    void SetUp() override {
        E2eTest::SetUp();
        if (HasFatalFailure()) return;
        for (const std::string& name : kPatterns)
            if (!fs::exists(fs::path(TROV_REAL_DATA_DIR) / name)) GTEST_SKIP() << name << " is not in the real data folder";
    }
    // A folder of copies of the four real patterns.
    fs::path PatternFolder(const std::string& name) {
        const fs::path folder = Work() / name;
        fs::create_directories(folder);
        for (const std::string& file : kPatterns) fs::copy_file(fs::path(TROV_REAL_DATA_DIR) / file, folder / file);
        return folder;
    }
    // A control file of one powder set of the folder, writing into output.
    fs::path ControlFile(const std::string& name, const fs::path& data, const fs::path& output) {
        const fs::path file = Work() / (name + ".ctl");
        WriteFile(file, "1\r\n0\r\n0\r\n\"" + data.string() + "/\"\r\n\"" + output.string() + "\"\r\nEND\r\n");
        return file;
    }
    // The members of every group the job printed.
    static std::set<std::string> Members(const std::string& out) {
        std::set<std::string> members;
        for (const auto& group : JobGroups(out)) members.insert(group.begin(), group.end());
        return members;
    }
};

}  // namespace run_files

namespace {

using namespace run_files;

// A control file whose output line names its data folder (written as the folder, and with a
// separator after it) is refused before the run writes anything there, naming the folder and the
// set (before, the run wrote its files among the patterns, status 0).
TEST_P(RunFiles, AControlFileWhoseOutputFolderIsItsDataFolderIsRefused) {
    const fs::path data = PatternFolder("patterns");
    for (const std::string output : {data.string(), data.string() + "/"}) {
        SCOPED_TRACE(output);
        auto run = RunToEnd("trov_classify", {"--control", ControlFile("same", data, output).string()}, 120);
        const std::string said = run->Out() + run->Err();
        EXPECT_NE(run->Status(), 0) << said;
        EXPECT_TRUE(Holds(said, "Sorry, the run's output folder " + fs::canonical(data).string() +
                                    " is the folder of the data of data set 1 (Powder XRD)"))
            << said;
        std::set<std::string> files;
        for (const auto& entry : fs::directory_iterator(data)) files.insert(entry.path().filename().string());
        EXPECT_EQ(files, std::set<std::string>(kPatterns.begin(), kPatterns.end()));
    }
}

// A folder that holds an earlier run's files beside its patterns (the run's matrix, logs and
// tables, as a run whose output folder was its data folder left them): a later run of the folder
// leaves each out by its name and clusters the four patterns alone (before, "correlations.txt" was
// read as a pattern, left out here only for its few points).
TEST_P(RunFiles, AnEarlierRunsFilesInTheDataFolderAreNotReadAsPatterns) {
    const fs::path data = PatternFolder("patterns");
    const fs::path first = Work() / "first";
    auto earlier = RunToEnd("trov_classify", {"--output", first.string(), data.string()}, 120);
    ASSERT_EQ(earlier->Status(), 0) << earlier->Out() << earlier->Err();
    std::size_t copied = 0;
    for (const auto& entry : fs::directory_iterator(first))
        if (entry.is_regular_file()) {
            fs::copy_file(entry.path(), data / entry.path().filename());
            ++copied;
        }
    ASSERT_TRUE(fs::exists(data / "correlations.txt"));
    ASSERT_GT(copied, 3u);
    auto later = RunToEnd("trov_classify", {"--output", (Work() / "later").string(), data.string()}, 120);
    ASSERT_EQ(later->Status(), 0) << later->Out() << later->Err();
    // Left out by its name, never read (before, read and left out as too few points, which a
    // matrix of more samples has not).
    const std::string log = ReadFile(Work() / "later" / "TROVlog.txt");
    for (const char* file : {"correlations.txt", "correlations_offsets.txt", "TROVlog.txt"}) {
        const std::string leftOut = std::string("File ") + file +
                                    " was left out: it bears the name of a file a run writes, and is never read as data.";
        EXPECT_TRUE(Holds(log, leftOut + "\r\n")) << file << "\n" << log;
        EXPECT_FALSE(Holds(log, std::string("File ") + file + " has")) << file << "\n" << log;
    }
    EXPECT_EQ(Members(later->Out()), std::set<std::string>(kPatterns.begin(), kPatterns.end())) << later->Out();
    EXPECT_EQ(Members(later->Out()), Members(earlier->Out()));
}

// "--output" beside "--control" is the folder the run writes into, and the run log says so; the
// folder the control file names keeps an earlier run's results as they were (before, "--output" was
// passed over without a word and the run wrote over them).
TEST_P(RunFiles, TheOutputFolderGivenBesideAControlFileIsTheRunsOwn) {
    const fs::path data = PatternFolder("patterns");
    const fs::path named = Work() / "named", given = Work() / "given";
    const fs::path control = ControlFile("run", data, named);
    auto earlier = RunToEnd("trov_classify", {"--control", control.string()}, 120);
    ASSERT_EQ(earlier->Status(), 0) << earlier->Out() << earlier->Err();
    std::map<std::string, std::string> kept;
    for (const auto& entry : fs::directory_iterator(named))
        if (entry.is_regular_file()) kept[entry.path().filename().string()] = ReadFile(entry.path());
    ASSERT_TRUE(kept.count("membership.dat"));
    auto run = RunToEnd("trov_classify", {"--control", control.string(), "--output", given.string()}, 120);
    ASSERT_EQ(run->Status(), 0) << run->Out() << run->Err();
    EXPECT_TRUE(Holds(run->Out(), "Output folder: " + given.string())) << run->Out();
    const std::string log = ReadFile(given / "TROVlog.txt");
    EXPECT_TRUE(Holds(log, "The run writes into " + given.string() + ", the output folder given with it, not into " +
                               named.string() + " as the control file " + control.string() + " says."))
        << log;
    EXPECT_TRUE(fs::exists(given / "membership.dat"));
    EXPECT_EQ(Members(run->Out()), Members(earlier->Out()));
    std::map<std::string, std::string> after;
    for (const auto& entry : fs::directory_iterator(named))
        if (entry.is_regular_file()) after[entry.path().filename().string()] = ReadFile(entry.path());
    EXPECT_EQ(after, kept);
}

INSTANTIATE_TEST_SUITE_P(Build, RunFiles, ::testing::Values("build"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
