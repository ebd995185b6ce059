// What the started program's own windows tell a user: nothing of a screen it has not got, and
// what the About window's "System Info..." looked for when there is no tool.
#include "app/tests/e2e/e2e.h"

using namespace trov::e2e;
namespace fs = std::filesystem;

namespace window_messages {

bool Says(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class NoScreen : public E2eTest {};
class AboutWindow : public OwnDisplayTest {};

}  // namespace window_messages

using namespace window_messages;

// A run without a screen (the offscreen platform's made-up 800 by 600 one) is not warned of its
// size, from the main window as from a table run; a real screen of that size would be.
TEST_P(NoScreen, AnOffscreenRunIsNotWarnedOfTheScreenSize) {
    auto trov = Start("trov", {});
    ASSERT_TRUE(trov->WaitForWindow("MDIMain", 30)) << trov->Err() << trov->WindowLog();
    EXPECT_TRUE(trov->End());
    EXPECT_FALSE(Says(trov->Err() + trov->Out(), "minimum recommended size")) << trov->Err();
}

// Help > About, then "System Info..." where no system information tool is named: the message
// starts as it always did, then names the registry file and the entries it looked for.
TEST_P(AboutWindow, SystemInfoWithoutAToolSaysWhereItLooked) {
    const fs::path answers = Root() / "answers.txt";
    WriteFile(answers, "message OK\n");
    auto trov = Start("trov", {}, "home", {}, Screen({{"TROV_PROMPTER", answers.string()}}));
    ASSERT_TRUE(trov->WaitForWindow("MDIMain", 30)) << trov->Err() << trov->WindowLog();
    trov->WaitForWindow("dbWelcome", 10);  // up before the keys, so that it does not take them
    for (int tries = 0; tries < 3 && !trov->Shown("frmAbout"); ++tries) {
        ASSERT_TRUE(display_->Keys(trov->pid(), "dTROV", "alt+h a")) << trov->Err();
        trov->WaitForWindow("frmAbout", 10);
    }
    ASSERT_TRUE(trov->Shown("frmAbout")) << trov->Err() << trov->WindowLog();
    const std::string asked = "Answered question 1 (message: dTROV: System Information Is Unavailable At This Time\r\n";
    for (int tries = 0; tries < 3 && !Says(trov->Err(), asked); ++tries) {
        ASSERT_TRUE(display_->Keys(trov->pid(), "About dTROV", "alt+s")) << trov->Err();
        for (const auto until = HangGuardUntil(5); !Says(trov->Err(), asked) && std::chrono::steady_clock::now() < until;) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const std::string err = trov->Err();
    ASSERT_TRUE(Says(err, asked)) << err;
    const std::string told = err.substr(err.find(asked));
    EXPECT_TRUE(Says(told, "No system information tool is named in " + (Home() / "registry.ini").string() + "."))
        << told;
    EXPECT_TRUE(Says(told, "\"PATH\" under [HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shared Tools\\MSINFO]")) << told;
    EXPECT_TRUE(Says(told, "\"MSINFO\" under [HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shared Tools Location]")) << told;
    EXPECT_FALSE(Says(err, "Error: ")) << err;  // the one answer was taken
    EXPECT_TRUE(trov->End());
}

INSTANTIATE_TEST_SUITE_P(Build, NoScreen, ::testing::Values("build"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });
INSTANTIATE_TEST_SUITE_P(Build, AboutWindow, ::testing::Values("build"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });
