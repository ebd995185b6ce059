/*
 * Checks what message boxes and dialogs answer when no user is there, either by default or from a
 * queue. MsgBox and InputBox go to the prompter installed with SetPrompter, which the whole
 * program shares, so a guard puts the former one back after a test. The unattended prompter logs
 * each question; the scripted one records it and takes the first queued answer if the kind fits.
 */
#include "platform/prompter.h"
#include "platform/scripted_prompter.h"

#include <gtest/gtest.h>

using namespace trov;

namespace {

// Restores the previous prompter and title source when a test ends.
struct PrompterGuard {
    // SetPrompter hands back the prompter it replaces, which is kept here for the destructor.
    explicit PrompterGuard(std::shared_ptr<Prompter> p) : old(SetPrompter(std::move(p))) {}
    ~PrompterGuard() {
        SetPrompter(old);
        // The title source is cleared, not restored, so a test that needs a title has to set its
        // own.
        SetDefaultTitleSource({});
    }
    std::shared_ptr<Prompter> old;
};

}  // namespace

TEST(MessageRequest, ButtonsAndDefaultAnswerFollowTheStyle) {
    struct Case { int style; std::vector<MsgAnswer> answers; MsgAnswer def; };
    // The default button counts from 1 within the buttons of the box. RetryCancel has two, so
    // DefaultButton3 points past them and the first, Retry, is used. The icon bits do not change
    // the buttons.
    const Case cases[] = {
        {MsgStyle::OKOnly, {MsgAnswer::OK}, MsgAnswer::OK},
        {MsgStyle::OKCancel | MsgStyle::Question, {MsgAnswer::OK, MsgAnswer::Cancel}, MsgAnswer::OK},
        {MsgStyle::YesNo | MsgStyle::DefaultButton2, {MsgAnswer::Yes, MsgAnswer::No}, MsgAnswer::No},
        {MsgStyle::YesNoCancel | MsgStyle::DefaultButton3, {MsgAnswer::Yes, MsgAnswer::No, MsgAnswer::Cancel},
         MsgAnswer::Cancel},
        {MsgStyle::AbortRetryIgnore | MsgStyle::Critical, {MsgAnswer::Abort, MsgAnswer::Retry, MsgAnswer::Ignore},
         MsgAnswer::Abort},
        {MsgStyle::RetryCancel | MsgStyle::DefaultButton3, {MsgAnswer::Retry, MsgAnswer::Cancel}, MsgAnswer::Retry},
    };
    for (const auto& c : cases) {
        MessageRequest r{"t", "", c.style};
        EXPECT_EQ(r.answers(), c.answers) << c.style;
        EXPECT_EQ(r.defaultAnswer(), c.def) << c.style;
    }
    EXPECT_EQ(MessageRequest({"t", "", MsgStyle::YesNo | MsgStyle::Exclamation}).icon(), MsgStyle::Exclamation);
}

TEST(UnattendedPrompter, LogsEveryQuestionAndTakesTheDefault) {
    std::vector<std::string> lines;
    // The function refers to lines, which is declared first and so outlives both the prompter and
    // the guard.
    auto prompter = std::make_shared<UnattendedPrompter>([&](const std::string& l) { lines.push_back(l); });
    PrompterGuard guard(prompter);
    SetDefaultTitleSource([] { return std::string("dTROV"); });

    EXPECT_EQ(MsgBox("Sorry, it failed."), MsgAnswer::OK);
    EXPECT_EQ(MsgBox("Replace it?", MsgStyle::YesNo | MsgStyle::DefaultButton2, "Save"), MsgAnswer::No);
    EXPECT_EQ(InputBox("Enter a name for the folder:", "", "new"), "new");
    FileDialogRequest save;
    save.mode = FileDialogRequest::Mode::Save;
    save.title = "Save";
    // With nobody to choose a path, file, folder and print dialogs come back as cancelled.
    EXPECT_FALSE(CurrentPrompter().File(save).accepted);
    EXPECT_FALSE(CurrentPrompter().Folder({"Folder", "/tmp"}).has_value());
    EXPECT_FALSE(CurrentPrompter().Print({}).has_value());

    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "dTROV: Sorry, it failed.");
    // A box with a choice logs the answer taken in brackets, while one with a single button logs
    // only its title and text.
    EXPECT_EQ(lines[1], "Save: Replace it? [No]");
    EXPECT_EQ(lines[2], "Enter a name for the folder: [new]");
}

TEST(ScriptedPrompter, AnswersFromTheQueueAndRecordsTheQuestions) {
    auto scripted = std::make_shared<ScriptedPrompter>();
    PrompterGuard guard(scripted);
    SetDefaultTitleSource([] { return std::string("dTROV"); });
    scripted->QueueMessage(MsgAnswer::No);
    // The queue must be filled in the order of the questions, as only the answer at its front is
    // looked at.
    scripted->QueueInput(std::nullopt);
    FileDialogResult chosen;
    chosen.accepted = true;
    chosen.files = {"/data/a.par"};
    scripted->QueueFile(chosen);

    EXPECT_EQ(MsgBox("Are you sure?", MsgStyle::YesNo), MsgAnswer::No);
    EXPECT_EQ(InputBox("Name:"), "");  // cancelled
    auto file = CurrentPrompter().File({});
    EXPECT_TRUE(file.accepted);
    EXPECT_EQ(file.files, std::vector<std::string>{"/data/a.par"});
    // Nothing queued: the default answer.
    EXPECT_EQ(MsgBox("Again?", MsgStyle::YesNo | MsgStyle::DefaultButton2), MsgAnswer::No);

    EXPECT_EQ(scripted->messages(), (std::vector<std::string>{"Are you sure?", "Again?"}));
    // The question without a queued answer is recorded too, which makes four: two messages, one
    // input and one file.
    ASSERT_EQ(scripted->asked().size(), 4u);
    EXPECT_EQ(scripted->asked()[0].title, "dTROV");
    EXPECT_EQ(scripted->asked()[1].kind, ScriptedPrompter::Kind::Input);
    EXPECT_EQ(scripted->unanswered(), 1);
    EXPECT_EQ(scripted->pending(), 0u);
}

TEST(ScriptedPrompter, AnAnswerOfAnotherKindStaysQueued) {
    // The prompter is asked directly, so it need not be installed and no guard is needed.
    ScriptedPrompter scripted;
    scripted.QueueFolder(std::string("/tmp/out"));
    EXPECT_EQ(scripted.Message({"Sure?", "", MsgStyle::OKCancel}), MsgAnswer::OK);
    EXPECT_EQ(scripted.unanswered(), 1);
    // The unanswered message took its default and left the folder at the front of the queue, where
    // its own question now finds it.
    EXPECT_EQ(scripted.Folder({}), std::optional<std::string>("/tmp/out"));
}
