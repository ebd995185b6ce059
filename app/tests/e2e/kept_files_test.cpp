// Roads that must end where the user expects: a mistyped name said as such, results opened as
// the user opened them, nothing the user saves lost with the program's own folders.
#include <algorithm>
#include <functional>

#include "app/tests/e2e/e2e.h"

using namespace trov::e2e;
namespace fs = std::filesystem;

namespace kept_files {

// Waits until the condition holds; whether it did in time.
bool HoldsWithin(const std::function<bool()>& done, double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return done();
}

// A few of the real instrument files, enough for a run and quick to match.
fs::path FewRealFiles(const fs::path& folder, int count) {
    fs::create_directories(folder);
    int taken = 0;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(TROV_REAL_DATA_DIR)) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        const std::string ext = file.extension().string();
        if (ext != ".raw" && ext != ".xrdml") continue;
        fs::copy_file(file, folder / file.filename());
        if (++taken == count) break;
    }
    return folder;
}

// The lines of a program's standard error that say where a save dialog started.
std::vector<std::string> SaveDialogsSaid(const std::string& err) {
    std::vector<std::string> said;
    for (const std::string& line : Lines(err))
        if (line.rfind("The save dialog \"", 0) == 0) said.push_back(line);
    return said;
}

// The archives of a folder.
std::vector<fs::path> ArchivesIn(const fs::path& folder) {
    std::vector<fs::path> archives;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.path().extension() == ".ptrovarchive") archives.push_back(entry.path());
    return archives;
}

}  // namespace kept_files

namespace {

using namespace kept_files;

class MistypedTable : public E2eTest {};

// "trov 5 NAME" with a name that is no file says that the file does not exist, and makes no
// output folder beside it. (Before, it said that the data and cqs files could not be parsed, and
// left an empty "dTROV_output".)
TEST_P(MistypedTable, IsSaidNotToExistAndLeavesNoOutputFolder) {
    for (const std::string& given : {std::string("MISTYPED.dat"), (Work() / "nowhere" / "MISTYPED.dat").string()}) {
        SCOPED_TRACE(given);
        auto trov = Start("trov", {"5", given});
        const fs::path named = fs::path(given).is_absolute() ? fs::path(given) : Work() / given;
        const std::string said = "Sorry, the file " + named.string() + " does not exist";
        EXPECT_TRUE(HoldsWithin([&] {
            return Holds(trov->Err(), said) || Holds(trov->Err(), "parse the data") ||
                   Holds(trov->WindowLog(), "hidden trov::app::AutoDB") || trov->Ended();
        }, 60)) << trov->Err();
        EXPECT_TRUE(trov->End());
        const std::string err = trov->Err();
        EXPECT_TRUE(Holds(err, said)) << err;
        EXPECT_FALSE(Holds(err, "parse the data and cqs files")) << err;
        EXPECT_FALSE(fs::exists(Work() / "dTROV_output"));
        EXPECT_FALSE(fs::exists(Work() / "nowhere"));
    }
}

// A run archive that the main job wrote with the setting that keeps one, opened in "trov" on an
// X server of the test's own, its questions answered from a file.
class ArchiveWindow : public OwnDisplayTest {
protected:
    void SetUp() override {
        OwnDisplayTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        if (!HaveRealData()) GTEST_SKIP() << "the real data folder is absent";
        archives_ = Work() / "archives";
        WriteFile(Home("maker") / "trov.ini", "[Advanced]\nZTcreateThumbnails=0\n[Multi]\nMTsaveArchive=1\n"
                                              "MTarchiveResultsPath=" + archives_.string() + "/\n");
        auto run = RunToEnd("trov_classify", {"--output", (Work() / "made").string(),
                                              FewRealFiles(Work() / "data", 6).string()}, 120, "maker");
        ASSERT_EQ(run->Status(), 0) << run->Out() << run->Err();
        const auto made = ArchivesIn(archives_);
        ASSERT_EQ(made.size(), 1u) << run->Out();
        archive_ = made.front();
    }
    // Opens the archive with the answers given.
    std::unique_ptr<Process> Open(const std::string& answers, const std::string& instance = "home") {
        const fs::path file = Root() / (instance + ".answers.txt");
        WriteFile(file, answers);
        auto trov = Start("trov", {archive_.string()}, instance, {}, Screen({{"TROV_PROMPTER", file.string()}}));
        EXPECT_TRUE(trov->WaitForWindow("multiDisplay2", 90)) << trov->Err() << trov->WindowLog();
        std::this_thread::sleep_for(std::chrono::seconds(1));
        return trov;
    }
    // Picks the first leaves of the dendrogram with the mouse (Ctrl held after the first).
    void PickLeaves(Process& trov, std::size_t count) {
        ClickTab(trov, "multiDisplay2", "TabStrip1", "Dendrograms");
        ASSERT_TRUE(trov.Look()) << trov.Err();
        std::vector<std::string> leaves = trov.HeldText("multiDisplay2", "frmDendro.items");
        ASSERT_GE(leaves.size(), count) << trov.WindowLog();
        for (std::size_t i = 0; i < count; ++i) {
            const auto at = trov.EntryAt("multiDisplay2", "frmDendro.items", leaves[i]);
            ASSERT_TRUE(at) << "no leaf " << leaves[i] << "\n" << trov.WindowLog();
            ASSERT_TRUE(display_->Click(at->first, at->second, i > 0));
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
    }
    // A menu of the main window's bar, its item that opens a further menu, and that one's item.
    void ChooseSubMenu(Process& trov, const std::string& title, const std::string& item, const std::string& sub) {
        ChooseMenu(trov, "MDIMain", title, item);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(trov.Look()) << trov.Err();
        const auto at = trov.SeenPoint("item", "QMenu", sub);
        ASSERT_TRUE(at) << "no item " << sub << " under " << item << "\n" << trov.WindowLog();
        ASSERT_TRUE(display_->Click(at->first, at->second));
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
    }
    // A menu command given again until its sign shows: a new window draws its views a while after
    // it shows, its menus disabled meanwhile (long on a loaded machine).
    void ChooseUntil(Process& trov, const std::string& title, const std::string& item,
                     const std::function<bool()>& done) {
        ASSERT_TRUE(HoldsWithin([&] {
            if (done() || trov.Ended()) return true;
            ChooseMenu(trov, "MDIMain", title, item);
            return HoldsWithin(done, 10);
        }, 120)) << trov.Err() << trov.WindowLog();
    }
    fs::path archives_, archive_;
};

// Re-Run on three patterns picked says at once that four are needed: no question, no saving of
// the archive's results. (Before, it asked "Are you sure?" and had the archive saved first.)
TEST_P(ArchiveWindow, AReRunOfThreePatternsIsRefusedBeforeAnythingIsAsked) {
    auto trov = Open("");
    ASSERT_NO_FATAL_FAILURE(PickLeaves(*trov, 3));
    const std::string refusal = "Sorry, at least 4 patterns must be selected to re-run the analysis.";
    ASSERT_NO_FATAL_FAILURE(
        ChooseSubMenu(*trov, "Tools", "Re-Run Analysis...", "Using Only Currently Selected Patterns..."));
    EXPECT_TRUE(HoldsWithin([&] { return Holds(trov->Err(), refusal) || trov->Ended(); }, 30)) << trov->Err();
    const std::string err = trov->Err();
    EXPECT_TRUE(Holds(err, refusal)) << err;
    EXPECT_FALSE(Holds(err, "Are you sure?")) << err;
    EXPECT_TRUE(SaveDialogsSaid(err).empty()) << err;
    EXPECT_TRUE(trov->Shown("multiDisplay2"));
    EXPECT_TRUE(trov->End());
}

auto TreeName = [](const ::testing::TestParamInfo<std::string>& info) { return info.param; };
INSTANTIATE_TEST_SUITE_P(Build, MistypedTable, ::testing::Values("build"), TreeName);
INSTANTIATE_TEST_SUITE_P(Build, ArchiveWindow, ::testing::Values("build"), TreeName);

}  // namespace