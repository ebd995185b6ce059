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

auto TreeName = [](const ::testing::TestParamInfo<std::string>& info) { return info.param; };
INSTANTIATE_TEST_SUITE_P(Build, MistypedTable, ::testing::Values("build"), TreeName);

}  // namespace
