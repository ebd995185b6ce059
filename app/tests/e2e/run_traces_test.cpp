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

class CommandLineFile : public E2eTest {};

}  // namespace run_traces

using namespace run_traces;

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
INSTANTIATE_TEST_SUITE_P(Build, CommandLineFile, ::testing::Values("build"), TraceTreeName);
