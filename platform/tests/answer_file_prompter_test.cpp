/*
 * Checks a prompter that takes its answers from the lines of a text, one answer to a line, and
 * tells a log function about what it could not use. Each test builds a prompter from a string or a
 * file, asks it questions, and compares the answers, the number left and the logged lines.
 * Questions have to come in the order of the lines: one that meets an answer of another kind is
 * cancelled, and that answer waits for its own question.
 */
#include "platform/answer_file_prompter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

namespace trov {
namespace {

struct Logged {
    std::vector<std::string> lines;
    // The returned function holds a pointer to this object, so a Logged has to outlive the
    // prompter that logs to it; the tests declare it first.
    std::function<void(const std::string&)> sink() {
        return [this](const std::string& line) { lines.push_back(line); };
    }
    bool Has(const std::string& part) const {
        for (const auto& l : lines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
};

MessageRequest Box(int style, const std::string& text = "Continue?") { return {text, "dTROV", style}; }

TEST(AnswerFilePrompter, AnswersEachQuestionInOrder) {
    Logged log;
    // The comment line, the empty line and the spaces round "hits of 2026" must not show up in the
    // answers.
    auto p = AnswerFilePrompter::FromText("# a run on a search result\n"
                                          "message Yes\n\n"
                                          "input  hits of 2026 \n"
                                          "file /data/hits.cor\n"
                                          "file:2 /data/table.dat\n"
                                          "file /a.cif|/b b.cif\n"
                                          "folder /data/out/\n"
                                          "input\n",
                                          "answers.txt", log.sink());
    EXPECT_EQ(p.Message(Box(MsgStyle::YesNo)), MsgAnswer::Yes);
    EXPECT_EQ(p.Input({"Name?", "", "x"}), "hits of 2026");
    FileDialogRequest open;
    open.filterIndex = 4;
    FileDialogResult one = p.File(open);
    EXPECT_TRUE(one.accepted);
    EXPECT_EQ(one.files, std::vector<std::string>{"/data/hits.cor"});
    // A plain "file" line keeps the filterIndex of the request, here 4, while "file:2" on the next
    // line replaces it with 2.
    EXPECT_EQ(one.filterIndex, 4);
    EXPECT_EQ(p.File(open).filterIndex, 2);
    FileDialogRequest many;
    many.multiSelect = true;
    // With multiSelect the bar parts the paths, and the space inside "/b b.cif" stays.
    EXPECT_EQ(p.File(many).files, (std::vector<std::string>{"/a.cif", "/b b.cif"}));
    EXPECT_EQ(p.Folder({"Select a folder location:", "/", false}), "/data/out/");
    // An input line with nothing after the word is an empty answer, which differs from a cancelled
    // box and from the default text.
    EXPECT_EQ(p.Input({"Note?", "", "default"}), "");
    EXPECT_EQ(p.pending(), 0u);
    EXPECT_FALSE(log.Has("Error"));
}

TEST(AnswerFilePrompter, AQuestionWithoutItsAnswerIsCancelledAndLogged) {
    struct Case {
        const char* answers;
        int style;
        MsgAnswer expected;
        const char* logged;
    };
    // Without a usable answer the box gives Cancel if it has that button, else No, else OK. An
    // answer that names a button the box lacks, such as Retry for Yes and No, is refused the same
    // way.
    const Case cases[] = {
        {"", MsgStyle::YesNoCancel, MsgAnswer::Cancel, "has no answer left for question 1 (message: dTROV: Continue?)"},
        {"", MsgStyle::YesNo, MsgAnswer::No, "has no answer left"},
        {"", MsgStyle::OKOnly, MsgAnswer::OK, "has no answer left"},
        {"folder /x\n", MsgStyle::OKCancel, MsgAnswer::Cancel, "line 1 of the answer file t.txt answers a folder"},
        {"message Retry\n", MsgStyle::YesNo, MsgAnswer::No, "not a button of that message"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answers);
        Logged log;
        auto p = AnswerFilePrompter::FromText(c.answers, "t.txt", log.sink());
        EXPECT_EQ(p.Message(Box(c.style)), c.expected);
        EXPECT_TRUE(log.Has(c.logged)) << (log.lines.empty() ? "" : log.lines.back());
    }
    Logged log;
    auto p = AnswerFilePrompter::FromText("message OK\ninput <cancel>\nfile <cancel>\n", "t.txt", log.sink());
    EXPECT_FALSE(p.File({}).accepted);  // the message answer stays for the message
    EXPECT_EQ(p.Message(Box(MsgStyle::OKOnly)), MsgAnswer::OK);
    EXPECT_EQ(p.Input({"Name?", "", "x"}), std::nullopt);
    EXPECT_FALSE(p.File({}).accepted);
    EXPECT_EQ(p.Folder({}), std::nullopt);
    FileDialogRequest single;
    auto two = AnswerFilePrompter::FromText("file /a|/b\n", "t.txt", log.sink());
    // The request takes one file and the line names two, so the dialog is cancelled instead of
    // taking the first.
    EXPECT_FALSE(two.File(single).accepted);
    EXPECT_TRUE(log.Has("several files"));
}

TEST(AnswerFilePrompter, ALineItCannotReadEndsTheAnswersAndAMissingFileAnswersNothing) {
    Logged log;
    auto p = AnswerFilePrompter::FromText("message Yes\nmessage Maybe\nmessage No\n", "t.txt", log.sink());
    EXPECT_TRUE(log.Has("line 2 of the answer file t.txt is no answer: message Maybe"));
    EXPECT_EQ(p.pending(), 1u);

    Logged missing;
    AnswerFilePrompter none("/nonexistent/answers.txt", missing.sink());
    EXPECT_TRUE(missing.Has("cannot be read"));
    EXPECT_EQ(none.Message(Box(MsgStyle::YesNo)), MsgAnswer::No);

    const std::string file = ::testing::TempDir() + "answers_test.txt";
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before the prompter reads it. The carriage return must not become part of the folder name.
    std::ofstream(file) << "folder /runs/out\r\n";
    AnswerFilePrompter fromFile(file, missing.sink());
    EXPECT_EQ(fromFile.Folder({}), "/runs/out");
    std::remove(file.c_str());
}

}  // namespace
}  // namespace trov
