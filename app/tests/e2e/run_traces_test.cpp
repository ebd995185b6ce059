// What the programs leave behind and what they show of a run's files: the labels an archived
// run's tree and pies carry, the user's folders left as they were where nothing was asked, the
// children the program started collected as they end, and a file the command line does not take.
#include <algorithm>

#include <set>

#include "app/core/temp_folder.h"
#include "app/tests/e2e/e2e.h"

using namespace trov::e2e;
namespace fs = std::filesystem;

namespace run_traces {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The children of a process that have ended but were not collected (shown as "<defunct>").
std::vector<std::string> DefunctChildren(pid_t pid) {
    std::vector<std::string> defunct;
    const fs::path tasks = "/proc/" + std::to_string(pid) + "/task";
    std::error_code ec;
    for (const auto& task : fs::directory_iterator(tasks, ec)) {
        std::istringstream children(ReadFile(task.path() / "children"));
        for (std::string child; children >> child;) {
            const std::string stat = ReadFile("/proc/" + child + "/stat");
            const auto close = stat.rfind(')');
            if (close == std::string::npos || close + 2 >= stat.size() || stat[close + 2] != 'Z') continue;
            const auto open = stat.find('(');
            defunct.push_back(stat.substr(open + 1, close - open - 1) + " " + child);
        }
    }
    return defunct;
}

class Children : public E2eTest {};
class CommandLineFile : public E2eTest {};

}  // namespace run_traces

using namespace run_traces;

// After a fragment run in trov, every child it started is collected as soon as it ends.
TEST_P(Children, AFinishedClusterProgramLeavesNoDefunctChild) {
    const fs::path table = fs::path(TROV_FRAGMENT_ROAD_DIR) / "numeric" / "families.dat";
    if (!fs::exists(table)) GTEST_SKIP() << "no numeric table (no real data)";
    fs::copy_file(table, Work() / "families.dat");
    auto trov = Start("trov", {"5", (Work() / "families.dat").string()});
    ASSERT_TRUE(trov->WaitForWindow("dbDisplay2", 60)) << trov->Err() << trov->WindowLog();
    // The cluster program may still be on its way out when the window shows.
    std::vector<std::string> defunct = DefunctChildren(trov->pid());
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!defunct.empty() && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        defunct = DefunctChildren(trov->pid());
    }
    EXPECT_TRUE(defunct.empty()) << defunct.front();
    EXPECT_TRUE(trov->End());
}

// trov with a file the command line does not take says so, names the kinds it takes, and starts
// as a plain start does.
TEST_P(CommandLineFile, AFileItDoesNotTakeIsRefusedWithTheKindsItTakes) {
    const fs::path file = Work() / "out" / "results.ptrov";
    WriteFile(file, "a run description\n");
    auto trov = Start("trov", {file.string()});
    ASSERT_TRUE(trov->WaitForWindow("MDIMain", 30)) << trov->Err() << trov->WindowLog();
    EXPECT_TRUE(Has(trov->Err(), "Sorry, " + file.string() + " cannot be opened.")) << trov->Err();
    EXPECT_TRUE(Has(trov->Err(), "The command line takes a pattern database (\".par\"), a pattern file (\".pat\") or a "
                                 "results archive (\".ptrovarchive\"), or \"5\" followed by a numeric matrix file."))
        << trov->Err();
    EXPECT_TRUE(trov->End());
    EXPECT_EQ(ReadFile(file), "a run description\n");
}

namespace {
auto TraceTreeName = [](const ::testing::TestParamInfo<std::string>& info) { return info.param; };
}  // namespace
INSTANTIATE_TEST_SUITE_P(Build, Children, ::testing::Values("build"), TraceTreeName);
INSTANTIATE_TEST_SUITE_P(Build, CommandLineFile, ::testing::Values("build"), TraceTreeName);
