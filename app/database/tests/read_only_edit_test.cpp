// A user who changes a pattern that was opened read-only and closes it is told once, before it
// closes, that the source was opened read-only and the changes cannot be saved: OK closes it
// without them, Cancel keeps it open (so that Export... can keep them elsewhere). Nobody is asked
// to save what cannot be saved; the file stays as it was. Driven as the user does it: the name
// typed into the editor, the editor's Close button, the message answered.
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "app/database/tests/db_window_test_support.h"
#include "app/shell/command_line.h"

using namespace trov;
using namespace trov::app;
using namespace trov::app::test;

namespace {

// What the editor says of a changed read-only pattern from that source.
std::string Told(const std::string& source) {
    return "Sorry, " + source + " was opened read-only. Your changes cannot be saved.\r\n"
           "OK closes the pattern without them; Cancel keeps it open, so that Export... can save it to another file.";
}

// Where the read-only pattern comes from.
enum class Road { ReadOnlyDatabase, OpenWithReadOnlyTicked, CommandLinePatternFile };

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
    // must stay unchanged, and the part of the editor's source that names it.
    std::pair<std::string, std::string> OpenByRoad(Road road) {
        switch (road) {
        case Road::ReadOnlyDatabase: {
            const std::string file = MakeDatabase("ro.par", {{"quartz", "q.raw"}});
            DBInfo* w = Open(file, false);
            opened_ = [w] { w->cmdEdit->click(); };
            return {file, file};
        }
        case Road::OpenWithReadOnlyTicked: {
            const std::string pat = PatFile("ticked.pat");
            prompter_->QueueFile(Chosen(pat, true));
            opened_ = [] { MDIMain::Instance().itmOpen_Click(); };
            return {pat, pat};
        }
        case Road::CommandLinePatternFile: {
            const std::string pat = PatFile("command line.pat");
            opened_ = [pat] { DispatchCommandLine(SplitCommandLine("\"" + pat + "\""), MDIMain::Instance()); };
            return {pat, pat};
        }
        }
        return {};
    }

    std::function<void()> opened_;
};

class ReadOnlyRoadTest : public ReadOnlyEdit, public ::testing::WithParamInterface<Road> {};

TEST_P(ReadOnlyRoadTest, ChangesAreSaidOnceToBeUnsavableAndOKClosesWithoutThem) {
    const auto [file, named] = OpenByRoad(GetParam());
    const std::string before = ReadFile(file);
    ModalAnswers answers;
    bool readOnly = false;
    std::string source;
    answers.Then("PatternEditor", [&](QDialog& d) {
        auto& editor = static_cast<PatternEditor&>(d);
        readOnly = editor.mReadOnly;
        source = editor.PatternSource();
        editor.txtChemicalName->selectAll();
        QTest::keyClicks(editor.txtChemicalName, "alpha quartz");
        prompter_->QueueMessage(MsgAnswer::OK);
        editor.cmdClose->click();
    });
    opened_();
    ASSERT_TRUE(answers.done());
    EXPECT_TRUE(readOnly);
    EXPECT_NE(source.find(named), std::string::npos) << source;
    EXPECT_EQ(prompter_->messages(), std::vector<std::string>{Told(source)});
    EXPECT_EQ(prompter_->asked().back().message.buttons(), MsgStyle::OKCancel);
    EXPECT_EQ(prompter_->asked().back().title, "Pattern Editor");
    EXPECT_EQ(ReadFile(file), before);
}

TEST_P(ReadOnlyRoadTest, CancelKeepsTheEditorOpenWithTheChanges) {
    OpenByRoad(GetParam());
    ModalAnswers answers;
    bool stayed = false;
    std::string source;
    answers.Then("PatternEditor", [&](QDialog& d) {
        auto& editor = static_cast<PatternEditor&>(d);
        source = editor.PatternSource();
        QTest::keyClicks(editor.txtChemicalName, " sample");
        prompter_->QueueMessage(MsgAnswer::Cancel);
        editor.cmdClose->click();
        stayed = editor.isVisible() && editor.txtChemicalName->text() == "quartz sample";
        prompter_->QueueMessage(MsgAnswer::OK);
        editor.cmdClose->click();
    });
    opened_();
    ASSERT_TRUE(answers.done());
    EXPECT_TRUE(stayed);
    EXPECT_EQ(prompter_->messages(), (std::vector<std::string>{Told(source), Told(source)}));
}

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
