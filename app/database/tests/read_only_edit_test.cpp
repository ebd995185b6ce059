// A user who changes a pattern that was opened read-only is asked whether to keep the changes
// and, answering Yes, told that they cannot be saved; the file stays as it was. Driven as the
// user does it: the name typed into the editor, the editor's Close button, the question answered.
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "app/database/tests/db_window_test_support.h"
#include "app/shell/command_line.h"

using namespace trov;
using namespace trov::app;
using namespace trov::app::test;

namespace {

constexpr const char* kSaveQuestion = "Do you want to save your changes to this pattern?";

// Where the read-only pattern comes from.
enum class Road { ReadOnlyDatabase, OpenWithReadOnlyTicked, CommandLinePatternFile };

struct Case {
    Road road;
    MsgAnswer answer;  // to the save question
    const char* name;
};

class ReadOnlyEdit : public DatabaseWindowTest {
protected:
    std::string PatFile(const std::string& name) {
        Pattern p;
        FillPattern(p, 10, 40, 200, {{25, 300, 0.4}});
        p.ChemicalName("quartz");
        const std::string path = PathOf(name);
        EXPECT_EQ(p.SaveToPATFile(path), 0);
        return path;
    }

    // Opens the pattern by the road; the editor is answered by the queued answers. The file that
    // must stay unchanged and the message that tells the user.
    std::pair<std::string, std::string> OpenByRoad(Road road) {
        switch (road) {
        case Road::ReadOnlyDatabase: {
            const std::string file = MakeDatabase("ro.par", {{"quartz", "q.raw"}});
            DBInfo* w = Open(file, false);
            opened_ = [w] { w->cmdEdit->click(); };
            return {file, "Sorry, your changes could not be saved because the database is opened read only."};
        }
        case Road::OpenWithReadOnlyTicked: {
            const std::string pat = PatFile("ticked.pat");
            prompter_->QueueFile(Chosen(pat, true));
            opened_ = [] { MDIMain::Instance().itmOpen_Click(); };
            return {pat, "Sorry, " + pat + " was opened read-only. Your changes cannot be saved."};
        }
        case Road::CommandLinePatternFile: {
            const std::string pat = PatFile("command line.pat");
            opened_ = [pat] { DispatchCommandLine(SplitCommandLine("\"" + pat + "\""), MDIMain::Instance()); };
            return {pat, "Sorry, " + pat + " was opened read-only. Your changes cannot be saved."};
        }
        }
        return {};
    }

    std::function<void()> opened_;
};

class ReadOnlyEditTest : public ReadOnlyEdit, public ::testing::WithParamInterface<Case> {};
class ReadOnlyRoadTest : public ReadOnlyEdit, public ::testing::WithParamInterface<Road> {};

TEST_P(ReadOnlyEditTest, ChangesAreAskedAboutAndTheUserIsToldTheyCannotBeSaved) {
    const Case c = GetParam();
    const auto [file, told] = OpenByRoad(c.road);
    const std::string before = ReadFile(file);
    ModalAnswers answers;
    bool readOnly = false;
    answers.Then("PatternEditor", [&](QDialog& d) {
        auto& editor = static_cast<PatternEditor&>(d);
        readOnly = editor.mReadOnly;
        editor.txtChemicalName->selectAll();
        QTest::keyClicks(editor.txtChemicalName, "alpha quartz");
        prompter_->QueueMessage(c.answer);
        editor.cmdClose->click();
    });
    opened_();
    ASSERT_TRUE(answers.done());
    EXPECT_TRUE(readOnly);
    std::vector<std::string> expected{kSaveQuestion};
    if (c.answer == MsgAnswer::Yes) expected.push_back(told);
    EXPECT_EQ(prompter_->messages(), expected);
    EXPECT_EQ(ReadFile(file), before);
}

TEST_P(ReadOnlyRoadTest, CancelKeepsTheEditorOpenWithTheChanges) {
    OpenByRoad(GetParam());
    ModalAnswers answers;
    bool stayed = false;
    answers.Then("PatternEditor", [&](QDialog& d) {
        auto& editor = static_cast<PatternEditor&>(d);
        QTest::keyClicks(editor.txtChemicalName, " sample");
        prompter_->QueueMessage(MsgAnswer::Cancel);
        editor.cmdClose->click();
        stayed = editor.isVisible() && editor.txtChemicalName->text() == "quartz sample";
        prompter_->QueueMessage(MsgAnswer::No);
        editor.cmdClose->click();
    });
    opened_();
    ASSERT_TRUE(answers.done());
    EXPECT_TRUE(stayed);
    EXPECT_EQ(prompter_->messages(), (std::vector<std::string>{kSaveQuestion, kSaveQuestion}));
}

INSTANTIATE_TEST_SUITE_P(
    Roads, ReadOnlyEditTest,
    ::testing::Values(Case{Road::ReadOnlyDatabase, MsgAnswer::Yes, "DatabaseYes"},
                      Case{Road::ReadOnlyDatabase, MsgAnswer::No, "DatabaseNo"},
                      Case{Road::OpenWithReadOnlyTicked, MsgAnswer::Yes, "OpenTickedYes"},
                      Case{Road::OpenWithReadOnlyTicked, MsgAnswer::No, "OpenTickedNo"},
                      Case{Road::CommandLinePatternFile, MsgAnswer::Yes, "CommandLineYes"},
                      Case{Road::CommandLinePatternFile, MsgAnswer::No, "CommandLineNo"}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST_P(ReadOnlyRoadTest, OnlyLookingAsksNothing) {
    const std::string file = OpenByRoad(GetParam()).first;
    const std::string before = ReadFile(file);
    ModalAnswers answers;
    answers.Then("PatternEditor", [](QDialog& d) { static_cast<PatternEditor&>(d).cmdClose->click(); });
    opened_();
    ASSERT_TRUE(answers.done());
    EXPECT_TRUE(prompter_->messages().empty()) << ::testing::PrintToString(prompter_->messages());
    EXPECT_EQ(ReadFile(file), before);
}

std::string RoadName(const ::testing::TestParamInfo<Road>& info) {
    switch (info.param) {
    case Road::ReadOnlyDatabase: return "Database";
    case Road::OpenWithReadOnlyTicked: return "OpenTicked";
    case Road::CommandLinePatternFile: return "CommandLine";
    }
    return "?";
}

INSTANTIATE_TEST_SUITE_P(Roads, ReadOnlyRoadTest,
                         ::testing::Values(Road::ReadOnlyDatabase, Road::OpenWithReadOnlyTicked,
                                           Road::CommandLinePatternFile),
                         RoadName);

}  // namespace
