// A pattern file named on the command line ("trov FILE.pat") opens in the pattern editor over the
// main window; asked to end as a session does, the program closes both and ends.
#include "app/core/pattern.h"
#include "app/tests/e2e/e2e.h"

using namespace trov::e2e;
namespace fs = std::filesystem;

namespace {

// The pattern of a real instrument file, kept as a pattern file with a blank in its name.
fs::path RealPatternFile(const fs::path& folder) {
    trov::app::Pattern pattern;
    EXPECT_EQ(pattern.LoadFromFile((fs::path(TROV_REAL_DATA_DIR) / "Cu3Au-1.raw").string(), ""), 0);
    const fs::path file = folder / "Cu3Au film.pat";
    EXPECT_EQ(pattern.SaveToPATFile(file.string()), 0);
    return file;
}

class PatternFileRoad : public E2eTest {};
class PatternFileOnScreen : public OwnDisplayTest {
protected:
    // Clicks a named button of the pattern editor where a look of the window log says it is.
    void Click(Process& trov, const std::string& button) {
        ASSERT_TRUE(trov.Look()) << trov.Err();
        for (const auto& words : trov.Saw("button", "PatternEditor"))
            if (words.size() >= 3 && words[0] == button) {
                ASSERT_TRUE(display_->Click(std::stoi(words[1]), std::stoi(words[2])));
                std::this_thread::sleep_for(std::chrono::milliseconds(800));
                return;
            }
        FAIL() << "no button " << button << "\n" << trov.WindowLog();
    }
};

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// How often the window log says the window (its object name) was shown.
std::size_t TimesShown(const std::string& log, const std::string& window) {
    std::size_t n = 0;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string what, cls, name;
        words >> what >> cls >> name;
        if (what == "shown" && name == window) ++n;
    }
    return n;
}

}  // namespace

TEST_P(PatternFileRoad, AskedToEndTheEditorAndTheMainWindowCloseAndTheProgramEnds) {
    if (!HaveRealData()) GTEST_SKIP() << "no real instrument files";
    const fs::path file = RealPatternFile(Work());
    auto trov = Start("trov", {file.string()});
    ASSERT_TRUE(trov->WaitForWindow("PatternEditor", 30)) << trov->Err() << trov->WindowLog();
    EXPECT_TRUE(trov->Shown("MDIMain")) << trov->WindowLog();
    EXPECT_TRUE(trov->Look());  // the editor is up and answering
    const std::string before = ReadFile(file);
    ASSERT_TRUE(trov->End(20)) << "still running 20 s after it was asked to end\n" << trov->WindowLog();
    EXPECT_EQ(trov->Status(), 0) << trov->Err();
    const std::string log = trov->WindowLog();
    EXPECT_FALSE(trov->Shown("PatternEditor")) << log;
    EXPECT_FALSE(trov->Shown("MDIMain")) << log;
    // Each came up once: the file was not opened again as the program went.
    EXPECT_EQ(TimesShown(log, "PatternEditor"), 1u) << log;
    EXPECT_EQ(TimesShown(log, "MDIMain"), 1u) << log;
    // Opened read-only and unchanged: nothing was asked, nothing written.
    EXPECT_EQ(Count(trov->Err(), "Do you want to save your changes"), 0u) << trov->Err();
    EXPECT_EQ(ReadFile(file), before);
}

// The user re-processed the pattern opened read-only (smoothing off, Apply): asked to end, the
// editor says that the changes cannot be saved to the file; the answer Cancel would keep it open,
// yet the program ends with it.
TEST_P(PatternFileOnScreen, AskedToEndAfterAChangeTheQuestionIsAskedAndTheProgramEndsWhateverTheAnswer) {
    if (!HaveRealData()) GTEST_SKIP() << "no real instrument files";
    const fs::path file = RealPatternFile(Work());
    const fs::path answers = Root() / "answers.txt";
    WriteFile(answers, "message Cancel\n");
    auto trov = Start("trov", {file.string()}, "home", {}, Screen({{"TROV_PROMPTER", answers.string()}}));
    ASSERT_TRUE(trov->WaitForWindow("PatternEditor", 30)) << trov->Err() << trov->WindowLog();
    Click(*trov, "cbxSmooth");
    Click(*trov, "cmdProcess");
    const std::string before = ReadFile(file);
    ASSERT_TRUE(trov->End(20)) << "still running 20 s after it was asked to end\n" << trov->Err();
    EXPECT_EQ(trov->Status(), 0) << trov->Err();
    EXPECT_EQ(Count(trov->Err(), "Sorry, " + file.string() + " was opened read-only. Your changes cannot be saved."), 1u)
        << trov->Err();
    EXPECT_FALSE(trov->Shown("PatternEditor")) << trov->WindowLog();
    EXPECT_EQ(TimesShown(trov->WindowLog(), "PatternEditor"), 1u) << trov->WindowLog();
    EXPECT_EQ(ReadFile(file), before);
}

// The user re-processed the pattern opened read-only and clicks Close: the editor says once, before
// it closes, that the file was opened read-only and the changes cannot be saved, where it asked
// whether to save them and, after Yes, said they could not be. OK closes it without them; Cancel
// keeps it open (to export the pattern elsewhere). The file stays as it was.
TEST_P(PatternFileOnScreen, ClosingAChangedReadOnlyPatternSaysOnceThatItCannotBeSaved) {
    if (!HaveRealData()) GTEST_SKIP() << "no real instrument files";
    for (const std::string answer : {"OK", "Cancel"}) {
        SCOPED_TRACE(answer);
        const fs::path file = RealPatternFile(Work());
        const fs::path answers = Root() / (answer + ".answers.txt");
        WriteFile(answers, "message " + answer + "\n");
        auto trov = Start("trov", {file.string()}, answer, {}, Screen({{"TROV_PROMPTER", answers.string()}}));
        ASSERT_TRUE(trov->WaitForWindow("PatternEditor", 30)) << trov->Err() << trov->WindowLog();
        const std::string before = ReadFile(file);
        Click(*trov, "cbxSmooth");
        Click(*trov, "cmdProcess");
        Click(*trov, "cmdClose");
        const std::string told = "Sorry, " + file.string() + " was opened read-only. Your changes cannot be saved.";
        // Until the editor has said it and, after OK, gone.
        for (const auto until = HangGuardUntil(30);
             (!Holds(trov->Err(), told) || (answer == "OK" && trov->Shown("PatternEditor"))) && !trov->Ended() &&
             std::chrono::steady_clock::now() < until;)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const std::string err = trov->Err();
        EXPECT_EQ(Count(err, told), 1u) << err;
        EXPECT_EQ(Count(err, "Do you want to save your changes"), 0u) << err;
        EXPECT_FALSE(Holds(err, "Error: ")) << err;  // the answer fitted the question
        EXPECT_EQ(trov->Shown("PatternEditor"), answer == "Cancel") << trov->WindowLog();
        ASSERT_TRUE(trov->End(20)) << trov->Err();
        EXPECT_EQ(ReadFile(file), before);
    }
}

INSTANTIATE_TEST_SUITE_P(Build, PatternFileOnScreen, ::testing::Values("build"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });
INSTANTIATE_TEST_SUITE_P(Trees, PatternFileRoad, ::testing::ValuesIn(E2eTrees()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });
