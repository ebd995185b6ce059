// The keys of the windows inside the main window, typed as a user types them: a database opened
// from the command line, its menus' keys, and those of the match window it opens.
#include <algorithm>

#include "app/core/data_archive.h"
#include "app/core/pattern.h"
#include "app/tests/e2e/e2e.h"

using namespace trov::e2e;
namespace fs = std::filesystem;

namespace window_keys {

// The Open dialog asked (and cancelled from the answers).
const std::string kOpenAsked = "(file: Open)";

bool Said(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::size_t Times(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

class WindowKeys : public OwnDisplayTest {
protected:
    // A pattern database of a few real instrument files.
    fs::path MakeDatabase() {
        const fs::path file = Work() / "patterns.par";
        trov::app::DataArchive database;
        EXPECT_EQ(database.NewFile(file.string()), 0);
        int added = 0;
        for (const char* name : {"BT86.raw", "Cu3Au-1.raw", "Cu3Au-2.raw"}) {
            trov::app::Pattern pattern;
            if (pattern.LoadFromFile((fs::path(TROV_REAL_DATA_DIR) / name).string(), "") != 0) continue;
            EXPECT_EQ(database.AddPattern(pattern, fs::path(name).stem().string()), 0) << name;
            ++added;
        }
        EXPECT_EQ(added, 3);
        database.Flush();
        database.CloseArchive();
        return file;
    }
    // Types keys at the main window and waits until the error output holds the text `count` times.
    bool TypeUntil(Process& trov, const std::string& keys, const std::string& text, std::size_t count) {
        if (!display_->Keys(trov.pid(), "dTROV", keys)) return false;
        for (const auto until = HangGuardUntil(5); Times(trov.Err(), text) < count && std::chrono::steady_clock::now() < until;)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return Times(trov.Err(), text) == count;
    }
    bool WaitUntilHidden(Process& trov, const std::string& window) {
        for (const auto until = HangGuardUntil(10); trov.Shown(window) && std::chrono::steady_clock::now() < until;) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return !trov.Shown(window);
    }
};

}  // namespace window_keys

using namespace window_keys;

// `trov FILE.par`: the database window's keys act wherever its focus is (Ctrl+O asks for a file
// once, Ctrl+M opens the chosen pattern in a match window); the match window's then act on it
// alone (Ctrl+O once, F1 matches, Ctrl+W closes the match window and leaves the database's).
TEST_P(WindowKeys, TheKeysOfTheDatabaseAndMatchWindowsActInTheActiveWindowOnce) {
    if (!HaveRealData()) GTEST_SKIP() << "the real data folder is absent";
    const fs::path database = MakeDatabase();
    ASSERT_FALSE(HasFailure());
    // The Open dialog three times, and No to saving the match window's results as it closes.
    const fs::path answers = Root() / "answers.txt";
    WriteFile(answers, "file <cancel>\nfile <cancel>\nmessage No\nfile <cancel>\n");
    auto trov = Start("trov", {database.string()}, "home", {}, Screen({{"TROV_PROMPTER", answers.string()}}));
    ASSERT_TRUE(trov->WaitForWindow("DBInfo", 30)) << trov->Err() << trov->WindowLog();
    std::this_thread::sleep_for(std::chrono::seconds(1));

    ASSERT_TRUE(TypeUntil(*trov, "ctrl+o", kOpenAsked, 1)) << "Ctrl+O of the database window\n" << trov->Err();
    // A pattern chosen in the list, then "Open in Match Window".
    ASSERT_TRUE(display_->Keys(trov->pid(), "dTROV", "Down ctrl+m")) << trov->Err();
    ASSERT_TRUE(trov->WaitForWindow("frmMatch", 20)) << "Ctrl+M of the database window\n" << trov->Err() << trov->WindowLog();
    std::this_thread::sleep_for(std::chrono::seconds(1));

    ASSERT_TRUE(TypeUntil(*trov, "ctrl+o", kOpenAsked, 2)) << "Ctrl+O of the match window\n" << trov->Err();
    // "Pattern Matching" matches the pattern against the database: the results list fills, and
    // closing asks whether to save them.
    ASSERT_TRUE(display_->Keys(trov->pid(), "dTROV", "F1")) << trov->Err();
    // The window closes once the matching has filled its list, however long that takes.
    for (const auto until = HangGuardUntil(30);
         trov->Look() && trov->Held("frmMatch")["grdResults"] < 3 && std::chrono::steady_clock::now() < until;)
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_TRUE(display_->Keys(trov->pid(), "dTROV", "ctrl+w")) << trov->Err();
    ASSERT_TRUE(WaitUntilHidden(*trov, "frmMatch")) << "Ctrl+W of the match window\n" << trov->Err() << trov->WindowLog();
    EXPECT_EQ(Times(trov->Err(), "(message: dTROV: Would you like to save your numerical results?)"), 1u) << trov->Err();
    EXPECT_EQ(Times(trov->Err(), "Ambiguous shortcut"), 0u) << trov->Err();
    const auto held = trov->Held("frmMatch");
    ASSERT_TRUE(held.count("grdResults")) << trov->WindowLog();
    EXPECT_GE(held.at("grdResults"), 3) << "F1 of the match window matched nothing\n" << trov->WindowLog();
    // The database window stays, and takes its keys again.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_TRUE(trov->Shown("DBInfo")) << trov->WindowLog();
    EXPECT_TRUE(TypeUntil(*trov, "ctrl+o", kOpenAsked, 3)) << trov->Err();
    EXPECT_FALSE(Said(trov->Err(), "Error: ")) << trov->Err();  // each question had its answer
    Picture("database", display_.get());
    EXPECT_TRUE(trov->End());
}

INSTANTIATE_TEST_SUITE_P(Build, WindowKeys, ::testing::Values("build"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });
